#include "fakes/FakeFileSystem.h"
#include "fakes/FakeWindows.h"
#include "fakes/PackageBytes.h"
#include "model/PackageReader.h"
#include "model/PackageWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::byte> payload(size_t count) {
    std::vector<std::byte> out(count);
    for (size_t i = 0; i < count; ++i) {
        out[i] = static_cast<std::byte>(i * 7 + 1);
    }
    return out;
}

class PackageReaderTest : public ::testing::Test {
protected:
    PackageStatus read(std::vector<std::byte> bytes) {
        files.files["game.exe"] = std::move(bytes);
        return reader.readDirectory("game.exe");
    }

    FakeFileSystem files;
    FakeMessageBoxes boxes;
    PackageReader reader{files, boxes};
};

TEST_F(PackageReaderTest, ReadsTheTwoEntryTrailerBackwards) {
    // 108 bytes of executable and payloads, then a 41-byte trailer.
    const auto bytes = PackageBytes{}.filler(108).record(100, 5, "a").record(105, 3, "bc").i32(2).marker().bytes;
    ASSERT_EQ(bytes.size(), 108u + 41u);

    EXPECT_EQ(read(bytes), PackageOk);
    EXPECT_EQ(reader.entryCount, 2);
    EXPECT_EQ(reader.entries[0].name, "a");
    EXPECT_EQ(reader.entries[0].offset, 100);
    EXPECT_EQ(reader.entries[0].size, 5);
    EXPECT_EQ(reader.entries[1].name, "bc");
    EXPECT_EQ(reader.entries[1].offset, 105);
    EXPECT_EQ(reader.entries[1].size, 3);
    EXPECT_EQ(reader.entries[2].name, "");
}

TEST_F(PackageReaderTest, NameIsCutAtItsFirstZeroByte) {
    using namespace std::string_literals;
    EXPECT_EQ(read(PackageBytes{}.filler(4).record(0, 4, "ab\0cd"s).i32(1).marker().bytes), PackageOk);
    EXPECT_EQ(reader.entries[0].name, "ab");
}

TEST_F(PackageReaderTest, TakesTheLargestDirectoryItHasRoomFor) {
    const std::string longest(static_cast<size_t>(kMaxPackageNameBytes), 'n');
    PackageBytes bytes;
    bytes.filler(1);
    for (int i = 0; i < kMaxPackageEntries; ++i) {
        bytes.record(0, 1, i == 255 ? longest : std::to_string(i));
    }
    bytes.i32(kMaxPackageEntries).marker();

    EXPECT_EQ(read(bytes.bytes), PackageOk);
    EXPECT_EQ(reader.entryCount, 256);
    EXPECT_EQ(reader.entries[0].name, "0");
    EXPECT_EQ(reader.entries[254].name, "254");
    EXPECT_EQ(reader.entries[255].name, longest);
}

TEST_F(PackageReaderTest, MissingFileIsNoExe) {
    EXPECT_EQ(reader.readDirectory("elsewhere.exe"), PackageNoExe);
}

