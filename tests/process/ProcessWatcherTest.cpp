#include "fakes/EventLog.h"
#include "fakes/FakeProcessSystem.h"
#include "fakes/FakeSystemQuery.h"
#include "fakes/FakeWatcherWindow.h"
#include "model/CodePage.h"
#include "model/Trainer.h"
#include "process/ProcessWatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Events = std::vector<std::string>;

// "Трейнер" in Windows-1251, as the archive stores it.
constexpr const char* kTitleAnsi = "\xD2\xF0\xE5\xE9\xED\xE5\xF0";
const std::string kFound = "title Трейнер - OK; Sys = Microsoft Windows XP Professional Service Pack 3 (Build 2600)";
const std::string kSearching = "title Трейнер - Searching...";

class ProcessWatcherTest : public ::testing::Test {
protected:
    ProcessWatcherTest() {
        version.extended = VersionRecord{5, 1, 2600, 2, "Service Pack 3", 0x100, 1};
        version.basic = version.extended;
        trainer.info.trainerTitle = kTitleAnsi;
        trainer.info.targetProgram = "game.exe";
        trainer.codePage = codePage.get();
    }
    void run() { watcher.run(stop.get_token()); }
    void startGame(uint32_t id) { system.start({.id = id, .path = "C:\\Games\\game.exe"}); }

    EventLog events;
    FakeProcessSystem system{events};
    FakeSystemQuery version;
    std::unique_ptr<CodePage> codePage = codePageFor(1251);
    FakeWindowTitle title{events};
    FakeWatcherBoxes boxes{events};
    FakeWalkPause pause{events};
    Trainer trainer; // after the fakes: it may hold the last target, which logs into `events`
    std::stop_source stop;
    ProcessWatcher watcher{{trainer, system, version, title, boxes, &boxes, pause}};
};

} // namespace

TEST_F(ProcessWatcherTest, FollowsTheTargetThroughItsExitAndFindsItAgainAfterTheBox) {
    startGame(7);
    pause.onPause = [&](int n) {
        if (n == 1) {
            system.exit(7); // the game ends while the watcher pauses after finding it
        } else {
            stop.request_stop();
        }
    };
    boxes.onShow = [&] {
        // The handle is gone before the box opens; the title still says found.
        EXPECT_EQ(trainer.processHandle(), nullptr);
        EXPECT_EQ(watcher.state(), WatcherState::Closed);
        startGame(8); // restarted while the box is open
    };
    run();

    EXPECT_EQ(events.events(), (Events{
                                   "walk", "open 7", kFound, "pause 500", //
                                   "wait 7", "close 7", "box Error!",      //
                                   kSearching,                            //
                                   "walk", "open 8", kFound, "pause 500", //
                               }));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Process was closed! Searching...\nПроцесс закрыт! Идет поиск...");
    EXPECT_EQ(boxes.boxes()[0].caption, "Error!");
    EXPECT_EQ(boxes.boxes()[0].icon, MessageIcon::Error);
    EXPECT_EQ(trainer.processId(), 8u);
    EXPECT_NE(trainer.processHandle(), nullptr);
    EXPECT_EQ(trainer.isNtFamily.load(), 1);
}

TEST_F(ProcessWatcherTest, KeepsSearchingQuietlyWhileNoTargetCanBeOpened) {
    struct Case {
        const char* name;
        std::function<void(FakeProcessSystem&)> setUp;
        bool walks; // whether the process list can be had at all
    };
    const Case cases[] = {
        {"not running", [](auto&) {}, true},
        {"differs in case", [](auto& s) { s.start({.id = 7, .path = "C:\\Games\\GAME.EXE"}); }, true},
        {"refuses all access", [](auto& s) { s.start({.id = 7, .path = "C:\\game.exe", .refusesTarget = true}); },
         true},
        {"no PSAPI.DLL",
         [](auto& s) {
             s.missingLibraries = {"PSAPI.DLL"};
             s.start({.id = 7, .path = "C:\\game.exe"});
         },
         false},
    };
    for (const Case& c : cases) {
        EventLog log;
        FakeProcessSystem machine(log);
        c.setUp(machine);
        FakeWindowTitle titles(log);
        FakeWatcherBoxes noBoxes(log);
        FakeWalkPause pauses(log);
        std::stop_source stopper;
        pauses.onPause = [&](int n) {
            if (n == 3) {
                stopper.request_stop();
            }
        };
        Trainer model;
        model.info.targetProgram = "game.exe";
        ProcessWatcher(WatcherServices{model, machine, version, titles, noBoxes, &noBoxes, pauses})
            .run(stopper.get_token());
        const Events expected = c.walks ? Events{"walk", "pause 500", "walk", "pause 500", "walk", "pause 500"}
                                        : Events{"pause 500", "pause 500", "pause 500"};
        EXPECT_EQ(log.events(), expected) << c.name;
        EXPECT_EQ(model.processHandle(), nullptr) << c.name;
    }
}
