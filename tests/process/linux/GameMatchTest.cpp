#include "process/linux/GameMatch.h"

#include "fakes/FakeImageHeaders.h"
#include "process/linux/Fixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_view_literals;

TEST(GameMatchTest, NamesOfRecordedWineProcesses) {
    const std::string comm = linuxFixture("demogame.comm");
    const std::string cmdline = linuxFixture("demogame.cmdline");
    EXPECT_TRUE(namesMatch(comm, cmdline, "demogame.exe"));
    EXPECT_FALSE(namesMatch(comm, cmdline, "DemoGame.exe")); // exactly, as the Windows walk compares
    EXPECT_FALSE(namesMatch(comm, cmdline, "demogame"));

    // A name longer than 15 bytes: comm holds its first 15, the command line all of it.
    const std::string longComm = linuxFixture("long-name.comm");
    const std::string longCmdline = linuxFixture("long-name.cmdline");
    EXPECT_TRUE(namesMatch(longComm, longCmdline, "demogame-with-a-long-name.exe"));
    EXPECT_TRUE(namesMatch(longComm, ""sv, "demogame-with-a-long-name.exe"));
    EXPECT_TRUE(namesMatch("x"sv, longCmdline, "demogame-with-a-long-name.exe"));
    // Another program of the same first 15 bytes is a candidate by comm alone; its maps decide.
    EXPECT_TRUE(namesMatch(longComm, ""sv, "demogame-with-a-different-name.exe"));
    EXPECT_FALSE(namesMatch(longComm, longCmdline, "demogame-with-a"sv.substr(0, 14)));
}

TEST(GameMatchTest, WrappersThatCarryTheGameAsAnArgumentAreNotTheGame) {
    const auto proton = "/usr/bin/python3\0/steam/Proton 9.0/proton\0waitforexitandrun\0"
                        "Z:\\games\\demo\\demogame.exe\0"sv;
    EXPECT_FALSE(namesMatch("python3"sv, proton, "demogame.exe"));
    const auto start = "C:\\windows\\system32\\start.exe\0/exec\0demogame.exe\0"sv;
    EXPECT_FALSE(namesMatch("start.exe"sv, start, "demogame.exe"));
    // The game itself, started by its Windows path.
    EXPECT_TRUE(namesMatch("demogame.exe"sv, "Z:\\games\\demo\\demogame.exe\0--fight\0"sv, "demogame.exe"));
    EXPECT_TRUE(namesMatch("wine64-preload"sv, "C:\\Games\\demogame.exe\0"sv, "demogame.exe"));
}

TEST(GameMatchTest, AnEmptyTargetMatchesNothing) {
    EXPECT_FALSE(namesMatch(""sv, ""sv, ""));
    EXPECT_FALSE(namesMatch("\n"sv, "\0"sv, ""));
}

TEST(GameMatchTest, TheGameIsConfirmedByItsProgramsImage) {
    const auto maps = parseMaps(linuxFixture("long-name.maps"));
    FakeImageHeaders headers;
    headers.byPath["/games/demo/demogame-with-a-long-name.exe"] = PeImage{PeImage::kMachineAmd64, 0x91000, false};
    headers.byPath["/games/demo/demobank.dll"] = PeImage{PeImage::kMachineAmd64, 0x20000, true};

    const auto game = gameImageOf(maps, "demogame-with-a-long-name.exe", headers);
    ASSERT_TRUE(game);
    EXPECT_EQ(game->base, 0x140000000u);
    EXPECT_EQ(game->path, "/games/demo/demogame-with-a-long-name.exe");
    EXPECT_EQ(game->image.pointerBytes(), 8u);
    // Folded as Windows folds file names: Wine found the file whatever case started it.
    EXPECT_TRUE(gameImageOf(maps, "DemoGame-With-A-Long-Name.EXE", headers));
    // The same first 15 bytes are not the same program.
    EXPECT_FALSE(gameImageOf(maps, "demogame-with-a-different-name.exe", headers));
    // A library of that name is not a program.
    EXPECT_FALSE(gameImageOf(maps, "demobank.dll", headers));
    // Neither is a file mapped without PE headers (Wine's loader).
    EXPECT_FALSE(gameImageOf(maps, "wine64", headers));
}

TEST(GameMatchTest, AProcessWhoseProgramIsNotMappedYetIsNotTheGame) {
    // Wine's loader has started but not yet mapped the program.
    const auto maps = parseMaps("7d000000-7d001000 r--p 00000000 fe:00 1115057  /usr/lib/wine/wine64\n"
                                "7ffe0000-7ffe1000 r--s 00000000 fe:00 11  /games/demo/demogame.exe\n");
    FakeImageHeaders headers;
    headers.byPath["/games/demo/demogame.exe"] = PeImage{PeImage::kMachineAmd64, 0x91000, false};
    EXPECT_FALSE(gameImageOf(maps, "demogame.exe", headers)); // a shared view of the file is not its image
}

} // namespace
