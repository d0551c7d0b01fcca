// The window's view model: the selection, the focus, what a press does, the
// dialogs and the message boxes, with the trainer faked.
#include "app/window/WindowModel.h"

#include "fakes/FakeWindowActions.h"

#include <gtest/gtest.h>

namespace {

using Calls = std::vector<std::string>;
using enum WindowIntent;

constexpr PadButtons kLB = 1u << 8;
constexpr PadButtons kA = 1u << 12;

RowFacts row(std::string name, std::string_view kind, bool active = false, std::string value = {}) {
    RowFacts facts;
    facts.name = std::move(name);
    facts.kind = kind;
    facts.active = active;
    facts.value = std::move(value);
    return facts;
}

class WindowModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        rows = {row("Здоровье", "Toggle"), row("Деньги", "SetValue", false, "100000"), row("Заметка", "Inert"),
                row("Бессмертие", "Injection", true)};
        view.selected = 0;
        refresh();
    }
    void refresh() { model.update(view, rows); }
    // Runs intents and hands the selection the model asked for back through the view, as the real one does.
    void run(std::initializer_list<WindowIntent> intents) {
        for (const WindowIntent i : intents) {
            model.intent(i);
            for (const std::string& call : actions.calls) {
                if (call.starts_with("select ")) {
                    view.selected = std::stoi(call.substr(7));
                }
            }
            refresh();
        }
    }
    Calls take() { return std::exchange(actions.calls, {}); }

    FakeWindowActions actions;
    WindowModel model{actions};
    ViewState view;
    std::vector<RowFacts> rows;
};

TEST_F(WindowModelTest, TheDpadMovesTheSelectionAndAPressesTheSelectedRowsButton) {
    run({Down, Down, Up});
    EXPECT_EQ(take(), (Calls{"select 1", "select 2", "select 1"}));
    run({Press});
    EXPECT_EQ(take(), (Calls{"press 1"}));
    run({Up, Up, Press});
    EXPECT_EQ(take(), (Calls{"select 0", "press 0"}));
    run({Down, Down, Down, Down, Down});
    EXPECT_EQ(take(), (Calls{"select 1", "select 2", "select 3"})); // the last row stays selected
}

TEST_F(WindowModelTest, TheControlsBesideTheListFollowTheSelectedRowAsOnWindows) {
    rows.push_back(row("Ключи", "Patches", true));
    rows.push_back(row("Золото", "Add"));
    rows.back().amount = "+100";
    rows.push_back(row("Яд", "Add"));
    rows.back().amount = "-5";
    const struct {
        int select;
        SidePanel side;
    } steps[] = {
        {0, {false, "Активировать"}},   // a Toggle that is off
        {3, {false, "Деактивировать"}}, // an injection that is on switches like a Toggle
        {1, {true, "Установить значение"}},
        {2, {true, "Установить значение"}}, // an Inert row leaves what the row before left
        {3, {false, "Деактивировать"}},
        {2, {false, "Деактивировать"}},
        {1, {true, "Установить значение"}},
        {4, {false, "Деактивировать"}}, // several places patched as one switch like a Toggle
        {1, {true, "Установить значение"}},
        {5, {false, "Прибавить 100"}}, // an add takes nothing from the value box and says what it adds
        {6, {false, "Отнять 5"}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.select);
        view.selected = s.select;
        refresh();
        EXPECT_EQ(model.side(), s.side);
    }
}

TEST_F(WindowModelTest, RightGoesToTheControlsAndUpAndDownWalkThemInTheirOrder) {
    view.selected = 1; // a SetValue row: the value box is shown
    refresh();
    const struct {
        WindowIntent intent;
        WindowFocus focus;
    } steps[] = {
        {Right, WindowFocus::ValueBox},     {Up, WindowFocus::ValueBox},
        {Down, WindowFocus::ActionButton},  {Down, WindowFocus::HotkeyButton},
        {Down, WindowFocus::AboutButton},   {Down, WindowFocus::AboutButton},
        {Left, WindowFocus::List},          {Right, WindowFocus::ValueBox},
        {Back, WindowFocus::List},
    };
    for (const auto& s : steps) {
        model.intent(s.intent);
        EXPECT_EQ(model.focus(), s.focus);
    }
    EXPECT_TRUE(take().empty()); // moving the focus changes nothing in the trainer
}

TEST_F(WindowModelTest, TheValueBoxIsLeftWhenTheSelectedRowTakesNoValue) {
    view.selected = 1;
    refresh();
    run({Right});
    ASSERT_EQ(model.focus(), WindowFocus::ValueBox);
    view.selected = 0; // a hotkey's row change, say
    refresh();
    EXPECT_EQ(model.focus(), WindowFocus::ActionButton);
    run({Right});
    EXPECT_EQ(model.focus(), WindowFocus::ActionButton);
}

