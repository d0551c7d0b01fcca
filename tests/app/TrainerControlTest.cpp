#include "app/ControlAnswer.h"
#include "app/Startup.h"
#include "app/TrainerControl.h"
#include "app/TrainerOnView.h"
#include "app/TrainerView.h"
#include "fakes/FakeProcessMemory.h"
#include "model/CodePage.h"
#include "model/Trainer.h"
#include "process/TrainerTarget.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr uint32_t kMoney = 0x10000008;
constexpr uint32_t kHealth = 0x10000004;

// A trainer of three rows (a SetValue, a Toggle, a Swap) whose windows are a TrainerView.
class TrainerControlTest : public testing::Test {
protected:
    TrainerControlTest() {
        EXPECT_TRUE(loadOnView(trainer, view, *codePage,
                               {number(EntryKind::SetValue, "Деньги", kMoney, 0),
                                number(EntryKind::Toggle, "Health", kHealth, 999), swap()}));
        trainer.rowHotkeys[1] = HotkeyBinding{2, {0x1D, 0x3B}};
        for (int row = 0; row < 3; ++row) {
            trainer.refreshRow(row);
        }
        memory->mapU32(kMoney, 5000);
        memory->mapU32(kHealth, 100);
    }

    ConfirmedAdress number(EntryKind kind, const std::string& utf8Name, uint32_t address, uint32_t value) const {
        ConfirmedAdress r = makeRecord(kind, GroupRole::Solo, 0, codePage->utf8ToAnsi(utf8Name));
        r.address = address;
        std::memcpy(r.value.data(), &value, 4);
        return r;
    }
    static ConfirmedAdress swap() {
        ConfirmedAdress r = makeRecord(EntryKind::Swap, GroupRole::Solo, 0, "No drain");
        r.address = 0x10000200;
        r.valueType = static_cast<uint8_t>(ValueType::ByteString);
        return r;
    }
    void attach() { attachTarget(trainer, memory, nullptr, {4242, "Z:\\game.exe", "game.exe"}); }
    [[nodiscard]] size_t memoryCalls() { return memory->takeCalls().size(); }

    std::unique_ptr<CodePage> codePage = codePageFor(1251);
    TrainerView view{*codePage};
    std::shared_ptr<FakeProcessMemory> memory = std::make_shared<FakeProcessMemory>();
    Trainer trainer;
    TrainerControl control{trainer, view};
};

TEST_F(TrainerControlTest, RowsGivesEveryRowTheGameAndTheStatusLine) {
    RowsAnswer before = control.rows();
    EXPECT_FALSE(before.attached);
    ASSERT_EQ(before.rows.size(), 3U);
    EXPECT_EQ(before.rows[0], (RowFacts{"Деньги", "SetValue", false, false, "0", "", ""}));
    EXPECT_EQ(before.rows[1], (RowFacts{"Health", "Toggle", false, false, "999", "LCTRL F1 ", ""}));
    EXPECT_EQ(before.rows[2], (RowFacts{"No drain", "Swap", false, false, "", "", ""}));

    attach();
    view.show("a line");
    const RowsAnswer after = control.rows();
    EXPECT_EQ(after.attached, 4242U);
    EXPECT_EQ(after.status, "a line");
}

TEST_F(TrainerControlTest, SetTypesTheValueAndAppliesItAsTheButtonDoes) {
    attach();
    EXPECT_EQ(control.set(0, "999"), std::nullopt);
    EXPECT_EQ(view.state().value, "999");
    EXPECT_EQ(memory->peek(kMoney, 4), (std::vector<uint8_t>{0xE7, 0x03, 0, 0}));
    const RowFacts row = *readRow(trainer, 0);
    EXPECT_EQ(row.value, "999");
}

