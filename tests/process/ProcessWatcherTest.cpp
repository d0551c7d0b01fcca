#include "fakes/EventLog.h"
#include "fakes/FakeProcessSystem.h"
#include "fakes/FakeSystemQuery.h"
#include "fakes/FakeWatcherWindow.h"
#include "model/CodePage.h"
#include "model/Trainer.h"
#include "process/ProcessWalkSearches.h"
#include "process/ProcessWatcher.h"
#include "process/TrainerTarget.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Events = std::vector<std::string>;

// "Трейнер" in Windows-1251, as the archive stores it.
constexpr const char* kTitleAnsi = "\xD2\xF0\xE5\xE9\xED\xE5\xF0";
// The part after "Sys = " follows from the version record in the fixture: 5.1, build 2600, product
// type 1 and no Home bit give XP Professional. The title is expected in UTF-8 although the trainer
// holds it in Windows-1251, so a match also proves the conversion.
const std::string kFound = "title Трейнер - OK; Sys = Microsoft Windows XP Professional Service Pack 3 (Build 2600)";
const std::string kSearching = "title Трейнер - Searching...";
const std::string kAccessDenied =
    "title Трейнер - game.exe found, but it cannot be opened: Access is denied. Run the trainer as administrator.";

class ProcessWatcherTest : public ::testing::Test {
protected:
    // The body runs after the watcher member has been built, so the title, program name and code
    // page set here reach it only because it reads the trainer during run(). The trainer borrows
    // the code page as a raw pointer; the fixture keeps ownership.
    ProcessWatcherTest() {
        version.extended = VersionRecord{5, 1, 2600, 2, "Service Pack 3", 0x100, 1};
        version.basic = version.extended;
        trainer.info.trainerTitle = kTitleAnsi;
        trainer.info.targetProgram = "game.exe";
        trainer.codePage = codePage.get();
    }
    // Blocks the test until the token is stopped, so a test without a stopping hook would hang
    // here.
    void run() { watcher.run(stop.get_token()); }
    void startGame(uint32_t id) { system.start({.id = id, .path = "C:\\Games\\game.exe"}); }
    // Both refusals are set, and no reason is given, so the fake's default applies; the tests
    // expect it to read as access denied.
    void startElevatedGame(uint32_t id) {
        system.start({.id = id, .path = "C:\\Games\\game.exe", .refusesRead = true, .refusesTarget = true});
    }
    // Ends the run in the pause after walk `walks`, after `between` ran in each earlier pause.
    void stopAfter(int walks, std::function<void(int)> between = {}) {
        // The hook outlives this call, so it owns `between` by move and must not refer to the
        // parameter.
        pause.onPause = [this, walks, between = std::move(between)](int n) {
            // The stop is tested first, so `between` never sees the last pause: with walks = 3 it
            // gets 1 and 2.
            if (n == walks) {
                stop.request_stop();
            } else if (between) {
                between(n);
            }
        };
    }

    EventLog events;
    FakeProcessSystem system{events};
    FakeSystemQuery version;
    std::unique_ptr<CodePage> codePage = codePageFor(1251);
    FakeWindowTitle title{events};
    FakeWatcherBoxes boxes{events};
    FakeWalkPause pause{events};
    Trainer trainer; // after the fakes: it may hold the last target, which logs into `events`
    std::stop_source stop;
    ProcessWalkSearches searches{system, version, trainer};
    ProcessWatcher watcher{{trainer, searches, title, boxes, &boxes, pause}};
};

} // namespace

TEST_F(ProcessWatcherTest, FollowsTheTargetThroughItsExitAndFindsItAgainAfterTheBox) {
    startGame(7);
    pause.onPause = [&](int n) {
        if (n == 1) {
            // The exit happens before the watcher starts to wait, so the wait on 7 ends at once
            // and the test needs no second thread.
            system.exit(7); // the game ends while the watcher pauses after finding it
        } else {
            // By the second pause game 8 has been found but not yet waited for, which is why the
            // log ends without "wait 8".
            stop.request_stop();
        }
    };
    boxes.onShow = [&] {
        // The handle is gone before the box opens; the title still says found.
        EXPECT_EQ(trainer.target(), nullptr);
        EXPECT_EQ(watcher.state(), WatcherState::Closed);
        startGame(8); // restarted while the box is open
    };
    run();

    // The handle is closed before the box, the searching title comes after it, and the next walk
    // follows without a pause in between.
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
    // Stopping the run does not detach the trainer: the second game is still its target
    // afterwards.
    EXPECT_EQ(processIdOf(trainer), 8u);
    EXPECT_NE(trainer.target(), nullptr);
    // The family flag is set in the course of the run; platform id 2 in the version record means
    // NT.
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
        ProcessWalkSearches walk(machine, version, model);
        ProcessWatcher(WatcherServices{model, walk, titles, noBoxes, &noBoxes, pauses}).run(stopper.get_token());
        const Events expected = c.walks ? Events{"walk", "pause 500", "walk", "pause 500", "walk", "pause 500"}
                                        : Events{"pause 500", "pause 500", "pause 500"};
        EXPECT_EQ(log.events(), expected) << c.name;
        EXPECT_EQ(model.target(), nullptr) << c.name;
    }
}

