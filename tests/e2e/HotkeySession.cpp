#include "e2e/HotkeySession.h"

namespace e2e {

void HotkeySession::openHotkeyDialog(std::string_view shownBinding) {
    ASSERT_TRUE(clickButton(control(kSetHotkeyId)));
    dialog_ = pollFor(kPatience, [&] { return findHotkeyDialog(trainer_.id()); });
    ASSERT_NE(dialog_, nullptr) << "no hotkey dialog";
    EXPECT_EQ(windowText(dialog_), "Dialog");
    EXPECT_EQ(windowText(GetDlgItem(dialog_, kKeysBoxId)), shownBinding);
}

std::string HotkeySession::captureHolding(const std::vector<uint16_t>& keys) {
    HWND ok = GetDlgItem(dialog_, IDOK);
    EXPECT_TRUE(clickButton(GetDlgItem(dialog_, kEditNowId)));
    EXPECT_TRUE(pollFor(kPatience, [&] { return !isVisible(ok); })) << "the run did not hide the buttons";
    // The keys go to whatever has the focus; DirectInput reads them in the background.
    EXPECT_TRUE(focusWindow(gameWindow_ != nullptr ? gameWindow_ : dialog_, kPatience));
    HeldKeys held(keys);
    EXPECT_TRUE(held.allSent());
    EXPECT_TRUE(pollFor(kPatience, [&] {
        held.repeat();
        return isVisible(ok);
    })) << "the run did not end";
    const std::string shown = windowText(GetDlgItem(dialog_, kKeysBoxId));
    held.release();
    return shown;
}

void HotkeySession::pressDialogOk() {
    ASSERT_TRUE(clickButton(GetDlgItem(dialog_, IDOK)));
    ASSERT_TRUE(waitGone(dialog_, kPatience));
    dialog_ = nullptr;
}

std::string HotkeySession::fireUntil(const std::vector<uint16_t>& keys, int row, std::string_view state) {
    EXPECT_TRUE(focusWindow(gameWindow_, kPatience));
    HeldKeys held(keys);
    const auto shown = waitRows([&](const std::vector<ListRow>& r) { return r[row].state == state; });
    return shown.size() > static_cast<size_t>(row) ? shown[row].state : "(no rows)";
}

} // namespace e2e
