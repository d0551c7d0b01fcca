// Entries whose place is an address expression, through the same actions and
// passes as entries at a fixed address.
#include "process/ExtensionApply.h"
#include "engine/EngineFixture.h"
#include "engine/EntryActions.h"
#include "fakes/FakeTargetModules.h"
#include "model/TrainerExtension.h"
#include "process/TrainerTarget.h"
#include "process/PlaceResolver.h"

#include <algorithm>

namespace {

using Op = FakeProcessMemory::Op;
using Call = FakeProcessMemory::Call;

constexpr uint64_t kGameBase = 0x140000000;
constexpr uint64_t kPlayerPointer = kGameBase + 0x3000; // in the executable's data
constexpr uint64_t kWorld = 0x2A000001000;             // heap objects above 4 GiB
constexpr uint64_t kPlayer = 0x2B000002000;
constexpr uint64_t kMovedPlayer = 0x2C000005000;

void mapU64(FakeProcessMemory& memory, uint64_t address, uint64_t v) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 8; ++i) {
        bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    memory.map(address, bytes);
}

uint32_t u32(const std::vector<uint8_t>& b) {
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}

class ExpressionEntriesTest : public EngineFixture {
protected:
    // Archive records at address 0 (as trainer-pack stores expression entries),
    // each given its expression by the extension.
    void loadWithPlaces(std::vector<std::pair<ConfirmedAdress, std::string_view>> entries) {
        std::vector<ConfirmedAdress> records;
        TrainerExtension extension;
        for (auto& [record, text] : entries) {
            records.push_back(record);
            if (!text.empty()) {
                EntryExtension e;
                e.addressText = std::string(text);
                e.address = std::get<AddressExpression>(parseAddressExpression(text));
                extension.entries[static_cast<uint32_t>(records.size())] = e;
            }
        }
        load(records);
        ASSERT_EQ(applyTrainerExtension(trainer, extension), std::nullopt);
    }

    void attachGame() {
        modules->load("game.exe", kGameBase, 0x4000);
        memory->map(kGameBase, std::vector<uint8_t>(0x4000, 0));
        mapU64(*memory, kPlayerPointer, kWorld);
        mapU64(*memory, kWorld + 0x10, kPlayer);
        memory->map(kPlayer, std::vector<uint8_t>(0x40, 0));
        trainer.isNtFamily = 1; // as the system description finds on every system that runs such games
        attachTarget(trainer, memory, modules, {1, "C:\\game.exe", "game.exe"});
        ASSERT_TRUE(refreshPlaces(trainer, {}, RefreshWait::Wait));
        (void)memory->takeCalls();
    }

    std::shared_ptr<FakeTargetModules> modules = std::make_shared<FakeTargetModules>(8);
};

constexpr std::string_view kHealth = "[[game.exe+3000]+10]+8";

} // namespace

TEST_F(ExpressionEntriesTest, SetValueWritesThroughATwoLevelChainAboveFourGiB) {
    loadWithPlaces({{record(EntryKind::SetValue, GroupRole::Solo, 0), kHealth}});
    attachGame();
    valueBox.current = "999";
    applyRowAction(trainer, 0);
    // The module is looked at first (it may have gone since the last pass);
    // each pointer's page is looked at first (a guard page is never read), once.
    EXPECT_EQ(memory->takeCalls(), (std::vector<Call>{{Op::Query, kGameBase, 0, 0},
                                                      {Op::Query, kPlayerPointer, 0, 0},
                                                      {Op::Read, kPlayerPointer, 8, 0},
                                                      {Op::Query, kWorld + 0x10, 0, 0},
                                                      {Op::Read, kWorld + 0x10, 8, 0},
                                                      {Op::Protect, kPlayer + 8, 0, 0x40},
                                                      {Op::Write, kPlayer + 8, 4, 0},
                                                      {Op::Protect, kPlayer + 8, 0, FakeProcessMemory::kReadWrite}}));
    EXPECT_EQ(u32(memory->peek(kPlayer + 8, 4)), 999u);
    EXPECT_EQ(entry(1).address, 0u) << "the archive's address is never used";
}