TEST_F(PackageReaderTest, RefusesEveryTrailerItCannotTrust) {
    struct Case {
        const char* what;
        std::vector<std::byte> bytes;
        PackageStatus status;
    };
    const Case cases[] = {
        {"empty file", {}, PackageNoMarker},
        {"shorter than the marker", PackageBytes{}.text("!ZELQ").bytes, PackageNoMarker},
        {"no package", PackageBytes{}.filler(4000, 0x90).bytes, PackageNoMarker},
        {"marker differs in its last byte", PackageBytes{}.filler(20).i32(1).text("!ZELQ_SFX?").bytes, PackageNoMarker},
        {"marker in lower case", PackageBytes{}.filler(20).i32(1).text("!zelq_sfx!").bytes, PackageNoMarker},
        {"no entries", PackageBytes{}.filler(20).i32(0).marker().bytes, PackageEmpty},
        {"marker alone, no count", PackageBytes{}.marker().bytes, PackageDamaged},
        {"negative count", PackageBytes{}.filler(1).record(0, 1, "a").i32(-1).marker().bytes, PackageDamaged},
        {"257 entries", PackageBytes{}.filler(4000).i32(257).marker().bytes, PackageDamaged},
        {"largest count", PackageBytes{}.filler(4000).i32(INT32_MAX).marker().bytes, PackageDamaged},
        {"more records declared than present", PackageBytes{}.record(0, 0, "a").i32(2).marker().bytes, PackageDamaged},
        {"name length past the start", PackageBytes{}.i32(0).i32(0).text("ab").i32(900).i32(1).marker().bytes,
         PackageDamaged},
        {"name longer than 1000 bytes",
         PackageBytes{}.filler(1001).i32(0).i32(0).text(std::string(1001, 'n')).i32(1001).i32(1).marker().bytes,
         PackageDamaged},
        {"negative name length", PackageBytes{}.filler(20).i32(-4).i32(1).marker().bytes, PackageDamaged},
        {"negative size", PackageBytes{}.filler(8).record(0, -1, "a").i32(1).marker().bytes, PackageDamaged},
        {"negative offset", PackageBytes{}.filler(8).record(-1, 1, "a").i32(1).marker().bytes, PackageDamaged},
        {"payload one byte past the end", PackageBytes{}.filler(8).record(30, 6, "a").i32(1).marker().bytes, PackageDamaged},
        {"offset past the end", PackageBytes{}.record(INT32_MAX, 0, "a").i32(1).marker().bytes, PackageDamaged},
        {"offset and size overflow 32 bits",
         PackageBytes{}.record(INT32_MAX, INT32_MAX, "a").i32(1).marker().bytes, PackageDamaged},
        {"second record damaged",
         PackageBytes{}.filler(8).record(-5, 1, "a").record(0, 1, "b").i32(2).marker().bytes, PackageDamaged},
    };
    for (const Case& c : cases) {
        // A sound directory first, so that a refusal must also clear it.
        ASSERT_EQ(read(PackageBytes{}.filler(3).record(0, 3, "old").i32(1).marker().bytes), PackageOk);
        EXPECT_EQ(read(c.bytes), c.status) << c.what;
        EXPECT_EQ(reader.entryCount, 0) << c.what;
        EXPECT_EQ(reader.entries[0].name, "") << c.what;
        EXPECT_EQ(reader.entries[0].size, 0) << c.what;
    }
}

TEST_F(PackageReaderTest, PayloadMayEndExactlyAtTheEndOfTheFile) {
    // The record's payload is the whole file, trailer included.
    const auto bytes = PackageBytes{}.filler(10).record(0, 41, "whole").i32(1).marker().bytes;
    ASSERT_EQ(bytes.size(), 41u);
    EXPECT_EQ(read(bytes), PackageOk);
    EXPECT_EQ(reader.entries[0].size, 41);
}

class CopyEntryTest : public PackageReaderTest {
protected:
    // One entry of `size` bytes at `offset` in a source holding `data`.
    void entry(int32_t offset, int32_t size) {
        reader.entryCount = 1;
        reader.entries[0] = {"archive", size, offset};
    }
};

TEST_F(CopyEntryTest, CopiesInChunksOfAtMostAThousandBytes) {
    const auto data = payload(3000);
    FakeInputFile source(data);
    entry(300, 2500);

    EXPECT_EQ(reader.copyEntry(source, 0, "out.bin"), PackageOk);
    EXPECT_EQ(source.reads, (std::vector<size_t>{1000, 1000, 500}));
    EXPECT_EQ(files.files["out.bin"], std::vector<std::byte>(data.begin() + 300, data.begin() + 2800));
}

TEST_F(CopyEntryTest, CountsTheBytesActuallyRead) {
    const auto data = payload(1200);
    FakeInputFile source(data, 300); // a source that gives at most 300 bytes a read
    entry(0, 1200);

    EXPECT_EQ(reader.copyEntry(source, 0, "out.bin"), PackageOk);
    EXPECT_EQ(source.reads, (std::vector<size_t>{1000, 900, 600, 300}));
    EXPECT_EQ(files.files["out.bin"], data);
}

TEST_F(CopyEntryTest, EmptyEntryGivesAnEmptyFile) {
    FakeInputFile source(payload(10));
    files.files["out.bin"] = payload(5); // an existing file is emptied
    entry(4, 0);

    EXPECT_EQ(reader.copyEntry(source, 0, "out.bin"), PackageOk);
    EXPECT_TRUE(files.files["out.bin"].empty());
    EXPECT_TRUE(source.reads.empty());
}

