// The walk, the watcher and the system description against the real system
// under Wine, with the demo game as the target.
#include "common/win32/SystemErrorText.h"
#include "demogame/DemoGameLayout.h"
#include "fakes/EventLog.h"
#include "fakes/FakeSystemQuery.h"
#include "fakes/FakeWatcherWindow.h"
#include "model/ConfirmedAdress.h"
#include "model/Trainer.h"
#include "process/ProcessFinder.h"
#include "process/ProcessWalkSearches.h"
#include "process/WatcherThread.h"
#include "process/win32/DemoGameProcess.h"
#include "process/win32/Win32ProcessSystem.h"
#include "process/win32/Win32SystemQuery.h"
#include "process/win32/Win32TargetProcess.h"
#include "process/TrainerTarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr const char* kGame = "demogame.exe";

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

std::unique_ptr<DemoGameProcess> startGame() {
    auto game = std::make_unique<DemoGameProcess>();
    std::string error;
    if (!game->start(error)) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    return game;
}

class RecordingEnumerator final : public ProcessEnumerator {
public:
    using ProcessEnumerator::ProcessEnumerator;
    bool onProcess(std::string_view path, uint32_t processId) override {
        reports.emplace_back(std::string(path), processId);
        return true;
    }
    std::vector<std::pair<std::string, uint32_t>> reports;
};

} // namespace

TEST(ProcessWalkGameTest, BothWalksReportTheRunningGame) {
    const auto game = startGame();
    ASSERT_NE(game, nullptr);
    Win32ProcessSystem system;
    Win32SystemQuery realVersion;
    FakeSystemQuery otherFamily; // makes the same system walk through Toolhelp
    otherFamily.basic = VersionRecord{.platformId = 1};

    for (SystemQuery* version : {static_cast<SystemQuery*>(&realVersion), static_cast<SystemQuery*>(&otherFamily)}) {
        RecordingEnumerator walk(system, *version);
        EXPECT_TRUE(walk.loadLibraries());
        EXPECT_TRUE(walk.enumerateProcesses());
        const auto it = std::find_if(walk.reports.begin(), walk.reports.end(),
                                     [&](const auto& report) { return report.second == game->id(); });
        ASSERT_NE(it, walk.reports.end()) << "NT family: " << walk.isNtFamily();
        // PSAPI gives the full path (Z:\...\demogame.exe); Toolhelp on this family the name.
        EXPECT_TRUE(endsWith(it->first, kGame)) << it->first;
        EXPECT_EQ(walk.isNtFamily(), it->first.find('\\') != std::string::npos) << it->first;
    }
}

TEST(ProcessWalkGameTest, TheFinderMatchesTheFileNameWithItsCase) {
    const auto game = startGame();
    ASSERT_NE(game, nullptr);
    Win32ProcessSystem system;
    Win32SystemQuery version;
    for (const auto& [name, found] : {std::pair{"demogame.exe", true}, std::pair{"DemoGame.exe", false},
                                      std::pair{"DEMOGAME.EXE", false}, std::pair{"demogame", false}}) {
        Trainer trainer;
        trainer.info.targetProgram = name;
        ProcessFinder finder(system, version, trainer);
        finder.loadLibraries();
        ASSERT_TRUE(finder.enumerateProcesses());
        EXPECT_EQ((trainer.target() != nullptr), found) << name;
        if (found) {
            EXPECT_EQ(processIdOf(trainer), game->id());
            EXPECT_EQ(trainer.target()->identity().name, kGame);
        }
    }
}

TEST(ProcessWalkGameTest, TheImageNameNamesTheGameThroughTheLimitedQueryRight) {
    const auto game = startGame();
    ASSERT_NE(game, nullptr);
    Win32ProcessSystem system;
    const EntryPoint query = system.entryPoint(system.moduleHandle("KERNEL32.DLL"), "QueryFullProcessImageNameA");
    ASSERT_NE(query, EntryPoint::None);
    const OsHandle process = system.openProcess(0x1000, game->id()); // PROCESS_QUERY_LIMITED_INFORMATION
    ASSERT_NE(process, OsHandle::None);

    std::array<char, ProcessEnumerator::kMaxPath> path{};
    const uint32_t length = system.processImageName(query, process, path);
    ASSERT_GT(length, 0u);
    const std::string name(path.data(), length);
    EXPECT_TRUE(endsWith(name, "\\demogame.exe")) << name;
    EXPECT_EQ(path[length], '\0');

    std::array<char, 8> tooShort{}; // the real call fails rather than cut the path
    EXPECT_EQ(system.processImageName(query, process, tooShort), 0u);
    system.closeHandle(process);
}