TEST_F(ExpressionEntriesTest, AToggleFollowsItsObjectWhenTheGameMovesIt) {
    loadWithPlaces({{record(EntryKind::Toggle, GroupRole::Solo, 0, 500), kHealth}});
    attachGame();
    applyRowAction(trainer, 0);
    trainer.enforceActiveEntries();
    EXPECT_EQ(u32(memory->peek(kPlayer + 8, 4)), 500u);

    // The game frees the player and makes a new one elsewhere.
    memory->map(kMovedPlayer, std::vector<uint8_t>(0x40, 0));
    mapU64(*memory, kWorld + 0x10, kMovedPlayer);
    memory->map(kPlayer + 8, {7, 0, 0, 0});
    trainer.enforceActiveEntries();
    EXPECT_EQ(u32(memory->peek(kMovedPlayer + 8, 4)), 500u);
    EXPECT_EQ(u32(memory->peek(kPlayer + 8, 4)), 7u) << "the old object is left alone";
}

TEST_F(ExpressionEntriesTest, TheChainIsFollowedEveryTimeButTheProtectionChangesOnlyAtTheFirstTouchOfAPage) {
    loadWithPlaces({{record(EntryKind::Toggle, GroupRole::Solo, 0, 500), kHealth}});
    attachGame();
    applyRowAction(trainer, 0);
    trainer.enforceActiveEntries(); // the first touch of the player's page
    (void)memory->takeCalls();
    trainer.enforceActiveEntries();
    // Every pass looks at the module's region first: it may have been unloaded.
    const Call moduleCheck{Op::Query, kGameBase, 0, 0};
    EXPECT_EQ(memory->takeCalls(), (std::vector<Call>{moduleCheck,
                                                      {Op::Read, kPlayerPointer, 8, 0},
                                                      {Op::Read, kWorld + 0x10, 8, 0},
                                                      {Op::Write, kPlayer + 8, 4, 0}}));

    // The object moves to a page not touched yet: the change comes back there.
    memory->map(kMovedPlayer, std::vector<uint8_t>(0x40, 0));
    mapU64(*memory, kWorld + 0x10, kMovedPlayer);
    trainer.enforceActiveEntries();
    EXPECT_EQ(memory->takeCalls(), (std::vector<Call>{moduleCheck,
                                                      {Op::Read, kPlayerPointer, 8, 0},
                                                      {Op::Read, kWorld + 0x10, 8, 0},
                                                      {Op::Protect, kMovedPlayer + 8, 0, 0x40},
                                                      {Op::Write, kMovedPlayer + 8, 4, 0},
                                                      {Op::Protect, kMovedPlayer + 8, 0, FakeProcessMemory::kReadWrite}}));
    EXPECT_EQ(u32(memory->peek(kMovedPlayer + 8, 4)), 500u);
}

TEST_F(ExpressionEntriesTest, ASwapSavesAndRestoresTheBytesAtThePatternMatch) {
    loadWithPlaces({{patch(GroupRole::Solo, 0, {0x90, 0x90, 0x90}), "aob(game.exe, B8 34 12 ED 5E 83 29 01)+5"}});
    modules->load("game.exe", kGameBase, 0x4000);
    memory->map(kGameBase, std::vector<uint8_t>(0x4000, 0xCC));
    memory->map(kGameBase + 0x1230, {0xB8, 0x34, 0x12, 0xED, 0x5E, 0x83, 0x29, 0x01, 0xC3});
    attachTarget(trainer, memory, modules, {1, "C:\\game.exe", "game.exe"});
    ASSERT_TRUE(refreshPlaces(trainer, {}, RefreshWait::Wait));

    applyRowAction(trainer, 0);
    EXPECT_EQ(memory->peek(kGameBase + 0x1235, 4), (std::vector<uint8_t>{0x90, 0x90, 0x90, 0xC3}));
    EXPECT_EQ(list.rows[0].cells[1], "Активно");
    applyRowAction(trainer, 0);
    EXPECT_EQ(memory->peek(kGameBase + 0x1235, 4), (std::vector<uint8_t>{0x83, 0x29, 0x01, 0xC3}))
        << "the code as the game had it";
}

