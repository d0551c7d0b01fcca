// What switching an injection never does to the game: take another
// program's jump for its own, put code of the other width in, leave one of
// its places half done, write code while a game thread may be inside it, or
// act in another game than the one it began in.
#include "engine/EntryActions.h"
#include "engine/InjectionFixture.h"
#include "fakes/FakeTargetThreads.h"
#include "fakes/HookedMemory.h"

#include <cstdio>
#include <functional>
#include <future>
#include <tuple>

namespace {

constexpr uint64_t kForeign = 0x13FFE0000;

bool said(const FakeStatusLine& status, std::string_view text) {
    return std::ranges::any_of(status.said, [&](const std::string& s) { return s.find(text) != std::string::npos; });
}

std::string hex(uint64_t address) {
    char text[17];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(address));
    return text;
}

// What another program left where its jump at the site leads.
struct ForeignCave {
    const char* what;
    std::function<void(FakeProcessMemory&)> map;
    friend void PrintTo(const ForeignCave& c, std::ostream* out) { *out << c.what; }
};

class ForeignJumpTest : public InjectionEntriesTest, public ::testing::WithParamInterface<ForeignCave> {};

} // namespace

// A jump of our patch's shape that leads to anything but our own code is
// another program's hook: the row is red, nothing is written, and nothing
// that cave holds is ever taken for our slot (here a pointer that would lead
// a row on the slot into the game's gold).
TEST_P(ForeignJumpTest, IsLeftAloneAndNoneOfItsMemoryIsUsed) {
    loadTrainer();
    startGame(memory, 1);
    memory->map(kSite, jumpTo(kForeign));
    GetParam().map(*memory);
    (void)memory->takeCalls();
    applyRowAction(trainer, 0);
    EXPECT_EQ(entry(1).active, 0);
    EXPECT_EQ(entry(1).reachable, 0);
    EXPECT_TRUE(said(status, "место вставки 1 уже изменено другой программой")) << ::testing::PrintToString(status.said);
    EXPECT_EQ(allocations(memory), 0u) << "nothing allocated, nothing written";
    EXPECT_EQ(memory->peek(kSite, 6), jumpTo(kForeign));

    valueBox.current = "500";
    applyRowAction(trainer, 1);
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(memory->peek(kValue, 4), le(1234, 4)) << "the gold is the game's";
    trainer.senseEntries();
    EXPECT_EQ(entry(1).reachable, 0);
    EXPECT_EQ(entry(2).reachable, 0);
}

INSTANTIATE_TEST_SUITE_P(
    InjectionSafety, ForeignJumpTest,
    ::testing::Values(
        ForeignCave{"other code",
                    [](FakeProcessMemory& m) {
                        m.map(kForeign, std::vector<uint8_t>(64, 0xCC));
                        m.map(kForeign + 40, le(kValue - 8, 8));
                    }},
        ForeignCave{"our code made for another place (an older build)",
                    [](FakeProcessMemory& m) {
                        m.map(kForeign, ourCode(kForeign + 0x1000));
                        m.map(kForeign + 40, le(kValue - 8, 8));
                    }},
        ForeignCave{"nothing readable", [](FakeProcessMemory&) {}}));

// 64-bit code never goes into a 32-bit game that runs under the same name.
TEST_F(InjectionEntriesTest, AnInjectionGoesOnlyIntoAGameOfItsArchitecture) {
    load({record(EntryKind::Inert, GroupRole::Solo, 0)});
    TrainerExtension extension;
    extension.entries[1].injection = godMode(); // 64-bit code
    ASSERT_EQ(applyTrainerExtension(trainer, extension), std::nullopt);
    modules = std::make_shared<FakeTargetModules>(4);
    modules->load("game.exe", 0x400000, 0x4000);
    memory->map(0x400000, std::vector<uint8_t>(0x4000, 0));
    memory->map(0x401000, kOriginal);
    trainer.isNtFamily = 1;
    attachTarget(trainer, memory, modules, {1, "C:\\game.exe", "game.exe"});
    ASSERT_TRUE(refreshPlaces(trainer, {}, RefreshWait::Wait));
    (void)memory->takeCalls();

    applyRowAction(trainer, 0);
    EXPECT_EQ(entry(1).active, 0);
    EXPECT_EQ(entry(1).reachable, 0);
    EXPECT_TRUE(said(status, "вставка для 64-битной игры, а эта игра 32-битная")) << ::testing::PrintToString(status.said);
    EXPECT_EQ(allocations(memory), 0u);
    EXPECT_EQ(memory->peek(0x401000, 6), kOriginal);
    trainer.senseEntries();
    EXPECT_EQ(entry(1).reachable, 0) << "the row shows that it cannot go in";
}