TEST(TargetRefusalWineTest, ARefusalCarriesTheSystemsCodeAndItsTextOnOneLine) {
    Win32ProcessSystem system;
    // Process ids are multiples of 4: no process has this one.
    const TargetOpening opening = system.openTarget(ProcessFinder::kAllAccess, 0xFFFFFFF3u);
    EXPECT_EQ(opening.process, nullptr);
    EXPECT_EQ(opening.refusal.code, static_cast<uint32_t>(ERROR_INVALID_PARAMETER));
    // In the language of the system (the tests may run under a Russian locale).
    EXPECT_EQ(opening.refusal.text, systemErrorText(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(opening.refusal.text.empty());
}

TEST(SystemDescriptionWineTest, NamesTheSystemAsWineReportsIt) {
    Win32SystemQuery system;
    Trainer trainer;
    const std::string text = trainer.describeSystem(system);
    // Wine presents itself as 7: 6.1, build 7601, "Service Pack 1", a workstation.
    EXPECT_EQ(text, "Microsoft Windows 7 Professional Service Pack 1 (Build 7601)");
    EXPECT_EQ(trainer.isNtFamily.load(), 1);
}

TEST(TargetWaitWineTest, TheWaitEndsOnAStopAndOnTheExit) {
    auto game = startGame();
    ASSERT_NE(game, nullptr);
    Win32ProcessSystem system;
    const auto target = system.openTarget(ProcessFinder::kAllAccess, game->id()).process;
    ASSERT_NE(target, nullptr);

    std::stop_source stop;
    TargetWait result = TargetWait::Exited;
    std::thread waiter([&] { result = target->waitForExit(stop.get_token()); });
    stop.request_stop();
    waiter.join();
    EXPECT_EQ(result, TargetWait::Stopped);

    game.reset(); // terminated and waited for
    EXPECT_EQ(target->waitForExit(std::stop_source().get_token()), TargetWait::Exited);
}

TEST(WatcherGameTest, FollowsTheGameThroughItsExitAndRestart) {
    EventLog events;
    Win32ProcessSystem system;
    Win32SystemQuery version;
    FakeWindowTitle title(events);
    FakeWatcherBoxes boxes(events); // a real modal box would wait for a user
    boxes.blocking = true;
    StoppableSleep pause;
    Trainer trainer;
    trainer.info.trainerTitle = "Demo";
    trainer.info.targetProgram = kGame;
    const std::string found = "title Demo - OK; Sys = Microsoft Windows 7 Professional Service Pack 1 (Build 7601)";

    auto game = startGame();
    ASSERT_NE(game, nullptr);
    ProcessWalkSearches searches(system, version, trainer);
    auto watcher = std::make_unique<WatcherThread>(WatcherServices{trainer, searches, title, boxes, &boxes, pause});
    ASSERT_TRUE(events.waitFor(found));
    EXPECT_EQ(processIdOf(trainer), game->id());
    EXPECT_TRUE(endsWith(trainer.target()->identity().path, "\\demogame.exe")) << trainer.target()->identity().path;
    EXPECT_EQ(trainer.isNtFamily.load(), 1);

    // The opened target serves the memory operations.
    ConfirmedAdress ready;
    ready.address = demogame::kReady;
    ConfirmedAdress read;
    EXPECT_NE(trainer.readMemory(ready, read), 0);
    uint32_t marker = 0;
    std::memcpy(&marker, read.value.data(), sizeof marker);
    EXPECT_EQ(marker, demogame::kReadyMagic);

    game.reset(); // the game ends
    ASSERT_TRUE(events.waitFor("box Error!"));
    EXPECT_EQ(trainer.target(), nullptr);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Process was closed! Searching...\nПроцесс закрыт! Идет поиск...");

    game = startGame(); // restarted while the box is up
    ASSERT_NE(game, nullptr);
    boxes.closeByUser();
    ASSERT_TRUE(events.waitFor("title Demo - Searching..."));
    ASSERT_TRUE(events.waitFor(found, 2));
    EXPECT_EQ(processIdOf(trainer), game->id());

    watcher.reset(); // stops in the pause or the wait, whichever it is in
}