TEST_F(ExpressionEntriesTest, AnEntryOnAModuleNotLoadedIsRedAndWritesNowhereUntilTheModuleLoads) {
    loadWithPlaces({{record(EntryKind::Toggle, GroupRole::Solo, 0, 77), "late.dll+10"},
                    {record(EntryKind::Toggle, GroupRole::Solo, 0x5000, 1), ""}});
    memory->map(0x5000, {0, 0, 0, 0});
    attachTarget(trainer, memory, modules, {1, "C:\\game.exe", "game.exe"});
    EXPECT_FALSE(refreshPlaces(trainer, {}, RefreshWait::Wait));
    applyRowAction(trainer, 0);
    applyRowAction(trainer, 1);
    (void)memory->takeCalls();
    for (int pass = 0; pass < 3; ++pass) {
        trainer.enforceActiveEntries();
        trainer.senseEntries();
    }
    const auto calls = memory->takeCalls();
    EXPECT_TRUE(std::ranges::all_of(calls, [](const Call& c) { return c.address == 0x5000; }))
        << "the unresolved entry touches nothing; only the fixed one is written and read";
    EXPECT_FALSE(entry(1).reachable);
    EXPECT_EQ(list.rows[0].image, kRed);
    EXPECT_TRUE(boxes.boxes.empty());

    modules->load("LATE.dll", 0x7FF000000000, 0x1000);
    memory->map(0x7FF000000000, std::vector<uint8_t>(0x100, 0));
    // The module list is looked at less and less often while the module is missing: every eighth pass at most.
    for (int pass = 0; pass < 8 && !entry(1).reachable; ++pass) {
        trainer.senseEntries();
    }
    EXPECT_TRUE(entry(1).reachable) << "green by itself once the module is there";
    EXPECT_EQ(list.rows[0].image, kGreen);
    trainer.enforceActiveEntries();
    EXPECT_EQ(u32(memory->peek(0x7FF000000010, 4)), 77u);
}

// A module unloaded and its range given to other memory since the last pass:
// a row's action looks before it writes, and writes nowhere.
TEST_F(ExpressionEntriesTest, AnActionWritesNothingThroughTheBaseOfAModuleThatHasGone) {
    loadWithPlaces({{record(EntryKind::SetValue, GroupRole::Solo, 0), "game.exe+2000"}});
    attachGame();
    memory->setRegion({kGameBase, 0x4000, kGameBase, MemoryRegion::kCommit, 0x04, MemoryRegion::kPrivate});
    valueBox.current = "999";
    applyRowAction(trainer, 0);
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(u32(memory->peek(kGameBase + 0x2000, 4)), 0u);
}

TEST_F(ExpressionEntriesTest, AGroupHeadActsForMembersWithExpressions) {
    loadWithPlaces({{record(EntryKind::SetValue, GroupRole::Head, 0x5000, 0, 3), ""},
                    {record(EntryKind::SetValue, GroupRole::Member, 0, 0, 3), "[game.exe+3000]+20"},
                    {record(EntryKind::SetValue, GroupRole::Member, 0, 0, 3), kHealth}});
    memory->map(0x5000, {0, 0, 0, 0});
    attachGame();
    memory->map(kWorld + 0x20, {0, 0, 0, 0});
    valueBox.current = "42";
    applyRowAction(trainer, 0);
    EXPECT_EQ(u32(memory->peek(0x5000, 4)), 42u);
    EXPECT_EQ(u32(memory->peek(kWorld + 0x20, 4)), 42u);
    EXPECT_EQ(u32(memory->peek(kPlayer + 8, 4)), 42u);
}

namespace {

// What happens to a game while a Swap on the player's health is on.
enum class Step {
    On,
    Move,          // the game moves the player to a new object (with its own bytes there)
    MoveAndReuse,  // the same, and the old object's memory now holds the game's other bytes
    MoveAndFree,   // the same, and the old object's memory is given back
    Restart,       // the game exits and starts again: a new process, its player at the same address
    Pass,          // an enforcement pass
    Off,
};

struct SwapCase {
    const char* name;
    std::vector<Step> steps;
    friend void PrintTo(const SwapCase& c, std::ostream* out) { *out << c.name; }
};

class ChainSwapTest : public ExpressionEntriesTest, public ::testing::WithParamInterface<SwapCase> {};

constexpr uint32_t kOtherBytes = 0x33333333;

// One process of the game: its memory and modules, and the health of each
// player object it made, as the game left it before any patch.
struct GameProcess {
    std::shared_ptr<FakeProcessMemory> memory = std::make_shared<FakeProcessMemory>();
    std::shared_ptr<FakeTargetModules> modules = std::make_shared<FakeTargetModules>(8);
    std::vector<std::pair<uint64_t, uint32_t>> players; // object, its own health bytes
    bool freedOld = false;
    bool reusedOld = false;
};

} // namespace