// The site's bytes go in while every thread of the game is held and none
// stands inside them: one that does is let run a moment first.
TEST_F(InjectionEntriesTest, TheSiteIsWrittenWithTheThreadsHeldClearOfIt) {
    loadTrainer();
    EventLog log;
    auto threads = std::make_shared<FakeTargetThreads>();
    threads->log = &log;
    memory->log = &log;
    threads->stands = {{0x7FF00000, kSite + 3}, {0x7FF00000, kSite}};
    startGame(memory, 1, threads);
    applyRowAction(trainer, 0);
    ASSERT_EQ(entry(1).active, 1) << ::testing::PrintToString(status.said);
    const std::string site = hex(kSite);
    std::vector<std::string> around;
    for (const std::string& e : log.events()) {
        if (e == "hold" || e == "release" || e.ends_with(site)) {
            around.push_back(e);
        }
    }
    // From the page's opening for the write on (the look at the site opened it before).
    const auto firstHold = std::ranges::find(around, "hold");
    ASSERT_NE(firstHold, around.begin());
    EXPECT_EQ(std::vector<std::string>(firstHold - 1, around.end()),
              (std::vector<std::string>{"protect " + site, "hold", "release", "hold", "write " + site, "flush " + site,
                                        "release", "protect " + site}))
        << "a thread inside the site's bytes (at +3) is let go first; one at its first byte is not in the way; "
           "the page's protection changes only while the threads run";
    EXPECT_EQ(pauses, 1);
    EXPECT_FALSE(threads->holding());

    // Off the same way: the game's bytes go back with the threads held.
    log.add("off");
    threads->stands = {{kSite + 5}}; // on the nop after the jump: inside the bytes, not their start
    applyRowAction(trainer, 0);
    EXPECT_EQ(entry(1).active, 1) << "a thread that never leaves: the patch stays, and says so";
    EXPECT_EQ(memory->peek(kSite, 1)[0], 0xE9);
    EXPECT_TRUE(said(status, "игра всё время выполняет код в месте записи")) << ::testing::PrintToString(status.said);
    EXPECT_EQ(threads->holds(), 2 + static_cast<int>(HoldPatience::kTries));
    EXPECT_FALSE(threads->holding());
    threads->stands = {{}};
    applyRowAction(trainer, 0);
    EXPECT_EQ(entry(1).active, 0);
    EXPECT_EQ(memory->peek(kSite, 6), kOriginal);
}

// Threads that cannot be held mean nothing is written into the code.
TEST_F(InjectionEntriesTest, NothingIsWrittenIntoCodeWhenTheThreadsCannotBeHeld) {
    loadTrainer();
    auto threads = std::make_shared<FakeTargetThreads>();
    threads->refuse = true;
    startGame(memory, 1, threads);
    memory->setProtection(kSite, 0x20); // code: execute-read
    applyRowAction(trainer, 0);
    EXPECT_EQ(entry(1).active, 0);
    EXPECT_EQ(memory->peek(kSite, 6), kOriginal);
    EXPECT_TRUE(said(status, "игра не дала остановить свои потоки")) << ::testing::PrintToString(status.said);

    applyRowAction(trainer, 3); // the Swap over the same code
    EXPECT_EQ(entry(4).active, 0);
    EXPECT_EQ(memory->peek(kSite, 6), kOriginal) << "a Swap in code waits for the threads too";
}

namespace {

// God mode with a second site at game.exe+1100 that jumps into the cave too.
Injection twoSites() {
    Injection i = godMode();
    InjectionSite second = i.sites[0];
    second.addressText = "game.exe+1100";
    second.address = std::get<AddressExpression>(parseAddressExpression(second.addressText));
    i.sites.push_back(second);
    return i;
}

} // namespace

// A site that cannot be written after another was: the one written goes back,
// in the game the switch began with, even when the watcher has attached to
// another game in the meantime.
TEST_F(InjectionEntriesTest, AHalfDoneSwitchIsUndoneInTheGameItBeganIn) {
    load({record(EntryKind::Inert, GroupRole::Solo, 0)});
    TrainerExtension extension;
    extension.entries[1].injection = twoSites();
    ASSERT_EQ(applyTrainerExtension(trainer, extension), std::nullopt);
    modules->load("game.exe", kGameBase, 0x4000);
    memory->map(kGameBase, std::vector<uint8_t>(0x4000, 0));
    memory->map(kSite, kOriginal);
    memory->map(kSite + 0x100, kOriginal);
    auto hooked = std::make_shared<HookedMemory>(memory);
    trainer.isNtFamily = 1;
    attachTarget(trainer, hooked, modules, {1, "C:\\game.exe", "game.exe"});
    ASSERT_TRUE(refreshPlaces(trainer, {}, RefreshWait::Wait));
    auto second = std::make_shared<FakeProcessMemory>();
    hooked->beforeWrite = [&](uint64_t address) {
        if (address != kSite + 0x100) {
            return true;
        }
        // The game exits and starts again just as its second site is written.
        attachTarget(trainer, second, modules, {2, "C:\\game.exe", "game.exe"});
        return false;
    };
    applyRowAction(trainer, 0);
    EXPECT_EQ(entry(1).active, 0);
    EXPECT_EQ(memory->peek(kSite, 6), kOriginal) << "the first site is the game's again";
    EXPECT_EQ(memory->peek(kSite + 0x100, 6), kOriginal);
    EXPECT_TRUE(said(status, "место вставки 2 не записано")) << ::testing::PrintToString(status.said);
    EXPECT_TRUE(second->takeCalls().empty()) << "nothing done in the other game";
}

