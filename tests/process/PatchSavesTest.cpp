#include "process/PatchSaves.h"

#include <gtest/gtest.h>

#include <array>

namespace {

const std::array<std::byte, 2> kOriginal{std::byte{0x29}, std::byte{0x05}};
const std::array<std::byte, 2> kPatch{std::byte{0x90}, std::byte{0x90}};

} // namespace

TEST(PatchSaves, KeepsTheFirstSaveOfEachPlaceAndTakesAnOwnersSavesWhole) {
    PatchSaves saves;
    EXPECT_TRUE(saves.add(1, 0x1000, kOriginal, kPatch));
    EXPECT_FALSE(saves.add(1, 0x1000, kPatch, kPatch)) << "a place patched again keeps what it held before the first";
    EXPECT_TRUE(saves.add(1, 0x2000, kOriginal, kPatch));
    EXPECT_TRUE(saves.add(2, 0x1000, kOriginal, kPatch)) << "another entry's patch at the same place";

    const auto taken = saves.take(1);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].address, 0x1000u);
    EXPECT_EQ(taken[0].original, std::vector<std::byte>(kOriginal.begin(), kOriginal.end()));
    EXPECT_EQ(taken[1].address, 0x2000u);
    EXPECT_EQ(saves.count(1), 0u);
    EXPECT_EQ(saves.count(2), 1u);

    saves.putBack({taken[1]});
    EXPECT_TRUE(saves.has(1, 0x2000));
    saves.drop(1, 0x2000);
    EXPECT_FALSE(saves.has(1, 0x2000));
}

TEST(PatchSaves, AnOwnerKeepsAtMostItsLimitTheOldestGoingFirst) {
    PatchSaves saves;
    for (uint64_t i = 0; i <= PatchSaves::kMaxPerOwner; ++i) {
        (void)saves.add(7, 0x10000 + 0x100 * i, kOriginal, kPatch);
    }
    EXPECT_EQ(saves.count(7), PatchSaves::kMaxPerOwner);
    EXPECT_FALSE(saves.has(7, 0x10000));
    EXPECT_TRUE(saves.has(7, 0x10000 + 0x100 * PatchSaves::kMaxPerOwner));
}
