#include "process/linux/PeHeader.h"

#include "process/linux/Fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::byte> bytesOf(const std::string& text) {
    std::vector<std::byte> bytes(text.size());
    std::memcpy(bytes.data(), text.data(), text.size());
    return bytes;
}

void put(std::vector<std::byte>& bytes, size_t at, uint32_t value, size_t width) {
    for (size_t i = 0; i < width; ++i) {
        bytes[at + i] = static_cast<std::byte>(value >> (8 * i));
    }
}

constexpr size_t kPe = 0x80; // where the recorded headers put "PE\0\0"

TEST(PeHeaderTest, TheDemoGameAndItsLibrary) {
    const auto game = parsePeHeader(bytesOf(linuxFixture("demogame.exe.header")));
    ASSERT_TRUE(game);
    EXPECT_EQ(game->machine, PeImage::kMachineAmd64);
    EXPECT_EQ(game->pointerBytes(), 8u);
    EXPECT_EQ(game->sizeOfImage, 0x91000u);
    EXPECT_FALSE(game->dll);

    const auto bank = parsePeHeader(bytesOf(linuxFixture("demobank.dll.header")));
    ASSERT_TRUE(bank);
    EXPECT_EQ(bank->sizeOfImage, 0x20000u);
    EXPECT_TRUE(bank->dll);
}

TEST(PeHeaderTest, AThirtyTwoBitImage) {
    auto bytes = bytesOf(linuxFixture("demogame.exe.header"));
    put(bytes, kPe + 4, PeImage::kMachineI386, 2);
    put(bytes, kPe + 24, 0x10B, 2);           // PE32: SizeOfImage sits at the same offset
    const auto image = parsePeHeader(bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pointerBytes(), 4u);
    EXPECT_EQ(image->sizeOfImage, 0x91000u);
}

TEST(PeHeaderTest, WhatIsNotAPeImage) {
    const auto recorded = bytesOf(linuxFixture("demogame.exe.header"));
    struct Case {
        const char* name;
        size_t at;
        uint32_t value;
        size_t width;
    };
    const Case cases[] = {
        {"no MZ", 0, 'Z' | 'M' << 8, 2},
        {"no PE signature", kPe, 0x00004551, 4},
        {"header offset past the bytes", 0x3C, 0x1000, 4},
        {"header offset near 4 GiB", 0x3C, 0xFFFFFFF0, 4},
        {"an optional header of neither kind", kPe + 24, 0x107, 2},
        {"a size of 0", kPe + 24 + 56, 0, 4},
    };
    for (const Case& c : cases) {
        auto bytes = recorded;
        put(bytes, c.at, c.value, c.width);
        EXPECT_FALSE(parsePeHeader(bytes)) << c.name;
    }
    // Headers cut before SizeOfImage.
    EXPECT_FALSE(parsePeHeader(std::span(recorded).first(kPe + 24 + 58)));
    EXPECT_TRUE(parsePeHeader(std::span(recorded).first(kPe + 24 + 60)));
    EXPECT_FALSE(parsePeHeader({}));
    // An ELF file's first bytes.
    EXPECT_FALSE(parsePeHeader(bytesOf(std::string("\x7f" "ELF\x02\x01\x01", 7) + std::string(120, '\0'))));
}

TEST(PeHeaderTest, MachinesWeDoNotKnowHaveNoWidth) {
    EXPECT_EQ(PeImage{.machine = 0x01C4}.pointerBytes(), 0u); // ARMv7
    EXPECT_EQ(PeImage{.machine = PeImage::kMachineArm64}.pointerBytes(), 8u);
}

} // namespace