namespace {

// Entry 1: two places of one script, patched as one.
class PatchesUnitTest : public InjectionEntriesTest {
protected:
    static constexpr uint64_t kSecond = kSite + 0x100;
    const std::vector<uint8_t> secondOriginal{0x7E, 0x05};

    void loadPatches() {
        load({record(EntryKind::Inert, GroupRole::Solo, 0)});
        TrainerExtension extension;
        Injection patches;
        for (const auto& [text, original, patch] :
             {std::tuple{"game.exe+1000", std::vector<uint8_t>{0x29, 0x47, 0x08}, std::vector<uint8_t>{0x90, 0x90, 0x90}},
              std::tuple{"game.exe+1100", secondOriginal, std::vector<uint8_t>{0xEB, 0x05}}}) {
            InjectionSite site;
            site.addressText = text;
            site.address = std::get<AddressExpression>(parseAddressExpression(site.addressText));
            site.original = original;
            site.patch = patch;
            patches.sites.push_back(site);
        }
        extension.entries[1].patches = patches;
        ASSERT_EQ(applyTrainerExtension(trainer, extension), std::nullopt);
        startGame(memory, 1);
        memory->map(kSecond, secondOriginal);
        (void)memory->takeCalls();
    }
};

} // namespace

// Every place is checked before any is written, and a write that fails takes
// back those made before it: the game never holds half of the entry.
TEST_F(PatchesUnitTest, EveryPlaceGoesInOrNone) {
    loadPatches();
    memory->map(kSecond, {0x7F, 0x05}); // another version of the game there
    applyRowAction(trainer, 0);
    EXPECT_EQ(entry(1).active, 0);
    EXPECT_EQ(entry(1).reachable, 0);
    EXPECT_TRUE(writes().empty()) << "the first place is not touched either";
    EXPECT_TRUE(said(status, "код игры в месте записи 2 не тот")) << ::testing::PrintToString(status.said);

    memory->map(kSecond, secondOriginal);
    memory->refuseWritesAt = {kSecond};
    applyRowAction(trainer, 0);
    EXPECT_EQ(entry(1).active, 0);
    EXPECT_EQ(memory->peek(kSite, 6), kOriginal) << "the first place is put back";
    EXPECT_TRUE(said(status, "место записи 2 не записано")) << ::testing::PrintToString(status.said);

    memory->refuseWritesAt.clear();
    applyRowAction(trainer, 0);
    EXPECT_EQ(entry(1).active, 1);
    EXPECT_EQ(memory->peek(kSite, 3), (std::vector<uint8_t>{0x90, 0x90, 0x90}));
    EXPECT_EQ(memory->peek(kSecond, 2), (std::vector<uint8_t>{0xEB, 0x05}));
    trainer.senseEntries();
    EXPECT_EQ(entry(1).reachable, 1);
    applyRowAction(trainer, 0);
    EXPECT_EQ(entry(1).active, 0);
    EXPECT_EQ(memory->peek(kSite, 6), kOriginal);
    EXPECT_EQ(memory->peek(kSecond, 2), secondOriginal);
}

// Both places left in by a trainer before: taken as on, and off puts back the author's bytes.
TEST_F(PatchesUnitTest, PlacesLeftInAreTakenAsOnAndPutBack) {
    loadPatches();
    memory->map(kSite, {0x90, 0x90, 0x90});
    memory->map(kSecond, {0xEB, 0x05});
    applyRowAction(trainer, 0);
    EXPECT_EQ(entry(1).active, 1);
    EXPECT_TRUE(writes().empty());
    applyRowAction(trainer, 0);
    EXPECT_EQ(entry(1).active, 0);
    EXPECT_EQ(memory->peek(kSite, 6), kOriginal);
    EXPECT_EQ(memory->peek(kSecond, 2), secondOriginal);
}
