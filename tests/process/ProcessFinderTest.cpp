#include "fakes/EventLog.h"
#include "fakes/FakeProcessSystem.h"
#include "fakes/FakeSystemQuery.h"
#include "model/Trainer.h"
#include "process/ProcessFinder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ProcessFinderTest : public ::testing::Test {
protected:
    ProcessFinderTest() {
        version.basic = VersionRecord{.platformId = 2};
        trainer.info.targetProgram = "game.exe";
    }

    EventLog events;
    FakeProcessSystem system{events};
    FakeSystemQuery version;
    Trainer trainer;
};

} // namespace

TEST_F(ProcessFinderTest, MatchesTheFileNameExactly) {
    struct Case {
        const char* path;
        bool found;
    };
    const Case cases[] = {
        {"C:\\Games\\game.exe", true},
        {"game.exe", true}, // no backslash: the whole path is the name
        {"C:\\Games\\GAME.EXE", false},
        {"C:\\Games\\Game.exe", false},
        {"C:\\Games\\game.exe.bak", false},
        {"C:\\Games\\my game.exe", false},
        {"C:\\game.exe\\run.exe", false},
        {"C:\\Games\\", false},
    };
    for (const Case& c : cases) {
        EventLog log;
        FakeProcessSystem machine(log);
        machine.start({.id = 7, .path = c.path});
        Trainer model;
        model.info.targetProgram = "game.exe";
        ProcessFinder finder(machine, version, model);
        finder.loadLibraries();
        ASSERT_TRUE(finder.enumerateProcesses());
        EXPECT_EQ(model.processHandle() != nullptr, c.found) << c.path;
        EXPECT_EQ(finder.takeTarget() != nullptr, c.found) << c.path;
    }
}

TEST_F(ProcessFinderTest, AnOpenedMatchIsHandedToTheTrainerWithAllAccess) {
    system.start({.id = 7, .path = "C:\\Games\\game.exe"});
    ProcessFinder finder(system, version, trainer);
    finder.loadLibraries();
    ASSERT_TRUE(finder.enumerateProcesses());
    EXPECT_EQ(trainer.processId(), 7u);
    EXPECT_EQ(trainer.processPath(), "C:\\Games\\game.exe");
    EXPECT_EQ(trainer.processName(), "game.exe");
    const auto target = finder.takeTarget();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(trainer.processHandle(), target);
    const auto calls = system.takeCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "OpenProcess 0x1F0FFF 7"), calls.end());
}

TEST_F(ProcessFinderTest, ARefusedMatchRecordsNothingAndIsTriedAgainNextWalk) {
    system.start({.id = 7, .path = "C:\\Games\\game.exe", .refusesTarget = true});
    ProcessFinder finder(system, version, trainer);
    finder.loadLibraries();
    ASSERT_TRUE(finder.enumerateProcesses());
    ASSERT_TRUE(finder.enumerateProcesses());
    EXPECT_EQ(trainer.processHandle(), nullptr);
    EXPECT_EQ(trainer.processId(), 0u);
    EXPECT_EQ(finder.takeTarget(), nullptr);
    const auto calls = system.takeCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "OpenProcess 0x1F0FFF 7"), 2);
}

TEST_F(ProcessFinderTest, OfTwoInstancesTheLaterWinsAndTheEarlierHandleIsClosed) {
    system.start({.id = 7, .path = "C:\\One\\game.exe"});
    system.start({.id = 8, .path = "C:\\Windows\\explorer.exe"});
    system.start({.id = 9, .path = "C:\\Two\\game.exe"});
    ProcessFinder finder(system, version, trainer);
    finder.loadLibraries();
    ASSERT_TRUE(finder.enumerateProcesses());
    EXPECT_EQ(events.events(), (std::vector<std::string>{"walk", "open 7", "open 9", "close 7"}));
    EXPECT_EQ(trainer.processId(), 9u);
    EXPECT_EQ(trainer.processPath(), "C:\\Two\\game.exe");
    EXPECT_EQ(trainer.processHandle(), finder.takeTarget());
}