TEST_F(ProcessWatcherTest, ARefusedTargetIsNamedInTheTitleWithTheSystemsReasonOnce) {
    struct Case {
        uint32_t code;
        const char* text; // the system's, in UTF-8
        const char* title;
    };
    const Case cases[] = {
        {5, "Access is denied.", kAccessDenied.c_str()},
        // The system's text is UTF-8 already: it does not go through the trainer's code page.
        {5, "Отказано в доступе.",
         "title Трейнер - game.exe found, but it cannot be opened: Отказано в доступе. Run the trainer as administrator."},
        {1314, "A required privilege is not held by the client.",
         "title Трейнер - game.exe found, but it cannot be opened: A required privilege is not held by the client."},
        {31, "", "title Трейнер - game.exe found, but it cannot be opened: system error 31"},
    };
    for (const Case& c : cases) {
        EventLog log;
        FakeProcessSystem machine(log);
        machine.start({.id = 7, .path = "C:\\Games\\game.exe", .refusesTarget = true, .refusal = {c.code, c.text}});
        FakeWindowTitle titles(log);
        FakeWalkPause pauses(log);
        std::stop_source stopper;
        pauses.onPause = [&](int n) {
            if (n == 3) {
                stopper.request_stop();
            }
        };
        ProcessWalkSearches walk(machine, version, trainer);
        ProcessWatcher(WatcherServices{trainer, walk, titles, boxes, &boxes, pauses}).run(stopper.get_token());
        // Searching on every 500 ms, but the title is set once, not per walk.
        EXPECT_EQ(log.events(), (Events{"walk", c.title, "pause 500", "walk", "pause 500", "walk", "pause 500"}))
            << c.code;
        EXPECT_EQ(trainer.target(), nullptr);
    }
}

TEST_F(ProcessWatcherTest, ARefusedTargetThatCanBeOpenedLaterIsFound) {
    startElevatedGame(7);
    stopAfter(3, [&](int n) {
        if (n == 1) {
            // Replaced during the first pause, so the second walk sees only the game that can be
            // opened.
            system.exit(7);
            startGame(8); // the user restarted it without elevation
        } else {
            // The second pause follows the find, so this exit is what the coming wait on 8
            // notices.
            system.exit(8);
        }
    });
    run();
    // The title goes straight from refused to found, with no searching title between them. The
    // last walk finds nothing and logs no title, because the searching one was already set after
    // the box.
    EXPECT_EQ(events.events(), (Events{"walk", kAccessDenied, "pause 500", //
                                       "walk", "open 8", kFound, "pause 500", //
                                       "wait 8", "close 8", "box Error!", kSearching, //
                                       "walk", "pause 500"}));
}

TEST_F(ProcessWatcherTest, ARefusedTargetThatGoesAwayBringsTheSearchingTitleBack) {
    startElevatedGame(7);
    stopAfter(4, [&](int n) {
        if (n == 1) {
            system.exit(7);
        }
    });
    run();
    // Only the second walk changes the title. The third and fourth find the same nothing and leave
    // it alone.
    EXPECT_EQ(events.events(), (Events{"walk", kAccessDenied, "pause 500", //
                                       "walk", kSearching, "pause 500",    //
                                       "walk", "pause 500",                //
                                       "walk", "pause 500"}));
}

TEST_F(ProcessWatcherTest, AGameWithWiderPointersIsNamedInTheTitleAndNotFollowed) {
    struct Case {
        unsigned trainerBytes;
        unsigned gameBytes;
        Events events;
    };
    const std::string tooWide = "title Трейнер - game.exe is a 64-bit game: use the 64-bit trainer";
    const Case cases[] = {
        {4, 8, {"walk", "open 7", "close 7", tooWide, "pause 500", "walk", "open 7", "close 7", "pause 500"}},
        {4, 4, {"walk", "open 7", kFound, "pause 500"}},
        {8, 8, {"walk", "open 7", kFound, "pause 500"}},
    };
    for (const Case& c : cases) {
        EventLog log;
        FakeProcessSystem machine(log);
        machine.start({.id = 7, .path = "C:\\Games\\game.exe", .pointerBytes = c.gameBytes});
        FakeWindowTitle titles(log);
        FakeWalkPause pauses(log);
        std::stop_source stopper;
        pauses.onPause = [&](int n) {
            if (n == 2 || c.events.size() == 4) {
                stopper.request_stop(); // after two walks, or in the pause after the find
            }
        };
        Trainer model;
        model.info.trainerTitle = kTitleAnsi;
        model.info.targetProgram = "game.exe";
        model.codePage = codePage.get();
        ProcessWalkSearches walk(machine, version, model, c.trainerBytes);
        ProcessWatcher(WatcherServices{model, walk, titles, boxes, &boxes, pauses}).run(stopper.get_token());
        EXPECT_EQ(log.events(), c.events) << c.trainerBytes << " " << c.gameBytes;
        EXPECT_EQ((model.target() != nullptr), c.events.size() == 4) << c.trainerBytes << " " << c.gameBytes;
        model.clearTarget();
    }
}
