// The window's pieces over a real trainer and its view: a row's button
// pressed through the view model, the hotkey dialog's capture run, and the
// notice a hotkey leaves.
#include "app/Startup.h"
#include "app/TrainerControl.h"
#include "app/TrainerOnView.h"
#include "app/TrainerView.h"
#include "app/window/HotkeyEditor.h"
#include "app/window/HotkeyFeedback.h"
#include "app/window/TrainerWindowActions.h"
#include "app/window/WindowModel.h"
#include "fakes/FakeDesktopNotices.h"
#include "fakes/FakeGamePads.h"
#include "fakes/FakeKeyboard.h"
#include "fakes/FakeProcessMemory.h"
#include "fakes/ManualClock.h"
#include "model/CodePage.h"
#include "model/Trainer.h"
#include "process/TrainerTarget.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

constexpr uint32_t kMoney = 0x10000008;
constexpr uint32_t kHealth = 0x10000004;
constexpr PadButtons kLB = 1u << 8;
constexpr PadButtons kA = 1u << 12;
constexpr KeyCode kPadLB = kPadKeyFirst + 8;
constexpr KeyCode kPadA = kPadKeyFirst + 12;

// Rows: a SetValue "Деньги", a Toggle "Здоровье" of 999 with LCTRL F1, an Inert note.
class TrainerWindowTest : public testing::Test {
protected:
    TrainerWindowTest() {
        EXPECT_TRUE(loadOnView(trainer, view, *codePage,
                               {number(EntryKind::SetValue, "Деньги", kMoney, 0),
                                number(EntryKind::Toggle, "Здоровье", kHealth, 999),
                                makeRecord(EntryKind::Inert, GroupRole::Solo, 0, "Note")}));
        trainer.rowHotkeys[1] = HotkeyBinding{2, {0x1D, 0x3B}};
        for (int row = 0; row < 3; ++row) {
            trainer.refreshRow(row);
        }
        memory->mapU32(kMoney, 5000);
        memory->mapU32(kHealth, 100);
        attachTarget(trainer, memory, nullptr, {4242, "Z:\\game.exe", "game.exe"});
        keyboard.clock = &clock;
    }

