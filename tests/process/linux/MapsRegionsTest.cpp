#include "process/linux/MapsRegions.h"

#include "fakes/FakeImageHeaders.h"
#include "process/linux/Fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr uint32_t kCommit = MemoryRegion::kCommit;
constexpr uint32_t kReserve = MemoryRegion::kReserve;
constexpr uint32_t kFree = MemoryRegion::kFree;
constexpr uint32_t kImage = MemoryRegion::kImage;
constexpr uint32_t kPrivate = MemoryRegion::kPrivate;
constexpr uint32_t kMapped = MemoryRegion::kMapped;

TEST(MapsRegionsTest, TheDemoGameAsTheWindowsQueryWouldAnswer) {
    const auto maps = parseMaps(linuxFixture("demogame.maps"));
    struct Case {
        const char* what;
        uint64_t address;
        MemoryRegion region;
    };
    const Case cases[] = {
        {"below the first mapping", 0x5000, {0, 0x10000, 0, kFree, 0, 0}},
        {"the executable's headers", 0x140000000, {0x140000000, 0x1000, 0x140000000, kCommit, 0x02, kImage}},
        {"an anonymous copy of a section", 0x140001800, {0x140001000, 0x1000, 0x140000000, kCommit, 0x04, kImage}},
        {"its code, anonymous too", 0x140002000, {0x140002000, 0x28000, 0x140000000, kCommit, 0x20, kImage}},
        {"its last page, from its file", 0x140090FFF, {0x140090000, 0x1000, 0x140000000, kCommit, 0x02, kImage}},
        {"the gap after it", 0x140091000, {0x140091000, 0x2FF6F000, 0, kFree, 0, 0}},
        {"the library's last anonymous copy", 0x165F000, {0x165C000, 0x4000, 0x1640000, kCommit, 0x02, kImage}},
        {"memory right past the library", 0x1660000, {0x1660000, 0x11000, 0x1660000, kCommit, 0x04, kPrivate}},
        {"the game's state", 0x10000004, {0x10000000, 0x10000, 0x10000000, kCommit, 0x04, kPrivate}},
        {"its read-only page", 0x10010000, {0x10010000, 0x1000, 0x10010000, kCommit, 0x02, kPrivate}},
        {"what Wine holds", 0x20000000, {0x10011000, 0x57DEF000, 0x10011000, kReserve, 0, kPrivate}},
        {"nothing mapped from 0x70000000", 0x70000000, {0x70000000, 0xB000000, 0, kFree, 0, 0}},
        {"a shared view of a file at offset 0", 0x320000, {0x320000, 0x11000, 0x320000, kCommit, 0x02, kMapped}},
        {"an ELF library's code", 0x7F3D734E9000,
         {0x7F3D734E9000, 0x156000, 0x7F3D734E9000, kCommit, 0x20, kMapped}},
        {"the heap", 0xBB263000, {0xBB263000, 0x26C000, 0xBB263000, kCommit, 0x04, kPrivate}},
        {"the top gap", 0x7FFC0EA86000, {0x7FFC0EA86000, kUserSpaceEnd - 0x7FFC0EA86000, 0, kFree, 0, 0}},
    };
    for (const Case& c : cases) {
        FakeImageHeaders headers = demoHeaders();
        const auto region = regionAt(maps, c.address, headers);
        ASSERT_TRUE(region) << c.what;
        EXPECT_EQ(region->base, c.region.base) << c.what;
        EXPECT_EQ(region->size, c.region.size) << c.what;
        EXPECT_EQ(region->allocationBase, c.region.allocationBase) << c.what;
        EXPECT_EQ(region->state, c.region.state) << c.what;
        EXPECT_EQ(region->protection, c.region.protection) << c.what;
        EXPECT_EQ(region->type, c.region.type) << c.what;
    }
}

TEST(MapsRegionsTest, NothingAtOrPastTheEndOfUserSpace) {
    const auto maps = parseMaps(linuxFixture("demogame.maps"));
    FakeImageHeaders headers = demoHeaders();
    EXPECT_FALSE(regionAt(maps, kUserSpaceEnd, headers));
    EXPECT_FALSE(regionAt(maps, 0xFFFFFFFFFF600000, headers)); // [vsyscall]
    EXPECT_TRUE(regionAt(maps, kUserSpaceEnd - 1, headers));
}

TEST(MapsRegionsTest, OnlyTheImageItMayBelongToIsRead) {
    const auto maps = parseMaps(linuxFixture("demogame.maps"));
    FakeImageHeaders headers = demoHeaders();
    ASSERT_TRUE(regionAt(maps, 0x140002000, headers));
    EXPECT_EQ(headers.asked, std::vector<uint64_t>{0x140000000});
    headers.asked.clear();
    // A shared view is never a loaded image, and free gaps need no headers.
    ASSERT_TRUE(regionAt(maps, 0x320000, headers));
    ASSERT_TRUE(regionAt(maps, 0x70000000, headers));
    EXPECT_TRUE(headers.asked.empty());
}

TEST(MapsRegionsTest, AnonymousMemoryJoinedToAnImagesEndIsSplitAtTheImagesEnd) {
    // The kernel merges an image's last anonymous pages with anonymous memory mapped right after.
    const auto maps = parseMaps("140000000-140001000 r--p 00000000 fe:00 7  /g/game.exe\n"
                                "140001000-140008000 rw-p 00000000 00:00 0\n");
    FakeImageHeaders headers;
    headers.byPath["/g/game.exe"] = PeImage{PeImage::kMachineAmd64, 0x4000, false};
    const auto inside = regionAt(maps, 0x140003FFF, headers);
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->type, kImage);
    EXPECT_EQ(inside->base, 0x140001000u);
    EXPECT_EQ(inside->size, 0x3000u);
    const auto after = regionAt(maps, 0x140004000, headers);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->type, kPrivate);
    EXPECT_EQ(after->base, 0x140004000u);
    EXPECT_EQ(after->size, 0x4000u);
}

TEST(MapsRegionsTest, AFileWhoseHeadersAreNotAnImagesIsMappedMemory) {
    const auto maps = parseMaps("140000000-140001000 r--p 00000000 fe:00 7  /g/game.exe\n"
                                "140001000-140002000 r-xp 00000000 00:00 0\n");
    FakeImageHeaders none;
    const auto code = regionAt(maps, 0x140001000, none);
    ASSERT_TRUE(code);
    EXPECT_EQ(code->type, kPrivate);
    const auto head = regionAt(maps, 0x140000000, none);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->type, kMapped);
}

TEST(MapsRegionsTest, ProtectionsOfPermissions) {
    struct Case {
        const char* perms;
        uint32_t protection;
    };
    const Case cases[] = {{"---p", 0x01}, {"r--p", 0x02}, {"rw-p", 0x04}, {"-w-p", 0x04},
                          {"--xp", 0x10}, {"r-xp", 0x20}, {"rwxp", 0x40}, {"-wxp", 0x40}};
    for (const Case& c : cases) {
        const auto entry = parseMapsLine(std::string("1000-2000 ") + c.perms + " 00000000 00:00 0");
        ASSERT_TRUE(entry) << c.perms;
        EXPECT_EQ(pageProtection(*entry), c.protection) << c.perms;
    }
}

} // namespace
