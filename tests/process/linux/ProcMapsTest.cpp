#include "process/linux/ProcMaps.h"

#include "process/linux/Fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(ProcMapsTest, ReadsEveryFieldOfALine) {
    const auto entry = parseMapsLine(
        "7b001000-7b086000 r-xp 00001000 fe:00 14885523                           "
        "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/kernelbase.dll");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->start, 0x7b001000u);
    EXPECT_EQ(entry->end, 0x7b086000u);
    EXPECT_TRUE(entry->readable);
    EXPECT_FALSE(entry->writable);
    EXPECT_TRUE(entry->executable);
    EXPECT_FALSE(entry->shared);
    EXPECT_EQ(entry->offset, 0x1000u);
    EXPECT_EQ(entry->inode, 14885523u);
    EXPECT_EQ(entry->path, "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/kernelbase.dll");
    EXPECT_TRUE(entry->fileBacked());
}

TEST(ProcMapsTest, LinesOfEveryKind) {
    struct Case {
        const char* line;
        bool parses;
        bool fileBacked;
        const char* path;
    };
    const Case cases[] = {
        {"14002b000-140031000 r--p 00000000 00:00 0 ", true, false, ""},               // a section's anonymous copy
        {"bb263000-bb4cf000 rw-p 00000000 00:00 0                  [heap]", true, false, "[heap]"},
        {"ffffffffff600000-ffffffffff601000 --xp 00000000 00:00 0  [vsyscall]", true, false, "[vsyscall]"},
        {"00320000-00331000 r--s 00000000 fe:00 14885285   /wine/apisetschema.dll", true, true, "/wine/apisetschema.dll"},
        {"7ffe0000-7ffe1000 r--s 00000000 fe:00 11069494   /tmp/wine/tmpmap-c256a0a7 (deleted)", true, true,
         "/tmp/wine/tmpmap-c256a0a7 (deleted)"},
        {"10000000-10010000 rw-p 00000000 fe:00 12   /games/My Game/game.exe", true, true, "/games/My Game/game.exe"},
        {"10000000-10010000 rw-p 00000000 00:00 0", true, false, ""}, // no padding after the inode
        {"", false, false, ""},
        {"10000000 rw-p 00000000 00:00 0", false, false, ""},        // no end
        {"10010000-10000000 rw-p 00000000 00:00 0", false, false, ""}, // ends before it starts
        {"10000000-10010000 rwzp 00000000 00:00 0", false, false, ""},
        {"10000000-10010000 rw-p 00000000 00:00 x", false, false, ""},
        {"10000000-10010000 rw-p 00000000 00:00 0x12 /a", false, false, ""},
        {"10000000-10010000 rw-", false, false, ""},
    };
    for (const Case& c : cases) {
        const auto entry = parseMapsLine(c.line);
        ASSERT_EQ(entry.has_value(), c.parses) << c.line;
        if (entry) {
            EXPECT_EQ(entry->fileBacked(), c.fileBacked) << c.line;
            EXPECT_EQ(entry->path, c.path) << c.line;
        }
    }
}

TEST(ProcMapsTest, TheDemoGameUnderWineInOrder) {
    const auto maps = parseMaps(linuxFixture("demogame.maps"));
    ASSERT_EQ(maps.size(), 84u);
    EXPECT_TRUE(std::ranges::is_sorted(maps, {}, &MapsEntry::start));
    EXPECT_EQ(maps.front().path, "/usr/share/wine/nls/l_intl.nls");
    EXPECT_EQ(maps.back().path, "[vsyscall]");
    // The executable's headers, then its sections: anonymous copies, and parts of its file.
    const auto exe = std::ranges::find(maps, 0x140000000u, &MapsEntry::start);
    ASSERT_NE(exe, maps.end());
    EXPECT_EQ(exe->path, "/games/demo/demogame.exe");
    EXPECT_FALSE(std::next(exe)->fileBacked());
    EXPECT_EQ(std::next(exe)->start, 0x140001000u);
}

TEST(ProcMapsTest, ALineCutShortIsPassedOverAndTheRestRead) {
    const auto maps = parseMaps("10000000-10010000 rw-p 00000000 00:00 0\n"
                                "garbage\n"
                                "10010000-10011000 r--p 00000000 00:00 0\n"
                                "10011000-100");
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_EQ(maps[1].start, 0x10010000u);
}

TEST(ProcMapsTest, MappedFileNames) {
    EXPECT_EQ(mappedFileName("/games/demo/demogame.exe"), "demogame.exe");
    EXPECT_EQ(mappedFileName("/games/demo/demogame.exe (deleted)"), "demogame.exe");
    EXPECT_EQ(mappedFileName("/games/My Game/Game Name.exe"), "Game Name.exe");
    EXPECT_EQ(mappedFileName("[heap]"), "[heap]");
}

} // namespace
