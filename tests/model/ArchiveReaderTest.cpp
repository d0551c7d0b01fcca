#include "model/ArchiveReader.h"
#include "model/ArchiveWriter.h"
#include "model/CodePage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<std::byte> bytesOf(std::initializer_list<int> values) {
    std::vector<std::byte> out;
    for (int v : values) {
        out.push_back(static_cast<std::byte>(v));
    }
    return out;
}

std::string readOne(const std::vector<std::byte>& data, uint64_t* left = nullptr) {
    MemorySource source(data);
    const auto codePage = codePageFor(1251);
    ArchiveReader reader(source, *codePage);
    std::string s = reader.readString();
    if (left != nullptr) {
        *left = reader.remaining();
    }
    return s;
}

} // namespace

TEST(ArchiveReader, ReadsEveryLengthFormTheWriterUses) {
    for (size_t length : {size_t{0}, size_t{1}, size_t{254}, size_t{255}, size_t{0xFFFD}, size_t{0xFFFE}, size_t{70000}}) {
        ArchiveWriter w;
        w.writeString(std::string(length, 'x'));
        w.writeU8(0x5A);
        const auto data = w.take();
        const size_t prefix = length < 0xFF ? 1 : length < 0xFFFE ? 3 : 7;
        EXPECT_EQ(data.size(), prefix + length + 1) << length;
        uint64_t left = 0;
        EXPECT_EQ(readOne(data, &left), std::string(length, 'x')) << length;
        EXPECT_EQ(left, 1u);
    }
}

TEST(ArchiveReader, SignatureIsTheByte21AndItsCharacters) {
    ArchiveWriter w;
    w.writeString("KestrelVantageTrainer");
    EXPECT_EQ(w.bytes().front(), std::byte{21});
    EXPECT_EQ(w.bytes().size(), 22u);
}

TEST(ArchiveReader, Utf16FormsAreConvertedToTheAnsiCodePage) {
    // 0xFF 0xFFFE, then a one-byte length 2 and "Жу" in UTF-16LE.
    EXPECT_EQ(readOne(bytesOf({0xFF, 0xFE, 0xFF, 2, 0x16, 0x04, 0x43, 0x04})), "\xC6\xF3");
    // The marker followed by the 16-bit length form.
    EXPECT_EQ(readOne(bytesOf({0xFF, 0xFE, 0xFF, 0xFF, 1, 0, 'A', 0})), "A");
    // The marker followed by the 32-bit length form.
    EXPECT_EQ(readOne(bytesOf({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 'B', 0})), "B");
}

TEST(ArchiveReader, DamagedStringsThrowInsteadOfAllocating) {
    const std::vector<std::vector<std::byte>> damaged = {
        bytesOf({}),                                       // nothing at all
        bytesOf({5, 'a', 'b'}),                            // shorter than its length
        bytesOf({0xFF, 0x10}),                             // 16-bit length cut off
        bytesOf({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}), // 2 GiB claimed, nothing there
        bytesOf({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}), // 2 G UTF-16 units
        bytesOf({0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF, 1, 'A', 0}),   // the marker twice
        bytesOf({0xFF, 0xFE, 0xFF, 3, 'A', 0}),            // UTF-16 text cut off
    };
    for (size_t i = 0; i < damaged.size(); ++i) {
        EXPECT_THROW(readOne(damaged[i]), ArchiveError) << "case " << i;
    }
}
