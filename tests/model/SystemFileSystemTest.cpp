// The package reader on this platform's own file system: real files in a
// directory of the test's own, the running test program as the executable.
#include "fakes/FakeWindows.h"
#include "model/PackageReader.h"
#include "model/PackageWriter.h"
#include "model/SystemPaths.h"
#include "model/WholeFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

class SystemFileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        directory = fs::temp_directory_path() / ("package-test-" + std::to_string(random()));
        ASSERT_TRUE(fs::create_directory(directory));
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(directory, ec);
    }

    static void writeFile(const fs::path& path, const std::vector<std::byte>& bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static std::vector<std::byte> readFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto bytes = std::as_bytes(std::span(chars));
        return {bytes.begin(), bytes.end()};
    }

    std::unique_ptr<FileSystem> files = systemFileSystem();
    FakeMessageBoxes boxes;
    PackageReader reader{*files, boxes};
    fs::path directory;
};

std::vector<std::byte> payload(size_t count, int seed) {
    std::vector<std::byte> out(count);
    for (size_t i = 0; i < count; ++i) {
        out[i] = static_cast<std::byte>(static_cast<size_t>(seed) + i * 13);
    }
    return out;
}

TEST_F(SystemFileSystemTest, ReadsAndCopiesAPackageWhileItIsOpenForWriting) {
    PackageWriter writer(payload(5000, 1));
    ASSERT_EQ(writer.add("archive", payload(2500, 2)), PackageWriter::AddResult::Added);
    ASSERT_EQ(writer.add("empty", {}), PackageWriter::AddResult::Added);
    const fs::path exe = directory / "trainer.exe";
    writeFile(exe, writer.finish());
    // Another program holds the file open for reading and writing; the reader must share with it.
    std::fstream held(exe, std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(held.is_open());

    ASSERT_EQ(reader.readDirectory(exe), PackageOk);
    ASSERT_EQ(reader.entryCount, 2);
    const auto source = files->openShared(exe);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->size(), fs::file_size(exe));
    EXPECT_EQ(reader.copyEntry(*source, 0, directory / "archive.tmp"), PackageOk);
    EXPECT_EQ(readFile(directory / "archive.tmp"), payload(2500, 2));
    writeFile(directory / "empty.tmp", payload(10, 3));
    EXPECT_EQ(reader.copyEntry(*source, 1, directory / "empty.tmp"), PackageOk);
    EXPECT_EQ(fs::file_size(directory / "empty.tmp"), 0u);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(SystemFileSystemTest, DestinationInAMissingDirectoryIsNoDest) {
    PackageWriter writer;
    ASSERT_EQ(writer.add("archive", payload(10, 4)), PackageWriter::AddResult::Added);
    const fs::path exe = directory / "trainer.exe";
    writeFile(exe, writer.finish());
    ASSERT_EQ(reader.readDirectory(exe), PackageOk);
    const auto source = files->openShared(exe);
    ASSERT_NE(source, nullptr);

    EXPECT_EQ(reader.copyEntry(*source, 0, directory / "missing" / "archive.tmp"), PackageNoDest);
    EXPECT_FALSE(fs::exists(directory / "missing"));
}

TEST_F(SystemFileSystemTest, MissingFileIsNoExeAndTheSystemSaysWhy) {
    EXPECT_EQ(reader.readDirectory(directory / "absent.exe"), PackageNoExe);
    EXPECT_FALSE(files->lastErrorText().empty());
}

TEST_F(SystemFileSystemTest, TheTestProgramCarriesNoPackage) {
    const fs::path self = modulePath(*files).native();
    EXPECT_TRUE(fs::is_regular_file(self)) << self;
    EXPECT_EQ(self.stem().string().rfind("trainer_tests", 0), 0u) << self;
    EXPECT_EQ(reader.extract(0, directory / "trn.tmp"), PackageNoMarker);
    EXPECT_FALSE(fs::exists(directory / "trn.tmp"));
}

TEST_F(SystemFileSystemTest, TempDirectoryEndsInTheSeparatorAndExists) {
    const fs::path temp = tempDirectory(*files).native();
    const auto& text = temp.native();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), fs::path::preferred_separator);
    EXPECT_TRUE(fs::is_directory(temp));
}

} // namespace

TEST_F(SystemFileSystemTest, AWholeFileReplacesTheOldOneAndLeavesNoTemporaryFile) {
    const fs::path file = directory / "keep.json";
    writeFile(file, payload(100, 4));
    ASSERT_TRUE(writeWholeFile(*files, file, "new text"));
    EXPECT_EQ(readWholeFile(*files, file, 100), "new text");
    EXPECT_EQ(std::distance(fs::directory_iterator(directory), fs::directory_iterator()), 1);

    // A folder that is not there cannot be written: nothing is made anywhere.
    const fs::path missing = directory / "missing" / "keep.json";
    EXPECT_FALSE(writeWholeFile(*files, missing, "text"));
    EXPECT_FALSE(fs::exists(missing.parent_path()));
    EXPECT_EQ(std::distance(fs::directory_iterator(directory), fs::directory_iterator()), 1);
}

TEST_F(SystemFileSystemTest, ApplicationDataIsTheFolderOfTheEnvironmentWithoutItsLastSeparator) {
    const fs::path data = directory / "appdata";
    const std::string withSeparator = (data.string() + static_cast<char>(kNativePaths.separator));
#ifdef _WIN32
    ASSERT_EQ(_putenv_s("APPDATA", withSeparator.c_str()), 0);
#else
    const char* before = std::getenv("APPDATA");
    const std::string saved = before != nullptr ? before : "";
    ASSERT_EQ(setenv("APPDATA", withSeparator.c_str(), 1), 0);
#endif
    const FilePath found = files->applicationDataPath();
#ifndef _WIN32
    if (before != nullptr) {
        setenv("APPDATA", saved.c_str(), 1);
    } else {
        unsetenv("APPDATA");
    }
#endif
    EXPECT_EQ(found, FilePath(data));
}
