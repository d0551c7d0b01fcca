// The /proc walk against native children of ours that look like Wine games:
// the Windows path as their first argument, a program's headers mapped from
// a file of its name at offset 0.
#include "process/linux/LinuxProcessSearch.h"

#include "model/Trainer.h"
#include "process/TargetProcess.h"
#include "process/TargetSession.h"
#include "process/linux/Fixtures.h"
#include "process/linux/NativeChild.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class LinuxProcessSearchTest : public ::testing::Test {
protected:
    LinuxProcessSearchTest() {
        char pattern[] = "/tmp/linux-search.XXXXXX";
        folder = ::mkdtemp(pattern);
    }
    ~LinuxProcessSearchTest() override {
        trainer.clearTarget();
        fs::remove_all(folder);
    }
    // A file of `name` whose first page is the recorded header `header`.
    std::string file(const std::string& name, const std::string& header) {
        std::string bytes = linuxFixture(header);
        bytes.resize(4096);
        const fs::path path = folder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    // One walk of a fresh search; the target it hands over, if any.
    std::shared_ptr<TargetProcess> walk() {
        LinuxProcessSearches searches(trainer, nullptr);
        const std::unique_ptr<TargetSearch> search = searches.start();
        search->walk();
        missed = search->takeMissed();
        return search->takeTarget();
    }

    // Names of this test process's own, so that a game another test runs meanwhile is never taken for ours.
    const std::string game = "game-" + std::to_string(::getpid()) + ".exe";
    const std::string longName = "demogame-with-a-long-name-" + std::to_string(::getpid()) + ".exe";
    fs::path folder;
    Trainer trainer;
    std::optional<MissedTarget> missed;
};

TEST_F(LinuxProcessSearchTest, AProcessThatRunsTheTargetsProgramIsFoundAndAttached) {
    trainer.info.targetProgram = game;
    const std::string exe = file(game, "demogame.exe.header");
    NativeChild child("C:\\Games\\" + game, exe);
    const auto found = walk();
    ASSERT_NE(found, nullptr);
    EXPECT_FALSE(missed);
    const auto session = trainer.target();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->identity().processId, static_cast<uint32_t>(child.pid()));
    EXPECT_EQ(session->identity().path, exe);
    EXPECT_EQ(session->identity().name, game);
    EXPECT_EQ(found->pointerBytes(), 8u);
    // Its modules: the program's image, as large as its headers say.
    const auto modules = found->modules();
    ASSERT_TRUE(modules);
    ASSERT_EQ(modules->size(), 1u);
    EXPECT_EQ((*modules)[0].size, 0x91000u);
}

TEST_F(LinuxProcessSearchTest, ANameLongerThanTheKernelKeepsIsFoundByItsCommandLine) {
    trainer.info.targetProgram = longName;
    NativeChild child("Z:\\games\\" + longName, file(longName, "demogame.exe.header"));
    ASSERT_NE(walk(), nullptr);
    EXPECT_EQ(trainer.target()->identity().processId, static_cast<uint32_t>(child.pid()));
}

TEST_F(LinuxProcessSearchTest, ProcessesOfTheNameThatRunNoSuchProgramAreNotTheGame) {
    trainer.info.targetProgram = game;
    NativeChild nothingMapped("C:\\Games\\" + game);
    NativeChild library("C:\\Games\\" + game, file(game, "demobank.dll.header"));
    NativeChild otherProgram("C:\\Games\\" + game, file("other.exe", "demogame.exe.header"));
    EXPECT_EQ(walk(), nullptr);
    EXPECT_FALSE(missed);
    EXPECT_EQ(trainer.target(), nullptr);
}

TEST_F(LinuxProcessSearchTest, TheSystemIsTheKernelsNameAndRelease) {
    LinuxProcessSearches searches(trainer, nullptr);
    EXPECT_TRUE(searches.describeSystem().starts_with("Linux ")) << searches.describeSystem();
}

} // namespace
