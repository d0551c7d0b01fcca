#include "process/linux/ProcNames.h"
#include "process/linux/ProcStatus.h"

#include "process/linux/Fixtures.h"

#include <gtest/gtest.h>

namespace {

TEST(ProcNamesTest, RecordedNamesOfWineGames) {
    EXPECT_EQ(commName(linuxFixture("demogame.comm")), "demogame.exe");
    // The kernel keeps 15 bytes: the program's name is cut.
    EXPECT_EQ(commName(linuxFixture("long-name.comm")), "demogame-with-a");
    EXPECT_EQ(windowsFileName(firstArgument(linuxFixture("long-name.cmdline"))), "demogame-with-a-long-name.exe");
    EXPECT_EQ(firstArgument(linuxFixture("demogame.cmdline")), "demogame.exe");
    EXPECT_EQ(windowsFileName(firstArgument(linuxFixture("services.cmdline"))), "services.exe");
}

TEST(ProcNamesTest, FileNamesOfPaths) {
    struct Case {
        std::string_view path;
        std::string_view name;
    };
    const Case cases[] = {
        {"C:\\Games\\Demo\\Game.exe", "Game.exe"},
        {"Z:\\home\\player\\Game.exe", "Game.exe"},
        {"/home/player/Game.exe", "Game.exe"},
        {"C:/Games\\Demo/Game.exe", "Game.exe"},
        {"Game.exe", "Game.exe"},
        {"C:\\Games\\", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(windowsFileName(c.path), c.name) << c.path;
    }
}

TEST(ProcNamesTest, FirstArgumentStopsAtTheFirstNul) {
    using namespace std::string_view_literals;
    EXPECT_EQ(firstArgument("a.exe\0b.exe\0"sv), "a.exe");
    EXPECT_EQ(firstArgument("\0game.exe\0"sv), "");
    EXPECT_EQ(firstArgument("no terminator"sv), "no terminator");
    EXPECT_EQ(firstArgument(""sv), "");
}

TEST(ProcStatusTest, RecordedStatusOfAGameAndOfATracedProcess) {
    const auto game = parseStatus(linuxFixture("demogame.status"));
    ASSERT_TRUE(game);
    EXPECT_EQ(game->tgid, 16907);
    EXPECT_EQ(game->tracerPid, 0);
    EXPECT_EQ(game->state, 'S');

    const auto traced = parseStatus(linuxFixture("traced.status"));
    ASSERT_TRUE(traced);
    EXPECT_EQ(traced->tracerPid, 16584);
    EXPECT_EQ(traced->state, 't');
}

TEST(ProcStatusTest, MissingOrDamagedFieldsGiveNothing) {
    EXPECT_FALSE(parseStatus(""));
    EXPECT_FALSE(parseStatus("Tgid:\t12\n"));                     // no TracerPid
    EXPECT_FALSE(parseStatus("Tgid:\t12\nTracerPid:\tx\n"));      // not a number
    EXPECT_FALSE(parseStatus("Tgid:\t12\nTracerPidX:\t0\n"));     // another key that starts the same
    const auto noState = parseStatus("Tgid:\t12\nTracerPid:\t0");
    ASSERT_TRUE(noState);
    EXPECT_EQ(noState->state, '?');
}

} // namespace
