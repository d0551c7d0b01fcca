// Row hotkeys: captured through the hotkey dialog with real keys, then fired
// with real keys while the game has the focus.
#include "demogame/DemoGameLayout.h"
#include "e2e/HotkeySession.h"
#include "e2e/Screenshot.h"

#include <chrono>
#include <thread>
#include <vector>

namespace e2e {
namespace {

class HotkeysTest : public HotkeySession {
protected:
    // The swap row's bytes in the game: each firing swaps them in or out.
    [[nodiscard]] std::vector<uint8_t> drainCode() const {
        return gameBytes(demogame::kDrainCode, demogame::kDrainCodeSize);
    }
    // Binds the swap row to LCTRL+F1 in the hotkey dialog and gives the game the focus.
    void bindSwapRow() {
        ASSERT_NO_FATAL_FAILURE(selectRow(kRowNoDrain));
        ASSERT_NO_FATAL_FAILURE(openHotkeyDialog(""));
        ASSERT_EQ(captureHolding({kScanLeftCtrl, kScanF1}), " LCTRL  F1 ");
        ASSERT_NO_FATAL_FAILURE(pressDialogOk());
        ASSERT_TRUE(focusWindow(gameWindow_, kPatience));
    }
};

// The row's guard lets it fire again only after more than a second.
constexpr auto kTapSpacing = 1200ms;

TEST_F(HotkeysTest, CapturedBindingShowsAndFiresWhileTheGameHasTheFocus) {
    ASSERT_NO_FATAL_FAILURE(openTrainer(true));
    ASSERT_NO_FATAL_FAILURE(selectRow(kRowHealth));
    ASSERT_NO_FATAL_FAILURE(openHotkeyDialog(""));

    // Pressed in the other order, the keys are kept in scan-code order.
    EXPECT_EQ(captureHolding({kScanF5, kScanLeftCtrl}), " LCTRL  F5 ");
    EXPECT_EQ(saveScreenshot(dialog_, artifactsDirectory() / "screenshot-hotkey.png"), "");
    ASSERT_TRUE(clickButton(GetDlgItem(dialog_, IDOK)));
    ASSERT_TRUE(waitGone(dialog_, kPatience));
    const auto bound = waitRows([](const std::vector<ListRow>& r) { return r[kRowHealth].hotkey == "LCTRL F5 "; });
    ASSERT_EQ(bound.size(), static_cast<size_t>(kRowCount));
    EXPECT_EQ(bound[kRowHealth].hotkey, "LCTRL F5 ");
    EXPECT_EQ(bound[kRowHealth].state, "");

    // A key of the binding alone does not fire it.
    {
        ASSERT_TRUE(focusWindow(gameWindow_, kPatience));
        HeldKeys onlyF5({kScanF5});
        EXPECT_FALSE(pollFor(500ms, [&] { return rows()[kRowHealth].state == kActive; }));
    }
    EXPECT_EQ(fireUntil({kScanLeftCtrl, kScanF5}, kRowHealth, kActive), kActive);
    EXPECT_GE(waitGameDword(demogame::kHealth, [](uint32_t v) { return v >= 990; }), 990u);
    EXPECT_EQ(waitButtonCaption(kDeactivateCaption), kDeactivateCaption) << "the caption follows the selected row";
    EXPECT_EQ(fireUntil({kScanLeftCtrl, kScanF5}, kRowHealth, ""), "");
    EXPECT_EQ(waitButtonCaption(kActivateCaption), kActivateCaption);
    EXPECT_LT(waitGameDword(demogame::kHealth, [](uint32_t v) { return v < 985; }), 985u);
}

TEST_F(HotkeysTest, CancelKeepsTheOldBinding) {
    ASSERT_NO_FATAL_FAILURE(openTrainer(false));
    ASSERT_NO_FATAL_FAILURE(selectRow(kRowMoney));
    // First a binding, kept with OK.
    ASSERT_NO_FATAL_FAILURE(openHotkeyDialog(""));
    EXPECT_EQ(captureHolding({kScanF6}), " F6 ");
    ASSERT_TRUE(clickButton(GetDlgItem(dialog_, IDOK)));
    ASSERT_TRUE(waitGone(dialog_, kPatience));
    const auto bound = waitRows([](const std::vector<ListRow>& r) { return r[kRowMoney].hotkey == "F6 "; });
    ASSERT_EQ(bound.at(kRowMoney).hotkey, "F6 ");

    // Then another, dropped with the close box: the dialog's Cancel.
    ASSERT_NO_FATAL_FAILURE(openHotkeyDialog("F6 "));
    EXPECT_EQ(captureHolding({kScanF5}), " F5 ");
    ASSERT_TRUE(PostMessageW(dialog_, WM_CLOSE, 0, 0));
    ASSERT_TRUE(waitGone(dialog_, kPatience));
    // The row is shown again after the dialog, by a message: watch it for a while
    // rather than read it once, so that a late change of binding is seen.
    const auto changed = pollFor(1500ms, [&] {
        const auto r = rows();
        return r.size() > static_cast<size_t>(kRowMoney) && r[kRowMoney].hotkey != "F6 ";
    });
    EXPECT_FALSE(changed);
    EXPECT_EQ(rows().at(kRowMoney).hotkey, "F6 ");
}

TEST_F(HotkeysTest, ClosingDuringACaptureRunEndsTheProgram) {
    ASSERT_NO_FATAL_FAILURE(openTrainer(false));
    ASSERT_NO_FATAL_FAILURE(selectRow(kRowMoney));
    ASSERT_NO_FATAL_FAILURE(openHotkeyDialog(""));
    HWND ok = GetDlgItem(dialog_, IDOK);
    ASSERT_TRUE(clickButton(GetDlgItem(dialog_, kEditNowId)));
    ASSERT_TRUE(pollFor(kPatience, [&] { return !isVisible(ok); })) << "the run did not start";
    // The dialog is modal, so the request reaches the disabled main window as the taskbar's close sends it.
    ASSERT_TRUE(PostMessageW(main_, WM_CLOSE, 0, 0));
    EXPECT_EQ(trainer_.waitExit(kPromptExit), std::optional<DWORD>(0));
}

TEST_F(HotkeysTest, ClosingWhileAHotkeyFiresEndsTheProgram) {
    ASSERT_NO_FATAL_FAILURE(openTrainer(true));
    ASSERT_NO_FATAL_FAILURE(selectRow(kRowNoDrain));
    ASSERT_NO_FATAL_FAILURE(openHotkeyDialog(""));
    EXPECT_EQ(captureHolding({kScanQ}), " Q ");
    ASSERT_TRUE(clickButton(GetDlgItem(dialog_, IDOK)));
    ASSERT_TRUE(waitGone(dialog_, kPatience));

    // Held down, the swap row fires again every second or so.
    ASSERT_TRUE(focusWindow(gameWindow_, kPatience));
    HeldKeys held({kScanQ});
    EXPECT_TRUE(pollFor(kPatience, [&] { return rows()[kRowNoDrain].state == kActive; }));
    ASSERT_TRUE(PostMessageW(main_, WM_CLOSE, 0, 0));
    EXPECT_EQ(trainer_.waitExit(kPromptExit), std::optional<DWORD>(0));
}

TEST_F(HotkeysTest, QuickTapsFireEveryTime) {
    ASSERT_NO_FATAL_FAILURE(openTrainer(true));
    ASSERT_NO_FATAL_FAILURE(bindSwapRow());
    for (const auto tap : {20ms, 40ms}) {
        int fired = 0;
        for (int i = 0; i < 20; ++i) {
            const auto next = std::chrono::steady_clock::now() + kTapSpacing;
            const std::vector<uint8_t> before = drainCode();
            {
                HeldKeys chord({kScanLeftCtrl, kScanF1});
                std::this_thread::sleep_for(tap);
            }
            fired += pollFor(800ms, [&] { return drainCode() != before; }) ? 1 : 0;
            std::this_thread::sleep_until(next);
        }
        EXPECT_EQ(fired, 20) << "taps of " << tap.count() << " ms";
    }
}

TEST_F(HotkeysTest, AHeldBindingRepeatsAboutEverySecondAndATenth) {
    ASSERT_NO_FATAL_FAILURE(openTrainer(true));
    ASSERT_NO_FATAL_FAILURE(bindSwapRow());
    std::vector<std::chrono::steady_clock::time_point> flips;
    {
        // Read before the press: the first firing comes within a millisecond or two.
        std::vector<uint8_t> last = drainCode();
        HeldKeys chord({kScanLeftCtrl, kScanF1});
        const auto end = std::chrono::steady_clock::now() + 3700ms;
        while (std::chrono::steady_clock::now() < end) {
            const std::vector<uint8_t> now = drainCode();
            if (now != last) {
                flips.push_back(std::chrono::steady_clock::now());
                last = now;
            }
            std::this_thread::sleep_for(5ms);
        }
    }
    std::string apartText;
    for (size_t i = 1; i < flips.size(); ++i) {
        apartText += std::to_string((flips[i] - flips[i - 1]) / 1ms) + " ms ";
    }
    ASSERT_EQ(flips.size(), 4u) << "held for 3.7 s: at the press, then about every 1.1 s; apart: " << apartText;
    for (size_t i = 1; i < flips.size(); ++i) {
        const auto apart = std::chrono::duration_cast<std::chrono::milliseconds>(flips[i] - flips[i - 1]);
        EXPECT_GE(apart.count(), 1050) << i;
        EXPECT_LE(apart.count(), 1350) << i;
    }
}

} // namespace
} // namespace e2e
