// Injections with other threads about: what waits for what.
#include "engine/EntryActions.h"
#include "engine/InjectionFixture.h"
#include "fakes/HookedMemory.h"

#include <future>

namespace {

using InjectionThreaded = InjectionEntriesTest;

} // namespace

// Room for a cave is looked for with the model's lock free: a hotkey or a
// pass never waits behind thousands of region queries.
TEST_F(InjectionThreaded, RoomForACaveIsFoundOutsideTheModelsLock) {
    loadTrainer();
    modules->load("game.exe", kGameBase, 0x4000);
    memory->map(kGameBase, std::vector<uint8_t>(0x4000, 0));
    memory->map(kSite, kOriginal);
    auto hooked = std::make_shared<HookedMemory>(memory);
    trainer.isNtFamily = 1;
    attachTarget(trainer, hooked, modules, {1, "C:\\game.exe", "game.exe"});
    ASSERT_TRUE(refreshPlaces(trainer, {}, RefreshWait::Wait));
    int queries = 0;
    int underTheLock = 0;
    hooked->beforeQuery = [&] {
        ++queries;
        // Asked from another thread: a lock this thread holds cannot be tried here.
        const bool free = std::async(std::launch::async, [&] {
            if (!trainer.mutex.try_lock()) {
                return false;
            }
            trainer.mutex.unlock();
            return true;
        }).get();
        underTheLock += free ? 0 : 1;
    };
    applyRowAction(trainer, 0);
    ASSERT_EQ(entry(1).active, 1) << ::testing::PrintToString(status.said);
    EXPECT_GT(queries, 0);
    EXPECT_EQ(underTheLock, 0);

    // A new process with it on: the pass makes its cave the same way.
    auto restarted = std::make_shared<FakeProcessMemory>();
    restarted->map(kGameBase, std::vector<uint8_t>(0x4000, 0));
    restarted->map(kSite, kOriginal);
    auto hookedAgain = std::make_shared<HookedMemory>(restarted);
    hookedAgain->beforeQuery = hooked->beforeQuery;
    attachTarget(trainer, hookedAgain, modules, {2, "C:\\game.exe", "game.exe"});
    ASSERT_TRUE(refreshPlaces(trainer, {}, RefreshWait::Wait));
    queries = 0;
    trainer.enforceActiveEntries();
    EXPECT_EQ(restarted->peek(kSite, 1)[0], 0xE9);
    EXPECT_GT(queries, 0);
    EXPECT_EQ(underTheLock, 0);
}

