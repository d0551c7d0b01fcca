// The value box edited with a controller's D-pad.
#include "app/window/ValueEditor.h"

#include <gtest/gtest.h>

namespace {

struct Step {
    char op; // u d l r e
    int times = 1;
};

std::pair<std::string, size_t> edit(std::string_view start, const std::vector<Step>& steps) {
    ValueEditor editor;
    editor.begin(start);
    for (const Step& s : steps) {
        for (int i = 0; i < s.times; ++i) {
            switch (s.op) {
            case 'u': editor.up(); break;
            case 'd': editor.down(); break;
            case 'l': editor.left(); break;
            case 'r': editor.right(); break;
            case 'e': editor.erase(); break;
            default: break;
            }
        }
    }
    return {editor.text(), editor.cursorByte()};
}

TEST(ValueEditor, TheDpadTurnsMovesAndAddsCharacters) {
    const struct {
        const char* name;
        std::string_view start;
        std::vector<Step> steps;
        std::string text;
        size_t cursor;
    } cases[] = {
        {"up turns the last digit", "998", {{'u'}}, "999", 2},
        {"down from 0 goes round to the point", "10", {{'d'}}, "1.", 1},
        {"up past the point goes round to 0", "1.", {{'u'}}, "10", 1},
        {"an empty box gets a 0 or a 9", "", {{'u'}}, "0", 0},
        {"an empty box turned down", "", {{'d'}}, "9", 0},
        {"right past the end adds a 0", "5", {{'r'}, {'u', 3}}, "53", 1},
        {"left stops at the first character", "12", {{'l', 5}, {'u'}}, "22", 0},
        {"erase takes the cursor's character", "123", {{'l'}, {'e'}}, "13", 1},
        {"erase at the end steps back", "12", {{'e'}}, "1", 0},
        {"erase everything", "1", {{'e'}, {'e'}}, "", 0},
        {"a minus sign after 9", "9", {{'u'}}, "-", 0},
        {"a letter from the keyboard turns into a digit", "ab", {{'u'}}, "a0", 1},
        {"Cyrillic letters are whole characters", "жж", {{'l'}, {'e'}}, "ж", 0},
        {"the cursor counts bytes of UTF-8", "жж1", {{'u'}}, "жж2", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(edit(c.start, c.steps), std::make_pair(c.text, c.cursor));
    }
}

} // namespace