TEST_F(CopyEntryTest, PayloadThatEndsEarlyStopsTheCopy) {
    const auto data = payload(1500);
    FakeInputFile source(data);
    entry(0, 5000); // the file shrank after the directory was read

    EXPECT_EQ(reader.copyEntry(source, 0, "out.bin"), PackageDamaged);
    EXPECT_EQ(source.reads, (std::vector<size_t>{1000, 1000, 1000}));
    EXPECT_EQ(files.files["out.bin"], data);
}

TEST_F(CopyEntryTest, DestinationThatCannotBeCreated) {
    FakeInputFile source(payload(10));
    files.unwritable.insert("missing/out.bin");
    entry(0, 10);

    EXPECT_EQ(reader.copyEntry(source, 0, "missing/out.bin"), PackageNoDest);
    EXPECT_TRUE(source.reads.empty());
    EXPECT_EQ(files.files.count("missing/out.bin"), 0u);
}

// A full disk may refuse only the last buffered bytes, when the file is closed.
TEST_F(CopyEntryTest, ADestinationThatFailsToCloseIsAFailedWrite) {
    const auto data = payload(10);
    FakeInputFile source(data);
    files.failsOnClose.insert("full/out.bin");
    entry(0, 10);
    EXPECT_EQ(reader.copyEntry(source, 0, "full/out.bin"), PackageWriteFailed);
    EXPECT_EQ(reader.copyEntry(source, 0, "out.bin"), PackageOk);
}

TEST_F(CopyEntryTest, RefusesIndexesAndFieldsOutsideTheDirectory) {
    FakeInputFile source(payload(10));
    entry(0, 10);
    for (int32_t index : {-1, 1, 255, 256, INT32_MAX}) {
        EXPECT_EQ(reader.copyEntry(source, index, "out.bin"), PackageNoEntry) << index;
    }
    EXPECT_EQ(files.files.count("out.bin"), 0u);

    entry(0, -1);
    EXPECT_EQ(reader.copyEntry(source, 0, "out.bin"), PackageDamaged);
    entry(-1, 1);
    EXPECT_EQ(reader.copyEntry(source, 0, "out.bin"), PackageDamaged);
    EXPECT_TRUE(source.reads.empty());
}

class ExtractTest : public PackageReaderTest {
protected:
    void SetUp() override {
        files.module = "c:\\games\\trainer.exe";
        PackageWriter writer(payload(64));
        ASSERT_EQ(writer.add("archive", archive), PackageWriter::AddResult::Added);
        ASSERT_EQ(writer.add("readme", payload(3)), PackageWriter::AddResult::Added);
        files.files[files.module] = writer.finish();
    }

    std::vector<std::byte> archive = payload(2100);
};

TEST_F(ExtractTest, CopiesAnEntryOfTheRunningExecutable) {
    EXPECT_EQ(reader.extract(0, "trn1.tmp"), PackageOk);
    EXPECT_EQ(files.files["trn1.tmp"], archive);
    // Once for the directory, once for the copy.
    EXPECT_EQ(files.opened, (std::vector<std::filesystem::path>{files.module, files.module}));
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(ExtractTest, PassesOnTheDirectoryStatus) {
    files.files[files.module] = payload(500);
    EXPECT_EQ(reader.extract(0, "trn1.tmp"), PackageNoMarker);
    files.files.erase(files.module);
    EXPECT_EQ(reader.extract(0, "trn1.tmp"), PackageNoExe);
    EXPECT_EQ(files.files.count("trn1.tmp"), 0u);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(ExtractTest, DestinationThatCannotBeCreated) {
    files.unwritable.insert("missing\\trn1.tmp");
    EXPECT_EQ(reader.extract(0, "missing\\trn1.tmp"), PackageNoDest);
    EXPECT_EQ(reader.extract(2, "trn1.tmp"), PackageNoEntry);
}

TEST_F(ExtractTest, ReopenFailureShowsTheSystemMessage) {
    files.opensAllowed = 1;
    files.errorText = "Access is denied.\r\n";

    EXPECT_EQ(reader.extract(0, "trn1.tmp"), PackageReopenFailed);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Access is denied.\r\n");
    EXPECT_EQ(boxes.boxes[0].caption, "Error");
    EXPECT_EQ(boxes.boxes[0].icon, MessageIcon::Information);
    EXPECT_EQ(files.files.count("trn1.tmp"), 0u);
}

} // namespace
