// The game ends while the trainer is attached: the exit box, the search, and
// the next game process with the active entries written again.
#include "demogame/DemoGameLayout.h"
#include "e2e/TrainerSession.h"

#include <vector>

namespace e2e {
namespace {

constexpr std::string_view kExitText = "Process was closed! Searching...\nПроцесс закрыт! Идет поиск...";

using GameExitTest = TrainerSession;

TEST_F(GameExitTest, ExitBoxThenSearchingThenTheRestartedGameGetsTheActiveEntries) {
    ASSERT_NO_FATAL_FAILURE(openTrainer(true));
    ASSERT_NO_FATAL_FAILURE(selectRow(kRowHealth));
    ASSERT_NO_FATAL_FAILURE(clickSetValue());
    ASSERT_GE(waitGameDword(demogame::kHealth, [](uint32_t v) { return v >= 990; }), 990u);
    const std::string found = title();

    ASSERT_NO_FATAL_FAILURE(closeGame());
    const auto box = waitForBox(trainer_.id(), kPatience);
    ASSERT_TRUE(box.has_value()) << "no exit box";
    EXPECT_EQ(box->caption, "Error!");
    EXPECT_EQ(box->text, kExitText);
    EXPECT_EQ(title(), found) << "the title changes only once the box is closed";
    ASSERT_TRUE(pressOk(*box, kPatience));
    EXPECT_EQ(waitTitle(searchingTitle()), searchingTitle());
    // Nothing reads while the game is away: the rows turn red and stay active.
    const auto away = waitRows([](const std::vector<ListRow>& r) { return r[kRowMoney].image == kRedCross; });
    ASSERT_EQ(away.size(), static_cast<size_t>(kRowCount));
    EXPECT_EQ(away[kRowMoney].image, kRedCross);
    EXPECT_EQ(away[kRowHealth].state, kActive);

    ASSERT_NO_FATAL_FAILURE(startGame());
    ASSERT_NO_FATAL_FAILURE(waitAttached());
    EXPECT_GE(waitGameDword(demogame::kHealth, [](uint32_t v) { return v >= 990; }), 990u);
    EXPECT_EQ(waitGameDword(demogame::kScratch, [](uint32_t v) { return v == 4242; }), 4242u);
    EXPECT_EQ(rows()[kRowHealth].state, kActive);
}

TEST_F(GameExitTest, KilledGameShowsTheExitBoxAndTheRestartedGameGetsTheSwapAgain) {
    const std::vector<uint8_t> patched(demogame::kDrainCodeSize, demogame::kNop);
    ASSERT_NO_FATAL_FAILURE(openTrainer(true));
    ASSERT_NO_FATAL_FAILURE(selectRow(kRowNoDrain));
    ASSERT_NO_FATAL_FAILURE(clickSetValue());
    ASSERT_TRUE(pollFor(kPatience, [&] { return gameBytes(demogame::kDrainCode, patched.size()) == patched; }));

    // Ended from outside, as a crash would end it: no window closes first.
    ASSERT_TRUE(TerminateProcess(game_.handle(), 1));
    game_.terminate();
    const auto box = waitForBox(trainer_.id(), kPatience);
    ASSERT_TRUE(box.has_value()) << "no exit box";
    EXPECT_EQ(box->text, kExitText);
    ASSERT_TRUE(pressOk(*box, kPatience));
    EXPECT_EQ(waitTitle(searchingTitle()), searchingTitle());

    ASSERT_NO_FATAL_FAILURE(startGame());
    ASSERT_NO_FATAL_FAILURE(waitAttached());
    EXPECT_TRUE(pollFor(kPatience, [&] { return gameBytes(demogame::kDrainCode, patched.size()) == patched; }));
    EXPECT_EQ(rows()[kRowNoDrain].state, kActive);
    EXPECT_FALSE(findBox(trainer_.id()).has_value());
}

// Under Wine a protection change of another process is a call into it that
// never returns when the process is killed while carrying it out; with 100
// entries enforced the passes are in such calls most of the time. Each round
// the trainer must still answer, show the box and write the new game.
TEST_F(GameExitTest, KilledAgainAndAgainWhileManyEntriesAreEnforcedTheTrainerKeepsGoing) {
    constexpr int kEntries = 100;
    constexpr int kRounds = 6;
    std::string json = R"({"info": {"trainerTitle": ")" + std::string(kTitle) +
                       R"(", "targetProgram": "e2egame.exe"}, "entries": [)";
    for (int i = 0; i < kEntries; ++i) {
        json += (i == 0 ? "" : ",") + std::string(R"({"name": "Значение )") + std::to_string(i) +
                R"(", "address": )" + std::to_string(demogame::kScratch + 4u * static_cast<uint32_t>(i)) +
                R"(, "valueType": "Dword", "value": ")" + std::to_string(1000 + i) +
                R"(", "kind": "Toggle", "active": true})";
    }
    ASSERT_NO_FATAL_FAILURE(pack(json + "]}"));
    ASSERT_NO_FATAL_FAILURE(startGame());
    ASSERT_NO_FATAL_FAILURE(startTrainer());
    ASSERT_NO_FATAL_FAILURE(passInfoBox());
    const uint32_t lastPlace = demogame::kScratch + 4u * (kEntries - 1);
    const uint32_t lastValue = 1000 + kEntries - 1;
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(waitTitle(foundTitlePrefix()).starts_with(foundTitlePrefix()));
        ASSERT_EQ(waitGameDword(lastPlace, [&](uint32_t v) { return v == lastValue; }), lastValue);
        ASSERT_TRUE(TerminateProcess(game_.handle(), 1));
        game_.terminate();
        // The box's texts are read once they are all there: under load the window shows a moment before them.
        std::optional<DialogView> seen;
        const auto box = pollFor(kPatience, [&] {
            seen = findBox(trainer_.id());
            return seen && seen->caption == "Error!" && seen->text == kExitText ? seen : std::nullopt;
        });
        ASSERT_TRUE(box.has_value()) << (seen ? seen->caption + ": " + seen->text : "no exit box");
        ASSERT_TRUE(pressOk(*box, kPatience));
        ASSERT_EQ(waitTitle(searchingTitle()), searchingTitle()) << "the main window does not answer";
        ASSERT_NO_FATAL_FAILURE(startGame());
    }
    ASSERT_TRUE(waitTitle(foundTitlePrefix()).starts_with(foundTitlePrefix()));
    EXPECT_EQ(waitGameDword(lastPlace, [&](uint32_t v) { return v == lastValue; }), lastValue);
    ASSERT_TRUE(PostMessageW(main_, WM_CLOSE, 0, 0));
    EXPECT_EQ(trainer_.waitExit(kPromptExit), std::optional<DWORD>(0));
}

TEST_F(GameExitTest, ClosingTheMainWindowWhileTheExitBoxIsUpEndsTheProgram) {
    ASSERT_NO_FATAL_FAILURE(openTrainer(true));
    ASSERT_NO_FATAL_FAILURE(closeGame());
    const auto box = waitForBox(trainer_.id(), kPatience);
    ASSERT_TRUE(box.has_value()) << "no exit box";
    EXPECT_EQ(box->caption, "Error!");
    ASSERT_TRUE(PostMessageW(main_, WM_CLOSE, 0, 0));
    EXPECT_EQ(trainer_.waitExit(kPromptExit), std::optional<DWORD>(0));
}

} // namespace
} // namespace e2e
