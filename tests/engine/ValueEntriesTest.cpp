// Bit fields, adds and pointers through the same actions and passes as every
// other entry: the bytes they move, and the game's bytes they leave alone.
#include "engine/EngineFixture.h"
#include "engine/EntryActions.h"
#include "fakes/FakeTargetModules.h"
#include "model/TrainerExtension.h"
#include "process/ExtensionApply.h"
#include "process/PlaceResolver.h"
#include "process/TrainerTarget.h"

#include <algorithm>

namespace {

using Op = FakeProcessMemory::Op;
using Call = FakeProcessMemory::Call;

constexpr uint64_t kGameBase = 0x140000000;
constexpr uint64_t kFlags = kGameBase + 0x2A40;

EntryExtension at(std::string text) {
    EntryExtension e;
    e.address = std::get<AddressExpression>(parseAddressExpression(text));
    e.addressText = std::move(text);
    return e;
}

EntryExtension field(std::string text, uint8_t start, uint8_t length) {
    EntryExtension e = at(std::move(text));
    e.bits = BitField{start, length};
    return e;
}

EntryExtension adding(std::string text, std::string amount) {
    EntryExtension e = at(std::move(text));
    e.kind = ExtensionKind::Add;
    e.amount = std::move(amount);
    return e;
}

EntryExtension pointer(std::string text) {
    EntryExtension e = at(std::move(text));
    e.valueType = ExtensionValueType::Pointer;
    return e;
}

class ValueEntriesTest : public EngineFixture {
protected:
    // Archive stand-ins at address 0, each made what its extension says.
    void loadWith(std::vector<std::pair<ConfirmedAdress, EntryExtension>> entries) {
        std::vector<ConfirmedAdress> records;
        TrainerExtension extension;
        for (auto& [record, more] : entries) {
            records.push_back(record);
            extension.entries[static_cast<uint32_t>(records.size())] = more;
        }
        load(records);
        ASSERT_EQ(applyTrainerExtension(trainer, extension), std::nullopt);
    }

    void attachGame(unsigned pointerBytes = 8) {
        const uint64_t base = pointerBytes == 8 ? kGameBase : 0x400000;
        modules = std::make_shared<FakeTargetModules>(pointerBytes);
        modules->load("game.exe", base, 0x4000);
        memory->map(base, std::vector<uint8_t>(0x4000, 0));
        trainer.isNtFamily = 1;
        attachTarget(trainer, memory, modules, {1, "C:\\game.exe", "game.exe"});
        ASSERT_TRUE(refreshPlaces(trainer, {}, RefreshWait::Wait));
        (void)memory->takeCalls();
    }

    static ConfirmedAdress integer(EntryKind kind, ValueType type, uint64_t value = 0) {
        ConfirmedAdress r = record(kind, GroupRole::Solo, 0);
        r.valueType = static_cast<uint8_t>(type);
        r.value = littleEndianBytes(value);
        return r;
    }

    // The memory calls of one enforcement pass, after the module check each pass begins with.
    std::vector<Call> enforcementCalls() {
        trainer.enforceActiveEntries();
        auto calls = memory->takeCalls();
        std::erase_if(calls, [](const Call& c) { return c.op == Op::Query; });
        return calls;
    }

    std::shared_ptr<FakeTargetModules> modules;
};

} // namespace

TEST_F(ValueEntriesTest, AToggledBitFieldKeepsItsBitsAndLeavesTheGamesOthers) {
    loadWith({{integer(EntryKind::Toggle, ValueType::Byte, 1), field("game.exe+2A40", 3, 1)}});
    attachGame();
    memory->map(kFlags, {0xA5, 0x77}); // 1010 0101: bit 3 clear
    applyRowAction(trainer, 0);
    (void)enforcementCalls();
    EXPECT_EQ(memory->peek(kFlags, 2), (std::vector<uint8_t>{0xAD, 0x77}));

    // The game changes its own bits: they stay, and nothing is written while the field holds.
    memory->map(kFlags, {0xAC});
    EXPECT_EQ(enforcementCalls(), (std::vector<Call>{{Op::Read, kFlags, 1, 0}}));
    EXPECT_EQ(memory->peek(kFlags, 1), (std::vector<uint8_t>{0xAC}));

    // The game clears the field: it is put back, and only it.
    memory->map(kFlags, {0x24});
    EXPECT_EQ(enforcementCalls(), (std::vector<Call>{{Op::Read, kFlags, 1, 0}, {Op::Write, kFlags, 1, 0}}));
    EXPECT_EQ(memory->peek(kFlags, 1), (std::vector<uint8_t>{0x2C}));
}

