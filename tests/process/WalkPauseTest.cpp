#include "process/WalkPause.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;

TEST(StoppableSleep, RunsOutWithoutAStop) {
    StoppableSleep sleep;
    std::stop_source source;
    EXPECT_TRUE(sleep.pause(1ms, source.get_token()));
}

TEST(StoppableSleep, AStopRequestedBeforeEndsItAtOnce) {
    StoppableSleep sleep;
    std::stop_source source;
    source.request_stop();
    EXPECT_FALSE(sleep.pause(10s, source.get_token()));
}

// Named for the thread sanitizer run, which takes the tests that start threads.
TEST(StoppableSleepThreaded, AStopDuringThePauseEndsIt) {
    StoppableSleep sleep;
    std::stop_source source;
    std::jthread stopper([&] {
        std::this_thread::sleep_for(10ms);
        source.request_stop();
    });
    EXPECT_FALSE(sleep.pause(10s, source.get_token()));
}
