// The row actions through the main window's controls, checked in the game's memory.
#include "demogame/DemoGameLayout.h"
#include "e2e/TrainerSession.h"

#include <chrono>
#include <vector>

namespace e2e {
namespace {

// Each test starts with the trainer already open, so its first step is to select a row. The
// set-value button serves both kinds of row: it writes a typed value or switches the row on and
// off, and its caption tells which.
class ActionsTest : public TrainerSession {
protected:
    void SetUp() override {
        TrainerSession::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the trainer would be opened on a broken session.
        if (!HasFatalFailure()) {
            openTrainer(true);
        }
    }

    // Returns the state the row last showed, not a success flag, so callers compare it again and a
    // failed wait prints what was really there.
    std::string waitState(int row, std::string_view expected) {
        const auto shown = waitRows([&](const std::vector<ListRow>& r) { return r[row].state == expected; });
        return shown.size() > static_cast<size_t>(row) ? shown[row].state : "(no rows)";
    }
};

TEST_F(ActionsTest, SetValueWritesTheTypedValueDirectlyAndThroughThePointer) {
    ASSERT_NO_FATAL_FAILURE(selectRow(kRowMoney));
    EXPECT_EQ(waitButtonCaption(kSetValueCaption), kSetValueCaption);
    EXPECT_TRUE(isVisible(control(kValueBoxId)));
    EXPECT_TRUE(isVisible(control(kValueLabelId)));
    ASSERT_NO_FATAL_FAILURE(typeValue("123456"));
    ASSERT_NO_FATAL_FAILURE(clickSetValue());
    EXPECT_EQ(waitGameDword(demogame::kMoney, [](uint32_t v) { return v == 123456; }), 123456u);

    ASSERT_NO_FATAL_FAILURE(selectRow(kRowLives));
    // The H prefix marks hexadecimal input: 2A is 2 * 16 + 10 = 42, the number expected in the
    // game below.
    ASSERT_NO_FATAL_FAILURE(typeValue("H2A"));
    ASSERT_NO_FATAL_FAILURE(clickSetValue());
    EXPECT_EQ(waitGameDword(demogame::kPlayerLives, [](uint32_t v) { return v == 42; }), 42u);
    // The lives row is reached through a pointer in the game. The write must land in the object it
    // points to and leave the pointer word as it was.
    EXPECT_EQ(gameDword(demogame::kPlayerPointer), demogame::kPlayer) << "the pointer itself stays";
    EXPECT_EQ(gameDword(demogame::kMoney), 123456u);
    EXPECT_EQ(rows()[kRowLives].state, "") << "a set value is not switched on";
}

TEST_F(ActionsTest, ToggleKeepsItsValueInForceWhileTheGameDrainsIt) {
    ASSERT_NO_FATAL_FAILURE(selectRow(kRowHealth));
    EXPECT_EQ(waitButtonCaption(kActivateCaption), kActivateCaption);
    EXPECT_FALSE(isVisible(control(kValueBoxId)));
    EXPECT_FALSE(isVisible(control(kValueLabelId)));
    EXPECT_LE(gameDword(demogame::kHealth), demogame::kHealthStart);

    ASSERT_NO_FATAL_FAILURE(clickSetValue());
    EXPECT_EQ(waitState(kRowHealth, kActive), kActive);
    EXPECT_EQ(waitButtonCaption(kDeactivateCaption), kDeactivateCaption);
    // The drain may have lowered health before the row was switched on. Sampling starts only after
    // the first write has shown, or the early samples would fall below the range.
    ASSERT_EQ(waitGameDword(demogame::kHealth, [](uint32_t v) { return v >= 990; }) >= 990, true);
    // The game takes one point every 100 ms; the trainer writes 999 back every 200 ms or so.
    std::vector<uint32_t> samples;
    const auto end = std::chrono::steady_clock::now() + 1500ms;
    while (std::chrono::steady_clock::now() < end) {
        samples.push_back(gameDword(demogame::kHealth));
        std::this_thread::sleep_for(50ms);
    }
    // At one point per 100 ms, 200 ms between writes cost about two points, so samples stay near
    // 997 to 999. With no writes, 1500 ms would cost about 15 points and 999 would sink to 984,
    // just under the lower bound.
    for (const uint32_t health : samples) {
        EXPECT_GE(health, 985u);
        EXPECT_LE(health, 999u);
    }

    ASSERT_NO_FATAL_FAILURE(clickSetValue());
    EXPECT_EQ(waitState(kRowHealth, ""), "");
    EXPECT_EQ(waitButtonCaption(kActivateCaption), kActivateCaption);
    // From 999 it takes 15 lost points, about 1.5 s of draining, to get below 985, so this has to
    // be a wait and not a single read.
    EXPECT_LT(waitGameDword(demogame::kHealth, [](uint32_t v) { return v < 985; }), 985u)
        << "health drains again once the entry is off";
}

TEST_F(ActionsTest, SwapPutsThePatchInAndTheSavedBytesBack) {
    const std::vector<uint8_t> original(std::begin(demogame::kDrainCodeStart), std::end(demogame::kDrainCodeStart));
    const std::vector<uint8_t> patch(demogame::kDrainCodeSize, demogame::kNop);
    // The starting bytes are checked first, so that the comparison at the end proves a restore and
    // not merely that some bytes match.
    ASSERT_EQ(gameBytes(demogame::kDrainCode, demogame::kDrainCodeSize), original);

    ASSERT_NO_FATAL_FAILURE(selectRow(kRowNoDrain));
    EXPECT_EQ(waitButtonCaption(kActivateCaption), kActivateCaption);
    EXPECT_FALSE(isVisible(control(kValueBoxId)));
    ASSERT_NO_FATAL_FAILURE(clickSetValue());
    EXPECT_EQ(waitState(kRowNoDrain, kActive), kActive);
    // Read once with no wait: the row may show as active only when the patch is already in the
    // game.
    EXPECT_EQ(gameBytes(demogame::kDrainCode, demogame::kDrainCodeSize), patch);
    EXPECT_EQ(waitButtonCaption(kDeactivateCaption), kDeactivateCaption);

    ASSERT_NO_FATAL_FAILURE(clickSetValue());
    EXPECT_EQ(waitState(kRowNoDrain, ""), "");
    EXPECT_EQ(gameBytes(demogame::kDrainCode, demogame::kDrainCodeSize), original);
}

TEST_F(ActionsTest, GroupHeadSetsItsMembersEachByItsOwnType) {
    ASSERT_NO_FATAL_FAILURE(selectRow(kRowGear));
    EXPECT_EQ(waitButtonCaption(kSetValueCaption), kSetValueCaption);
    EXPECT_TRUE(isVisible(control(kValueBoxId)));
    ASSERT_NO_FATAL_FAILURE(typeValue("77"));
    ASSERT_NO_FATAL_FAILURE(clickSetValue());
    // One typed 77 is stored in three forms: a 32-bit integer, a 16-bit integer and a float. The
    // float's bytes are 0x429A0000, so writing the integer's bytes there would not read back as
    // 77.0f.
    EXPECT_EQ(waitGameDword(demogame::kPlayerArmor, [](uint32_t v) { return v == 77; }), 77u);
    EXPECT_EQ(gameWord(demogame::kAmmo), 77);
    EXPECT_EQ(gameFloat(demogame::kSpeed), 77.0f);
    EXPECT_EQ(rows().size(), static_cast<size_t>(kRowCount)) << "members have no rows";
}

} // namespace
} // namespace e2e