TEST_F(ValueEntriesTest, OnlyTheBytesThatHoldTheFieldAreReadAndWritten) {
    loadWith({{integer(EntryKind::Toggle, ValueType::Dword, 5), field("game.exe+2A40", 17, 3)},
              {integer(EntryKind::Toggle, ValueType::Word, 0x3F), field("game.exe+2A50", 5, 6)}});
    attachGame();
    memory->map(kFlags, {0x11, 0x22, 0x33, 0x44});
    memory->map(kFlags + 0x10, {0xFF, 0xFF, 0x55});
    applyRowAction(trainer, 0);
    applyRowAction(trainer, 1);
    (void)enforcementCalls(); // the first touch of the page changes its protection
    memory->map(kFlags, {0x11, 0x22, 0x33, 0x44});
    memory->map(kFlags + 0x10, {0x00, 0x00});
    EXPECT_EQ(enforcementCalls(), (std::vector<Call>{{Op::Read, kFlags + 2, 1, 0},
                                                     {Op::Write, kFlags + 2, 1, 0},
                                                     {Op::Read, kFlags + 0x10, 2, 0},
                                                     {Op::Write, kFlags + 0x10, 2, 0}}));
    // Bits 17-19 are bits 1-3 of the third byte: 0x33 is 0011 0011, with 101 there 0011 1011.
    EXPECT_EQ(memory->peek(kFlags, 4), (std::vector<uint8_t>{0x11, 0x22, 0x3B, 0x44}));
    // Bits 5-10 of the Word across both of its bytes: 0x3F << 5 is 0x07E0.
    EXPECT_EQ(memory->peek(kFlags + 0x10, 3), (std::vector<uint8_t>{0xE0, 0x07, 0x55}));
}

TEST_F(ValueEntriesTest, TheValueBoxSetsTheFieldAndAFreezeKeepsTheFieldTheGameHeld) {
    EntryExtension freeze = field("game.exe+2A41", 4, 4);
    freeze.kind = ExtensionKind::Freeze;
    loadWith({{integer(EntryKind::SetValue, ValueType::Byte), field("game.exe+2A40", 0, 4)},
              {integer(EntryKind::Toggle, ValueType::Byte), freeze}});
    attachGame();
    memory->map(kFlags, {0xA0, 0x5A});
    valueBox.current = "H1F"; // five bits: the field takes its four
    applyRowAction(trainer, 0);
    EXPECT_EQ(memory->peek(kFlags, 1), (std::vector<uint8_t>{0xAF}));

    applyRowAction(trainer, 1);
    EXPECT_EQ(littleEndian(entry(2).value), 5u) << "the field's number, not the byte";
    memory->map(kFlags + 1, {0x03}); // the game takes the field to 0 and changes its low bits
    trainer.enforceActiveEntries();
    EXPECT_EQ(memory->peek(kFlags + 1, 1), (std::vector<uint8_t>{0x53}));
}

TEST_F(ValueEntriesTest, AFieldWhoseBytesCannotBeReadIsRedAndWritesNothing) {
    loadWith({{integer(EntryKind::Toggle, ValueType::Byte, 1), field("7FF000000000", 3, 1)}});
    attachGame();
    applyRowAction(trainer, 0);
    trainer.senseEntries();
    EXPECT_FALSE(entry(1).reachable);
    trainer.enforceActiveEntries();
    EXPECT_TRUE(writes().empty());
}

TEST_F(ValueEntriesTest, AnAddReadsAddsAndWritesBackEachTimeItIsTriggered) {
    loadWith({{integer(EntryKind::Inert, ValueType::Dword), adding("game.exe+2A40", "-30")},
              {integer(EntryKind::Inert, ValueType::Byte), adding("game.exe+2A44", "100")},
              {integer(EntryKind::Inert, ValueType::Byte), [] {
                   EntryExtension e = adding("game.exe+2A45", "2");
                   e.bits = BitField{6, 2};
                   return e;
               }()}});
    attachGame();
    memory->map(kFlags, {100, 0, 0, 0, 200, 0x41});
    applyRowAction(trainer, 0);
    EXPECT_EQ(memory->peek(kFlags, 4), (std::vector<uint8_t>{70, 0, 0, 0}));
    applyRowAction(trainer, 0);
    applyRowAction(trainer, 0);
    applyRowAction(trainer, 0);
    EXPECT_EQ(memory->peek(kFlags, 4), (std::vector<uint8_t>{0, 0, 0, 0})) << "10 - 30 stops at 0";
    applyRowAction(trainer, 1);
    EXPECT_EQ(memory->peek(kFlags + 4, 1), (std::vector<uint8_t>{255})) << "200 + 100 stops at 255";
    applyRowAction(trainer, 2);
    EXPECT_EQ(memory->peek(kFlags + 5, 1), (std::vector<uint8_t>{0xC1})) << "1 + 2 in bits 6-7, bit 0 kept";
    applyRowAction(trainer, 2);
    EXPECT_EQ(memory->peek(kFlags + 5, 1), (std::vector<uint8_t>{0xC1})) << "3 is the field's largest";
    EXPECT_EQ(list.rows[0].cells[1], "") << "an add switches nothing on";
    EXPECT_EQ(entry(1).active, 0);

    // What cannot be read is not added to: nothing is written, and the row is red.
    memory->unmap(kFlags, 0x10);
    (void)memory->takeCalls();
    applyRowAction(trainer, 0);
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(list.rows[0].image, kRed);
}