// A patch goes back where it was made, in the process it was made in: every
// place patched gets back the bytes it had before its first patch, a place
// that no longer holds the patch is left alone, and nothing else is written.
TEST_P(ChainSwapTest, PutsBackEachPlaceItPatchedInItsOwnProcess) {
    const SwapCase& c = GetParam();
    ConfirmedAdress swap = patch(GroupRole::Solo, 0, {0xEF, 0xBE, 0xAD, 0xDE});
    loadWithPlaces({{swap, kHealth}});

    std::vector<GameProcess> processes;
    uint32_t serial = 0;
    const auto newPlayer = [&](GameProcess& game, uint64_t object) {
        const uint32_t own = 0x11110000 + ++serial; // every object's health differs
        game.memory->map(object, std::vector<uint8_t>(0x40, 0));
        game.memory->mapU32(object + 8, own);
        mapU64(*game.memory, kWorld + 0x10, object);
        game.players.emplace_back(object, own);
    };
    const auto start = [&] {
        GameProcess& game = processes.emplace_back();
        game.modules->load("game.exe", kGameBase, 0x4000);
        game.memory->map(kGameBase, std::vector<uint8_t>(0x4000, 0));
        mapU64(*game.memory, kPlayerPointer, kWorld);
        game.memory->map(kWorld, std::vector<uint8_t>(0x40, 0));
        newPlayer(game, kPlayer);
        attachTarget(trainer, game.memory, game.modules, {static_cast<uint32_t>(processes.size()), "C:\\game.exe",
                                                         "game.exe"});
        ASSERT_TRUE(refreshPlaces(trainer, {}, RefreshWait::Wait));
    };
    start();
    for (const Step step : c.steps) {
        GameProcess& game = processes.back();
        switch (step) {
        case Step::On:
        case Step::Off:
            applyRowAction(trainer, 0);
            break;
        case Step::Move:
        case Step::MoveAndReuse:
        case Step::MoveAndFree: {
            const uint64_t old = game.players.back().first;
            newPlayer(game, old + 0x100000);
            if (step == Step::MoveAndReuse) {
                game.memory->mapU32(old + 8, kOtherBytes);
                game.reusedOld = true;
            } else if (step == Step::MoveAndFree) {
                game.memory->unmap(old, 0x40);
                game.freedOld = true;
            }
            break;
        }
        case Step::Restart:
            trainer.clearTarget();
            (void)game.memory->takeCalls(); // the process has ended: nothing may reach it from here on
            start();
            break;
        case Step::Pass:
            trainer.enforceActiveEntries();
            break;
        }
    }
    EXPECT_EQ(entry(1).active, 0);
    // Every object of the running process holds its own bytes again, but one
    // the game reused, which keeps the game's, and one it freed. A process that
    // has ended is touched no more.
    for (size_t p = 0; p + 1 < processes.size(); ++p) {
        EXPECT_TRUE(processes[p].memory->takeCalls().empty()) << "process " << p + 1 << " after its end";
    }
    const GameProcess& game = processes.back();
    for (size_t i = 0; i < game.players.size(); ++i) {
        const auto& [object, own] = game.players[i];
        const bool old = i + 1 < game.players.size();
        if (old && game.freedOld) {
            EXPECT_EQ(game.memory->peek(object + 8, 4), std::vector<uint8_t>(4, 0xEE)) << "nothing written";
        } else {
            EXPECT_EQ(u32(game.memory->peek(object + 8, 4)), old && game.reusedOld ? kOtherBytes : own)
                << std::hex << object;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    ExpressionEntries, ChainSwapTest,
    ::testing::Values(SwapCase{"OnInAMovedToBOff", {Step::On, Step::Move, Step::Pass, Step::Off}},
                      SwapCase{"OnInAMovedToBWhileAIsReusedOff", {Step::On, Step::MoveAndReuse, Step::Pass, Step::Off}},
                      SwapCase{"OnInAMovedToBWhileAIsFreedOff", {Step::On, Step::MoveAndFree, Step::Pass, Step::Off}},
                      SwapCase{"OnRestartOff", {Step::On, Step::Restart, Step::Pass, Step::Off}},
                      SwapCase{"OnRestartMovedOff", {Step::On, Step::Restart, Step::Pass, Step::Move, Step::Pass, Step::Off}},
                      SwapCase{"OnOffOnMovedOff", {Step::On, Step::Off, Step::On, Step::Move, Step::Pass, Step::Off}}),
    [](const ::testing::TestParamInfo<SwapCase>& param) { return std::string(param.param.name); });
