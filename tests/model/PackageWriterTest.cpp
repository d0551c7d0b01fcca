#include "fakes/FakeFileSystem.h"
#include "fakes/FakeWindows.h"
#include "fakes/PackageBytes.h"
#include "model/PackageReader.h"
#include "model/PackageWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::vector<std::byte> filled(size_t count, uint8_t value) {
    return std::vector<std::byte>(count, std::byte{value});
}

TEST(PackageWriter, AppendsPayloadsThenRecordsInIndexOrder) {
    PackageWriter writer(filled(100, 0xEE));
    ASSERT_EQ(writer.add("a", filled(5, 1)), PackageWriter::AddResult::Added);
    ASSERT_EQ(writer.add("bc", filled(3, 2)), PackageWriter::AddResult::Added);

    const auto expected = PackageBytes{}
                              .filler(100, 0xEE)
                              .filler(5, 1)
                              .filler(3, 2)
                              .record(100, 5, "a")
                              .record(105, 3, "bc")
                              .i32(2)
                              .marker()
                              .bytes;
    EXPECT_EQ(writer.finish(), expected);
}

TEST(PackageWriter, PackageWithoutEntriesIsJustTheTail) {
    EXPECT_EQ(PackageWriter{}.finish(), PackageBytes{}.i32(0).marker().bytes);
}

TEST(PackageWriter, RefusesWhatTheReaderWouldRefuse) {
    PackageWriter writer;
    for (int i = 0; i < kMaxPackageEntries - 1; ++i) {
        ASSERT_EQ(writer.add(std::to_string(i), {}), PackageWriter::AddResult::Added);
    }
    using namespace std::string_literals;
    const auto before = writer.finish();
    EXPECT_EQ(writer.add(std::string(1001, 'n'), filled(1, 1)), PackageWriter::AddResult::NameTooLong);
    EXPECT_EQ(writer.add("a\0b"s, filled(1, 1)), PackageWriter::AddResult::NameHasZero);
    EXPECT_EQ(writer.finish(), before);

    // The limits themselves are allowed.
    EXPECT_EQ(writer.add(std::string(1000, 'n'), filled(1, 1)), PackageWriter::AddResult::Added);
    const auto full = writer.finish();
    EXPECT_EQ(writer.add("one too many", {}), PackageWriter::AddResult::TooManyEntries);
    EXPECT_EQ(writer.finish(), full);
    EXPECT_EQ(writer.records().size(), 256u);
}

TEST(PackageWriter, EveryPayloadReadsBackAsWritten) {
    const std::vector<std::pair<std::string, std::vector<std::byte>>> payloads = {
        {"archive", filled(2500, 7)}, {"", filled(3, 8)}, {"empty", {}}, {"Трейнер", filled(1000, 9)}};
    PackageWriter writer(filled(4096, 0x4D));
    for (const auto& [name, bytes] : payloads) {
        ASSERT_EQ(writer.add(name, bytes), PackageWriter::AddResult::Added);
    }
    FakeFileSystem files;
    FakeMessageBoxes boxes;
    files.files["t.exe"] = writer.finish();
    PackageReader reader(files, boxes);

    ASSERT_EQ(reader.readDirectory("t.exe"), PackageOk);
    ASSERT_EQ(reader.entryCount, 4);
    FakeInputFile source(files.files["t.exe"]);
    for (int32_t i = 0; i < 4; ++i) {
        const auto& [name, bytes] = payloads[static_cast<size_t>(i)];
        EXPECT_EQ(reader.entries[static_cast<size_t>(i)].name, name);
        EXPECT_EQ(reader.copyEntry(source, i, "out"), PackageOk) << name;
        EXPECT_EQ(files.files["out"], bytes) << name;
    }
}

} // namespace
