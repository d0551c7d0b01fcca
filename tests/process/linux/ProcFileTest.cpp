#include "process/linux/ProcFile.h"

#include "process/linux/Fixtures.h"
#include "process/linux/ProcMaps.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// The recorded maps of the demo game (84 lines, about 6 KiB) as a file.
class ProcFileTest : public ::testing::Test {
protected:
    ProcFileTest() { std::ofstream(path, std::ios::binary) << linuxFixture("demogame.maps"); }
    ~ProcFileTest() override { std::remove(path.c_str()); }
    const std::string path = "/tmp/proc-file-test-" + std::to_string(::getpid()) + ".maps";
};

TEST_F(ProcFileTest, MapsAreReadUpToAWholeLinePastTheAddressAndNoHalfLine) {
    const auto whole = parseMaps(readProcFile(path).value());
    ASSERT_EQ(whole.size(), 84u);
    for (const uint64_t address : {uint64_t{0x5000}, uint64_t{0x10000004}, uint64_t{0x140002000}}) {
        const std::string text = readMapsUpTo(path, address).value();
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n') << std::hex << address;
        const auto part = parseMaps(text);
        ASSERT_FALSE(part.empty());
        EXPECT_GT(part.back().start, address) << "a line past the address ends it";
        EXPECT_TRUE(std::equal(part.begin(), part.end(), whole.begin())) << "the first lines, as they are";
        EXPECT_LT(part.size(), whole.size()) << "and not the rest";
    }
    // Past every mapping: all of it.
    EXPECT_EQ(parseMaps(readMapsUpTo(path, 0xFFFFFFFFFFFFFFFF).value()), whole);
    EXPECT_FALSE(readMapsUpTo("/proc/no-such-file", 0));
}

TEST(ProcFolderTest, OnlyEntriesThatAreIdsAreNumbered) {
    const std::filesystem::path folder = "/tmp/proc-folder-test-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    for (const char* name : {"1", "42", "self", "0", "12a", "-3"}) {
        std::ofstream(folder / name) << "";
    }
    std::vector<int> ids = numberedEntries(folder.string());
    std::ranges::sort(ids);
    EXPECT_EQ(ids, (std::vector<int>{1, 42}));
    std::filesystem::remove_all(folder);
    EXPECT_TRUE(numberedEntries(folder.string()).empty()) << "a folder that has gone";
}

} // namespace
