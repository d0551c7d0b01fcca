#include "fakes/EventLog.h"
#include "fakes/FakeProcessSystem.h"
#include "fakes/FakeSystemQuery.h"
#include "fakes/FakeWatcherWindow.h"
#include "model/ConfirmedAdress.h"
#include "model/Trainer.h"
#include "process/ProcessWalkSearches.h"
#include "process/WatcherThread.h"
#include "process/TrainerTarget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string kFound = "title Game - OK; Sys = Microsoft Windows 7 Professional Service Pack 1 (Build 7601)";
const std::string kSearching = "title Game - Searching...";

// A machine, a main window and a trainer for one watcher thread. Pauses and
// boxes last until the test ends them, so the test decides every step.
struct World {
    World() {
        version.extended = VersionRecord{6, 1, 7601, 2, "Service Pack 1", 0x100, 1};
        version.basic = version.extended;
        trainer.info.trainerTitle = "Game";
        trainer.info.targetProgram = "game.exe";
        pause.blocking = true;
        boxes.blocking = true;
    }
    std::unique_ptr<WatcherThread> startWatcher() {
        return std::make_unique<WatcherThread>(WatcherServices{trainer, searches, title, boxes, &boxes, pause});
    }
    void startGame(uint32_t id) { system.start({.id = id, .path = "Z:\\games\\game.exe"}); }

    EventLog events;
    FakeProcessSystem system{events};
    FakeSystemQuery version;
    FakeWindowTitle title{events};
    FakeWatcherBoxes boxes{events};
    FakeWalkPause pause{events};
    Trainer trainer;
    ProcessWalkSearches searches{system, version, trainer};
};

} // namespace

TEST(WatcherThreadedTest, FollowsARestartedTargetWhileAnotherThreadWritesIntoIt) {
    World world;
    world.startGame(7);
    // Stands for the hotkey thread: writes into whatever target is open, all the time.
    std::jthread writer([&](std::stop_token stop) {
        ConfirmedAdress record;
        record.address = 0x401000;
        while (!stop.stop_requested()) {
            static_cast<void>(world.trainer.writeMemory(record));
            std::this_thread::yield();
        }
    });
    auto watcher = world.startWatcher();

    ASSERT_TRUE(world.events.waitFor(kFound));
    world.pause.elapse();
    ASSERT_TRUE(world.events.waitFor("wait 7"));
    EXPECT_EQ(watcher->state(), WatcherState::Attached);

    world.system.exit(7);
    ASSERT_TRUE(world.events.waitFor("box Error!"));
    EXPECT_EQ(watcher->state(), WatcherState::Closed);
    EXPECT_EQ(world.trainer.target(), nullptr);
    EXPECT_EQ(world.events.count(kSearching), 0u); // the title changes only after the box

    world.startGame(8);
    world.boxes.closeByUser();
    ASSERT_TRUE(world.events.waitFor(kFound, 2));
    EXPECT_EQ(world.events.count(kSearching), 1u);
    EXPECT_EQ(processIdOf(world.trainer), 8u);

    watcher.reset(); // stops in the pause after the walk that found game 8
    writer.request_stop();
}

TEST(WatcherThreadedTest, AStopEndsTheThreadPromptlyFromEveryState) {
    for (const WatcherState state : {WatcherState::Searching, WatcherState::Attached, WatcherState::Closed}) {
        World world;
        if (state != WatcherState::Searching) {
            world.startGame(7);
        }
        auto watcher = world.startWatcher();
        if (state == WatcherState::Searching) {
            ASSERT_TRUE(world.events.waitFor("pause 500"));
        } else {
            ASSERT_TRUE(world.events.waitFor(kFound));
            world.pause.elapse();
            ASSERT_TRUE(world.events.waitFor("wait 7"));
        }
        if (state == WatcherState::Closed) {
            world.system.exit(7);
            ASSERT_TRUE(world.events.waitFor("box Error!"));
        }
        ASSERT_EQ(watcher->state(), state);
        const size_t before = world.events.events().size();

        watcher.reset(); // returns only once the thread has ended

        const std::vector<std::string> all = world.events.events();
        const std::vector<std::string> after(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        // Nothing more happens after a stop; an open box is closed for the user.
        EXPECT_EQ(after, state == WatcherState::Closed ? std::vector<std::string>{"closed by stop"}
                                                       : std::vector<std::string>{})
            << static_cast<int>(state);
    }
}
