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
