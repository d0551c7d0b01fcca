#include "process/linux/MapsModules.h"

#include "fakes/FakeImageHeaders.h"
#include "process/linux/Fixtures.h"

#include <gtest/gtest.h>

// Found by the algorithms through the module's own (global) namespace.
inline bool operator==(const TargetModule& a, const TargetModule& b) {
    return a.name == b.name && a.base == b.base && a.size == b.size && a.pointerBytes == b.pointerBytes;
}

namespace {

TEST(MapsModulesTest, EveryPeImageOfTheDemoGameWithItsHeadersSize) {
    const auto maps = parseMaps(linuxFixture("demogame.maps"));
    FakeImageHeaders headers = demoHeaders();
    // A 32-bit image beside them (as a WoW64 process maps its own and the 64-bit system's).
    headers.byPath["/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/apisetschema.dll"] =
        PeImage{PeImage::kMachineI386, 0x11000, true};

    const std::vector<TargetModule> expected = {
        {"demobank.dll", 0x1640000, 0x20000, 8},
        {"kernelbase.dll", 0x7B000000, 0x5E5000, 8},
        {"demogame.exe", 0x140000000, 0x91000, 8},
        {"ntdll.dll", 0x170000000, 0x361000, 8},
    };
    // The shared view of apisetschema.dll is data, whatever its headers say;
    // the ELF files (wine64, libc) have no PE headers.
    EXPECT_EQ(modulesOf(maps, headers), expected);
}

TEST(MapsModulesTest, AThirtyTwoBitModuleAndADeletedFile) {
    const auto maps = parseMaps("00400000-00401000 r--p 00000000 fe:00 7  /g/Game.exe (deleted)\n"
                                "00401000-00480000 r-xp 00000000 00:00 0\n"
                                "6b000000-6b001000 r--p 00000000 fe:00 8  /g/Extra Lib.dll\n");
    FakeImageHeaders headers;
    headers.byPath["/g/Game.exe (deleted)"] = PeImage{PeImage::kMachineI386, 0x90000, false};
    headers.byPath["/g/Extra Lib.dll"] = PeImage{PeImage::kMachineI386, 0x4000, true};
    const std::vector<TargetModule> expected = {
        {"Game.exe", 0x400000, 0x90000, 4},
        {"Extra Lib.dll", 0x6B000000, 0x4000, 4},
    };
    EXPECT_EQ(modulesOf(maps, headers), expected);
}

} // namespace
