#include "model/KeptBindingsFileName.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The names are pinned: a later version that named them otherwise would lose every player's bindings.
TEST(KeptBindingsFileNameTest, ProgramTitleAndAHashOfBoth) {
    EXPECT_EQ(keptBindingsNameHash("", ""), 0xA8C7F832281A39C5u);
    EXPECT_EQ(keptBindingsFileName("game.exe", "Game +3"), "game.exe - Game +3 [e01c8cb154a9009a].json");
    EXPECT_EQ(keptBindingsFileName("e2egame.exe", "Тест-трейнер +7"),
              "e2egame.exe - Тест-трейнер +7 [bfb944a79de44614].json");
    EXPECT_EQ(keptBindingsFileName("", ""), "_ - _ [a8c7f832281a39c5].json");
    EXPECT_EQ(legacyKeptBindingsFileName("game.exe", "Game +3"), "game.exe - Game +3.json");
    EXPECT_EQ(legacyKeptBindingsFileName("con", "a/b"), "_con - a_b.json");
    // Long texts are cut: the name stays far below the 255 UTF-16 units a name may have.
    const std::string longText(300, 'x');
    EXPECT_EQ(keptBindingsFileName(longText, longText).size(), 107u);
    EXPECT_EQ(legacyKeptBindingsFileName(longText, longText), std::string(40, 'x') + " - " + std::string(40, 'x') + ".json");
}

// Pairs that shared one file under the names of old: each has its own now,
// also where the system ignores case in names.
TEST(KeptBindingsFileNameTest, TextsThatReadTheSameOnceMadeFitHaveFilesOfTheirOwn) {
    const std::string prefix(40, 'T');
    const struct {
        std::string_view what;
        std::string program[2];
        std::string title[2];
    } pairs[] = {
        {"titles agreeing in 40 characters", {"game.exe", "game.exe"}, {prefix + " +3", prefix + " +5"}},
        {"characters that become '_'", {"game.exe", "game.exe"}, {"Game 1/2", "Game 1_2"}},
        {"trailing dots and spaces", {"game.exe", "game.exe"}, {"Game", "Game..."}},
        {"programs differing in case", {"Game.exe", "game.exe"}, {"Game +3", "Game +3"}},
        {"titles differing in case", {"game.exe", "game.exe"}, {"Game +3", "GAME +3"}},
        {"where program ends and title begins", {"a - b", "a"}, {"c", "b - c"}},
    };
    const auto folded = [](std::string name) { // as Windows compares names, for these ASCII ones
        for (char& c : name) {
            c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
        return name;
    };
    for (const auto& p : pairs) {
        EXPECT_EQ(folded(legacyKeptBindingsFileName(p.program[0], p.title[0])),
                  folded(legacyKeptBindingsFileName(p.program[1], p.title[1])))
            << p.what << ": no pair that shared a file";
        EXPECT_NE(folded(keptBindingsFileName(p.program[0], p.title[0])),
                  folded(keptBindingsFileName(p.program[1], p.title[1])))
            << p.what;
    }
}

} // namespace