TEST_F(TrainerControlTest, PressDoesWhatTheRowsButtonDoes) {
    attach();
    EXPECT_EQ(control.press(1), std::nullopt);
    EXPECT_TRUE(readRow(trainer, 1)->active);
    EXPECT_EQ(view.state().rows[1].cells[1], "Активно");
    EXPECT_EQ(control.press(1), std::nullopt);
    EXPECT_FALSE(readRow(trainer, 1)->active);

    // A SetValue row's button applies what the value box holds.
    view.setValue("7");
    EXPECT_EQ(control.press(0), std::nullopt);
    EXPECT_EQ(memory->peek(kMoney, 4), (std::vector<uint8_t>{7, 0, 0, 0}));
}

TEST_F(TrainerControlTest, ARequestThatDoesNotFitChangesNothing) {
    attach();
    view.setValue("5");
    (void)memoryCalls();
    const uint64_t version = view.state().version;
    const std::pair<std::optional<std::string>, const char*> cases[] = {
        {control.press(3), "there is no row 3"},
        {control.set(3, "1"), "there is no row 3"},
        {control.set(1, "1"), "row 1 is a Toggle row: it takes no value"},
        {control.set(2, "90"), "row 2 is a Swap row: it takes no value"},
        {control.set(0, ""), "the value is empty"},
        {control.set(0, "中"), "code page cannot hold"},
    };
    for (const auto& [problem, expected] : cases) {
        ASSERT_TRUE(problem) << expected;
        EXPECT_NE(problem->find(expected), std::string::npos) << *problem;
    }
    EXPECT_EQ(memoryCalls(), 0U);
    EXPECT_EQ(view.state().version, version); // the value box and the rows as they were
    EXPECT_FALSE(readRow(trainer, 1)->active);
}

TEST_F(TrainerControlTest, AnswersEachLine) {
    attach();
    EXPECT_EQ(control.answer(R"({"op":"set","row":0,"value":"12"})"),
              R"({"ok":true,"row":{"name":"Деньги","kind":"SetValue","active":false,"reachable":false,)"
              R"("value":"12","hotkey":""},"status":""})");
    EXPECT_EQ(control.answer(R"({"op":"press","row":9})"), R"({"error":"there is no row 9"})");
    EXPECT_EQ(control.answer("{"), R"({"error":"not valid JSON at byte 1: Missing a name for object member."})");
    const std::string rows = control.answer(R"({"op":"rows"})");
    EXPECT_EQ(rows.find(R"({"attached":4242,"title":"","status":"","rows":[{"name":"Деньги")"), 0U) << rows;
}

TEST(RowFactsTest, AnAddRowGivesWhatItAddsAndTakesNoValue) {
    const auto codePage = codePageFor(1251);
    TrainerView view(*codePage);
    Trainer trainer;
    ASSERT_TRUE(loadOnView(trainer, view, *codePage,
                           {makeRecord(EntryKind::Inert, GroupRole::Solo, 0, "Gold"),
                            makeRecord(EntryKind::Inert, GroupRole::Solo, 0, "Note")}));
    ExtendedEntry add;
    add.kind = ExtendedEntry::Kind::Add;
    add.amount = "-5";
    trainer.extendedEntries[trainer.rowKey(0)] = add;
    const RowFacts gold = *readRow(trainer, 0);
    EXPECT_EQ(gold.kind, "Add");
    EXPECT_EQ(gold.amount, "-5");
    EXPECT_EQ(gold.value, "");
    EXPECT_FALSE(rowTakesValue(gold));
    EXPECT_EQ(readRow(trainer, 1)->amount, "") << "a row that adds nothing";
}

TEST(ControlAnswerTest, BytesThatAreNotUtf8AreWrittenAsQuestionMarks) {
    RowsAnswer answer;
    answer.status = "\xFF ok \xE2\x82 \xED\xA0\x80 \xF4\x90\x80\x80 \xC0\xAF \xE2\x82\xAC";
    EXPECT_EQ(writeRowsAnswer(answer), R"({"attached":null,"title":"","status":"? ok ?? ??? ???? ?? €","rows":[]})");
}

} // namespace