TEST_F(ValueEntriesTest, APointerIsAsWideAsTheGamesPointers) {
    loadWith({{integer(EntryKind::SetValue, ValueType::Qword), pointer("game.exe+10")},
              {integer(EntryKind::Toggle, ValueType::Qword, 0xEEEEEEEE00000000), [] {
                   EntryExtension e = pointer("game.exe+20");
                   e.kind = ExtensionKind::Freeze;
                   return e;
               }()}});
    attachGame(4);
    memory->map(0x400010, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE});
    memory->map(0x400020, {0x00, 0x10, 0x40, 0x00, 0xEE, 0xEE, 0xEE, 0xEE});
    valueBox.current = "7FF6A0401000";
    applyRowAction(trainer, 0);
    EXPECT_EQ(memory->peek(0x400010, 8), (std::vector<uint8_t>{0x00, 0x10, 0x40, 0xA0, 0xEE, 0xEE, 0xEE, 0xEE}))
        << "a 32-bit game gets four bytes";

    applyRowAction(trainer, 1);
    EXPECT_EQ(littleEndian(entry(2).value), 0x401000u) << "four bytes read, and nothing above them";
    memory->map(0x400020, {0, 0, 0, 0});
    trainer.enforceActiveEntries();
    EXPECT_EQ(memory->peek(0x400020, 8), (std::vector<uint8_t>{0x00, 0x10, 0x40, 0x00, 0xEE, 0xEE, 0xEE, 0xEE}));
}

TEST_F(ValueEntriesTest, APointerOfA64BitGameMovesEightBytes) {
    loadWith({{integer(EntryKind::SetValue, ValueType::Qword), pointer("game.exe+10")}});
    attachGame(8);
    valueBox.current = "7FF6A0401000";
    applyRowAction(trainer, 0);
    EXPECT_EQ(memory->peek(kGameBase + 0x10, 8), (std::vector<uint8_t>{0x00, 0x10, 0x40, 0xA0, 0xF6, 0x7F, 0, 0}));
}

// The archive's entry must be one that a runtime from before these writes nowhere with.
TEST_F(ValueEntriesTest, AStandInThatAnOlderRuntimeWouldRunIsRefused) {
    struct Case {
        ConfirmedAdress record;
        EntryExtension extension;
        std::string_view problem;
    };
    ConfirmedAdress atAddress = integer(EntryKind::Toggle, ValueType::Byte);
    atAddress.address = 0x5000;
    ConfirmedAdress active = integer(EntryKind::Inert, ValueType::Dword);
    active.active = 1;
    const Case cases[] = {
        {atAddress, field("game.exe+10", 0, 1), "not at address 0"},
        {integer(EntryKind::Toggle, ValueType::Float), field("game.exe+10", 0, 1), "not a Byte, Word, Dword or Qword"},
        {integer(EntryKind::Toggle, ValueType::Word), field("game.exe+10", 10, 7), "passes the last bit"},
        {integer(EntryKind::Swap, ValueType::Byte), field("game.exe+10", 0, 1), "neither a SetValue nor a Toggle"},
        {integer(EntryKind::SetValue, ValueType::Dword), pointer("game.exe+10"), "a Qword that is no Swap"},
        {integer(EntryKind::SetValue, ValueType::Dword), adding("game.exe+10", "1"), "an Inert entry that is switched off"},
        {active, adding("game.exe+10", "1"), "an Inert entry that is switched off"},
        {integer(EntryKind::Inert, ValueType::Text), adding("game.exe+10", "1"), "adds to a number"},
        {integer(EntryKind::Inert, ValueType::Dword), adding("game.exe+10", "0.5"), "a real amount needs a Float or a Double"},
    };
    for (const Case& c : cases) {
        Trainer fresh;
        ArchiveBuilder a;
        a.records = {c.record};
        const auto bytes = a.build();
        MemorySource source(bytes);
        ArchiveReader reader(source, *codePage);
        ASSERT_TRUE(fresh.loadArchive(reader));
        const auto problem = applyTrainerExtension(fresh, TrainerExtension{{{1, c.extension}}, {}});
        ASSERT_TRUE(problem.has_value()) << c.problem;
        EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
        EXPECT_EQ(fresh.entries.lookup(1)->place, 0u) << "nothing changes";
    }
}
