#include "fakes/EventLog.h"
#include "fakes/FakeProcessSystem.h"
#include "fakes/FakeSystemQuery.h"
#include "model/Trainer.h"
#include "process/ProcessFinder.h"
#include "process/TrainerTarget.h"

#include <gtest/gtest.h>

#include <optional>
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
        EXPECT_EQ((model.target() != nullptr), c.found) << c.path;
        EXPECT_EQ(finder.takeTarget() != nullptr, c.found) << c.path;
    }
}

TEST_F(ProcessFinderTest, AnOpenedMatchIsHandedToTheTrainerWithAllAccess) {
    system.start({.id = 7, .path = "C:\\Games\\game.exe"});
    ProcessFinder finder(system, version, trainer);
    finder.loadLibraries();
    ASSERT_TRUE(finder.enumerateProcesses());
    EXPECT_EQ(processIdOf(trainer), 7u);
    EXPECT_EQ(trainer.target()->identity().path, "C:\\Games\\game.exe");
    EXPECT_EQ(trainer.target()->identity().name, "game.exe");
    const auto target = finder.takeTarget();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(trainer.target()->memoryHandle(), target);
    const auto calls = system.takeCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "OpenProcess 0x1F0FFF 7"), calls.end());
}

TEST_F(ProcessFinderTest, ARefusedMatchRecordsNothingIsRememberedWithItsReasonAndIsTriedAgainNextWalk) {
    system.start({.id = 7, .path = "C:\\Games\\game.exe", .refusesTarget = true, .refusal = {5, "Access is denied."}});
    ProcessFinder finder(system, version, trainer);
    finder.loadLibraries();
    ASSERT_TRUE(finder.enumerateProcesses());
    const std::optional<MissedTarget> missed = finder.takeMissed();
    ASSERT_TRUE(missed.has_value());
    EXPECT_EQ(missed->reason, MissedTarget::Reason::Refused);
    EXPECT_EQ(missed->refusal.code, 5u);
    EXPECT_EQ(missed->refusal.text, "Access is denied.");

    ASSERT_TRUE(finder.enumerateProcesses());
    EXPECT_TRUE(finder.takeMissed().has_value()); // seen again by the second walk
    EXPECT_EQ(trainer.target(), nullptr);
    EXPECT_EQ(processIdOf(trainer), 0u);
    EXPECT_EQ(finder.takeTarget(), nullptr);
    const auto calls = system.takeCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "OpenProcess 0x1F0FFF 7"), 2);

    system.exit(7);
    ASSERT_TRUE(finder.enumerateProcesses());
    EXPECT_FALSE(finder.takeMissed().has_value()); // a walk that no longer sees it
}

TEST_F(ProcessFinderTest, ATargetWithWiderPointersThanTheTrainerIsNotTakenAndItsHandleCloses) {
    struct Case {
        unsigned trainerBytes;
        unsigned targetBytes;
        bool taken;
    };
    const Case cases[] = {
        {4, 4, true},
        {4, 8, false}, // a 64-bit game under the 32-bit trainer
        {8, 4, true},  // the 64-bit trainer serves both
        {8, 8, true},
    };
    for (const Case& c : cases) {
        EventLog log;
        FakeProcessSystem machine(log);
        machine.start({.id = 7, .path = "C:\\Games\\game.exe", .pointerBytes = c.targetBytes});
        Trainer model;
        model.info.targetProgram = "game.exe";
        ProcessFinder finder(machine, version, model, c.trainerBytes);
        finder.loadLibraries();
        ASSERT_TRUE(finder.enumerateProcesses());
        const std::string name = std::to_string(c.trainerBytes) + " " + std::to_string(c.targetBytes);
        EXPECT_EQ((model.target() != nullptr), c.taken) << name;
        EXPECT_EQ(finder.takeTarget() != nullptr, c.taken) << name;
        const std::optional<MissedTarget> missed = finder.takeMissed();
        ASSERT_EQ(missed.has_value(), !c.taken) << name;
        if (!c.taken) {
            EXPECT_EQ(missed->reason, MissedTarget::Reason::TooWide);
            EXPECT_EQ(missed->pointerBytes, 8u);
            EXPECT_EQ(processIdOf(model), 0u);
            // Opened to learn its width, and closed again at once.
            EXPECT_EQ(log.events(), (std::vector<std::string>{"walk", "open 7", "close 7"}));
        }
    }
}

TEST_F(ProcessFinderTest, TheTrainersOwnPointerSizeIsTheDefault) {
    system.start({.id = 7, .path = "C:\\Games\\game.exe", .pointerBytes = 8});
    ProcessFinder finder(system, version, trainer);
    finder.loadLibraries();
    ASSERT_TRUE(finder.enumerateProcesses());
    EXPECT_EQ((trainer.target() != nullptr), sizeof(void*) == 8);
}

TEST_F(ProcessFinderTest, OfTwoInstancesTheLaterWinsAndTheEarlierHandleIsClosed) {
    system.start({.id = 7, .path = "C:\\One\\game.exe"});
    system.start({.id = 8, .path = "C:\\Windows\\explorer.exe"});
    system.start({.id = 9, .path = "C:\\Two\\game.exe"});
    ProcessFinder finder(system, version, trainer);
    finder.loadLibraries();
    ASSERT_TRUE(finder.enumerateProcesses());
    EXPECT_EQ(events.events(), (std::vector<std::string>{"walk", "open 7", "open 9", "close 7"}));
    EXPECT_EQ(processIdOf(trainer), 9u);
    EXPECT_EQ(trainer.target()->identity().path, "C:\\Two\\game.exe");
    EXPECT_EQ(trainer.target()->memoryHandle(), finder.takeTarget());
}