    ConfirmedAdress number(EntryKind kind, const std::string& utf8Name, uint32_t address, uint32_t value) const {
        ConfirmedAdress r = makeRecord(kind, GroupRole::Solo, 0, codePage->utf8ToAnsi(utf8Name));
        r.address = address;
        std::memcpy(r.value.data(), &value, 4);
        return r;
    }
    void refresh() { model.update(view.state(), readRows(trainer)); }
    [[nodiscard]] uint32_t u32(uint32_t address) const {
        const std::vector<uint8_t> bytes = memory->peek(address, 4);
        uint32_t value = 0;
        std::memcpy(&value, bytes.data(), std::min<size_t>(bytes.size(), 4));
        return value;
    }
    void waitForTheRun() {
        while (editor.running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        refresh();
    }

    std::unique_ptr<CodePage> codePage = codePageFor(1251);
    TrainerView view{*codePage};
    std::shared_ptr<FakeProcessMemory> memory = std::make_shared<FakeProcessMemory>();
    Trainer trainer;
    TrainerControl control{trainer, view};
    FakeKeyboard keyboard;
    FakeGamePads pads;
    ManualClock clock{1000, true}; // runs go straight through
    HotkeyEditor editor{trainer, nullptr, keyboard, view, pads, clock, "trainer-run"};
    TrainerWindowActions actions{control, view, editor};
    WindowModel model{actions};
};

TEST_F(TrainerWindowTest, APressOnTheSelectedRowDoesWhatItsButtonDoes) {
    view.select(1);
    refresh();
    EXPECT_EQ(model.side().caption, "Активировать");
    model.intent(WindowIntent::Press); // switched on: the passes write it from now on
    refresh();
    EXPECT_TRUE(model.rows()[1].active);
    EXPECT_EQ(model.side().caption, "Деактивировать");

    model.intent(WindowIntent::Up); // the SetValue row takes what the value box holds
    model.intent(WindowIntent::Right);
    model.typeValue("123");
    model.click(WindowFocus::ActionButton);
    EXPECT_EQ(u32(kMoney), 123U);
    EXPECT_EQ(view.state().selected, 0);
}

TEST_F(TrainerWindowTest, AChordHeldOnTheControllerThroughARunIsTheRowsNewBindingAfterOkThreaded) {
    view.select(1);
    refresh();
    model.intent(WindowIntent::Hotkey);
    EXPECT_EQ(model.keysText(), "LCTRL F1 ");
    pads.plug(0, kLB | kA);
    model.intent(WindowIntent::Press); // Edit now
    waitForTheRun();
    EXPECT_EQ(model.keysText(), " PAD_LB  PAD_A ");
    EXPECT_EQ(trainer.rowHotkeys[1], (HotkeyBinding{2, {0x1D, 0x3B}})); // not before OK
    model.click(WindowFocus::Ok);
    EXPECT_EQ(trainer.rowHotkeys[1], (HotkeyBinding{2, {kPadLB, kPadA}}));
    EXPECT_EQ(view.state().rows[1].cells[2], "PAD_LB PAD_A "); // the row shown again
}

TEST_F(TrainerWindowTest, CancelAfterARunKeepsTheRowsBindingThreaded) {
    view.select(1);
    refresh();
    model.intent(WindowIntent::Hotkey);
    pads.plug(0, kA);
    model.intent(WindowIntent::Press);
    waitForTheRun();
    model.intent(WindowIntent::Back);
    EXPECT_EQ(trainer.rowHotkeys[1], (HotkeyBinding{2, {0x1D, 0x3B}}));
    EXPECT_EQ(model.dialog(), WindowDialog::None);
}

TEST_F(TrainerWindowTest, AHotkeysNoticeGoesToTheDesktopOrIntoTheWindowUnlessTheWindowHasTheFocus) {
    view.select(1);
    (void)control.press(1);
    FakeDesktopNotices desktop(true);
    FakeDesktopNotices none(false);
    HotkeyFeedback toDesktop(trainer, &desktop, clock);
    HotkeyFeedback toWindow(trainer, &none, clock);
    HotkeyFeedback withoutBus(trainer, nullptr, clock);

    toDesktop.rowFired(1);
    toDesktop.rowFired(2); // an Inert row does nothing to tell
    toDesktop.windowFocused(true);
    toDesktop.rowFired(0);
    EXPECT_EQ(desktop.sent(), (std::vector<std::string>{"Здоровье: Активно"}));
    EXPECT_FALSE(toDesktop.line(clock.now()));

    toWindow.rowFired(0);
    const uint32_t shown = clock.now();
    EXPECT_EQ(toWindow.line(shown), "Деньги: 0");
    EXPECT_EQ(toWindow.line(shown + HotkeyFeedback::kShownMs - 1), "Деньги: 0");
    EXPECT_FALSE(toWindow.line(shown + HotkeyFeedback::kShownMs));
    EXPECT_TRUE(none.sent().empty());

    withoutBus.rowFired(7); // no such row
    EXPECT_FALSE(withoutBus.line(shown));
    withoutBus.rowFired(1);
    EXPECT_EQ(withoutBus.line(shown), "Здоровье: Активно");
}

TEST(HotkeyNoticeText, SaysTheRowsNameAndWhatItIsNow) {
    RowFacts row{"Бессмертие", "Injection", false, true, "", "", ""};
    EXPECT_EQ(hotkeyNoticeText(row), "Бессмертие: Неактивно");
    row.kind = "Freeze";
    row.active = true;
    EXPECT_EQ(hotkeyNoticeText(row), "Бессмертие: Активно");
    EXPECT_EQ(hotkeyNoticeText({"Деньги", "SetValue", false, true, "99999", "", ""}), "Деньги: 99999");
    EXPECT_EQ(hotkeyNoticeText({"Note", "Inert", false, true, "", "", ""}), "");
    EXPECT_EQ(hotkeyNoticeText({"Золото", "Add", false, true, "", "", "+100"}), "Золото: Прибавить 100");
}

} // namespace