TEST_F(WindowModelTest, AValueEditedWithTheDpadGoesToTheValueBoxAndTheNextPressAppliesIt) {
    view.selected = 1;
    view.value = "12";
    refresh();
    run({Right, Press}); // the value box: editing starts on its last character
    EXPECT_EQ(model.valueCursor(), 1u);
    run({Up, Up, Right, Up, Press});
    EXPECT_EQ(take(), (Calls{"value 141"}));
    EXPECT_EQ(model.focus(), WindowFocus::ActionButton);
    EXPECT_FALSE(model.valueCursor());
    run({Press});
    EXPECT_EQ(take(), (Calls{"press 1"}));

    run({Up, Press, Erase, Back}); // B leaves the box as it was
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(model.valueText(), "12"); // the view still says what it said
}

TEST_F(WindowModelTest, TheShoulderOpensTheHotkeyDialogForTheSelectedRowAndOkGivesItTheCapture) {
    actions.keys = "LCTRL F1 ";
    run({Down, Hotkey});
    EXPECT_EQ(model.dialog(), WindowDialog::Hotkey);
    EXPECT_EQ(model.focus(), WindowFocus::EditNow);
    EXPECT_EQ(model.keysText(), "LCTRL F1 ");
    run({Press});
    EXPECT_EQ(take(), (Calls{"select 1", "open hotkey 1", "capture"}));
    EXPECT_FALSE(model.hotkeyButtonsShown());

    // During the run every button is the chord's: nothing navigates, nothing closes.
    model.pad(kLB, 1000);
    model.pad(kLB | kA, 1050);
    model.pad(0, 1100);
    run({Back, Press});
    EXPECT_EQ(model.dialog(), WindowDialog::Hotkey);
    EXPECT_TRUE(take().empty());

    actions.keys = " PAD_LB  PAD_A ";
    model.pad(kLB | kA, 3000); // held through the end of the run
    actions.running = false;
    refresh();
    EXPECT_TRUE(model.hotkeyButtonsShown());
    EXPECT_EQ(model.keysText(), " PAD_LB  PAD_A ");
    EXPECT_EQ(model.focus(), WindowFocus::Ok);
    model.pad(kA, 3100); // letting the chord go presses nothing
    model.pad(0, 3150);
    EXPECT_EQ(model.dialog(), WindowDialog::Hotkey);
    model.pad(kA, 3200);
    model.pad(0, 3250);
    EXPECT_EQ(take(), (Calls{"close hotkey 1 ok"}));
    EXPECT_EQ(model.dialog(), WindowDialog::None);
    EXPECT_EQ(model.focus(), WindowFocus::HotkeyButton);
}

TEST_F(WindowModelTest, BackCancelsTheHotkeyDialogAndAPressWithoutARunKeepsTheBinding) {
    run({Hotkey, Back});
    EXPECT_EQ(take(), (Calls{"open hotkey 0", "close hotkey 0 cancel"}));
    run({Hotkey, Right, Press});
    EXPECT_EQ(take(), (Calls{"open hotkey 0", "close hotkey 0 ok"}));
}

TEST_F(WindowModelTest, NoRowSelectedMeansNoPressAndNoDialog) {
    rows.clear();
    view.selected = -1;
    refresh();
    run({Press, Hotkey, Down});
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(model.dialog(), WindowDialog::None);
}

TEST_F(WindowModelTest, AboutOpensFromItsButtonAndClosesWithAOrB) {
    run({Right, Down, Down});
    ASSERT_EQ(model.focus(), WindowFocus::AboutButton);
    for (const WindowIntent close : {Press, Back}) {
        run({Press});
        EXPECT_EQ(model.dialog(), WindowDialog::About);
        run({Down, Hotkey}); // nothing under a dialog moves
        EXPECT_EQ(model.dialog(), WindowDialog::About);
        run({close});
        EXPECT_EQ(model.dialog(), WindowDialog::None);
        EXPECT_EQ(model.focus(), WindowFocus::AboutButton);
    }
    EXPECT_TRUE(take().empty());
}

TEST_F(WindowModelTest, WhatTheTrainerSaysIsShownAsMessageBoxesOneAfterTheOther) {
    view.notices = {{1, "Информация", "Первое"}, {2, "Ошибка", "Второе"}};
    refresh();
    ASSERT_NE(model.message(), nullptr);
    EXPECT_EQ(model.message()->text, "Первое");
    run({Down}); // a message box is modal
    EXPECT_TRUE(take().empty());
    run({Press});
    EXPECT_EQ(model.message()->text, "Второе");
    view.notices.push_back({3, "", "Третье"});
    refresh(); // the ones shown already are not shown again
    run({Back});
    EXPECT_EQ(model.message()->text, "Третье");
    model.click(WindowFocus::Ok);
    EXPECT_EQ(model.message(), nullptr);
}

TEST_F(WindowModelTest, ClicksSelectPressAndTypeAsTheControllerDoes) {
    model.clickRow(1);
    model.click(WindowFocus::ValueBox); // only puts the keyboard there
    model.typeValue("500");
    model.typeValue("500");
    model.click(WindowFocus::ActionButton);
    model.click(WindowFocus::Ok); // no dialog is open: nothing
    model.click(WindowFocus::HotkeyButton);
    model.clickRow(0); // under the dialog: nothing
    model.click(WindowFocus::Ok);
    EXPECT_EQ(take(), (Calls{"select 1", "value 500", "press 1", "open hotkey 1", "close hotkey 1 ok"}));
}

} // namespace
