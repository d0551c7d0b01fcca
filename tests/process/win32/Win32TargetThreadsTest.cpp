#include "process/win32/Win32TargetThreads.h"

#include "demogame/DemoGameLayout.h"
#include "process/win32/DemoGameProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using namespace demogame;
using namespace std::chrono_literals;

// The demo game with its second thread hitting the hurt code in a tight loop.
class Win32TargetThreadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(game.start(error, L"--frozen --hammer")) << error;
        process = game.open();
        ASSERT_TRUE(process.valid());
        threads = std::make_unique<Win32TargetThreads>(process.get(), game.id(), false);
        ASSERT_TRUE(hammering()) << "the second thread runs";
    }
    // Whether the second thread's count moves within a moment.
    [[nodiscard]] bool hammering() const {
        const uint32_t before = game.dwordAt(kHammerCalls);
        for (int i = 0; i < 50; ++i) {
            std::this_thread::sleep_for(10ms);
            if (game.dwordAt(kHammerCalls) != before) {
                return true;
            }
        }
        return false;
    }

    DemoGameProcess game;
    ProcessHandle process;
    std::unique_ptr<Win32TargetThreads> threads;
};

} // namespace

// Held, every thread stands still and says where; released, all run on. A
// second hold is as good as the first, and the object lets go when it goes.
TEST_F(Win32TargetThreadsTest, HoldsEveryThreadTellsWhereEachStandsAndLetsThemGo) {
    const uint64_t hurt = static_cast<uint64_t>(game.dwordAt(kHurtCodeAddress)) |
                          static_cast<uint64_t>(game.dwordAt(kHurtCodeAddress + 4)) << 32;
    for (int round = 0; round < 2; ++round) {
        std::vector<uint64_t> standing;
        ASSERT_TRUE(threads->hold(standing)) << "round " << round;
        EXPECT_GE(standing.size(), 2u) << "the window's thread and the second one";
        EXPECT_TRUE(std::ranges::all_of(standing, [](uint64_t at) { return at != 0; }));
        EXPECT_FALSE(hammering()) << "round " << round << ": the second thread still runs while held";
        threads->release();
        EXPECT_TRUE(hammering()) << "round " << round;
    }
    // Many holds: where the second thread stands shows it is caught in the hurt code's neighbourhood at times.
    int nearHurt = 0;
    for (int i = 0; i < 200; ++i) {
        std::vector<uint64_t> standing;
        ASSERT_TRUE(threads->hold(standing));
        nearHurt += std::ranges::count_if(standing, [&](uint64_t at) { return at >= hurt && at < hurt + 16; }) > 0 ? 1 : 0;
        threads->release();
    }
    EXPECT_GT(nearHurt, 0) << "instruction pointers are the threads' own";

    std::vector<uint64_t> standing;
    ASSERT_TRUE(threads->hold(standing));
    threads.reset(); // gone while holding
    EXPECT_TRUE(hammering()) << "nothing is left suspended";
}

TEST_F(Win32TargetThreadsTest, AGameThatHasEndedHoldsNothingAndLeavesNothingBehind) {
    std::vector<uint64_t> standing;
    ASSERT_TRUE(threads->hold(standing));
    ASSERT_TRUE(TerminateProcess(process.get(), 0));
    WaitForSingleObject(process.get(), 10000);
    threads->release(); // its threads are gone: nothing to resume, nothing fails
    EXPECT_TRUE(threads->hold(standing)) << "a game with no threads runs no code";
    EXPECT_TRUE(standing.empty());
    threads->release();
}

// A walk the system refuses is not a walk that found no thread: a handle that
// may not list the game's threads holds nothing and says so, so that nothing
// is written into code that a thread may be running.
TEST_F(Win32TargetThreadsTest, AHandleThatMayNotWalkTheThreadsHoldsNothingAndSaysSo) {
    const ProcessHandle readOnly(OpenProcess(PROCESS_VM_READ, FALSE, game.id()));
    ASSERT_TRUE(readOnly.valid());
    Win32TargetThreads limited(readOnly.get(), game.id(), false);
    std::vector<uint64_t> standing;
    EXPECT_FALSE(limited.hold(standing));
    EXPECT_TRUE(standing.empty());
    EXPECT_TRUE(hammering()) << "nothing is left suspended";
}
