#include "fakes/FakeFileSystem.h"
#include "model/SystemPaths.h"

#include <gtest/gtest.h>

namespace {

TEST(TempDirectory, EndsInTheSeparatorAndIsCreated) {
    struct Case {
        PathStyle style;
        std::string system;
        std::string expected;
    };
    const Case cases[] = {
        {kWindowsPaths, "C:\\Users\\me\\AppData\\Local\\Temp", "C:\\Users\\me\\AppData\\Local\\Temp\\"},
        {kWindowsPaths, "C:\\Users\\me\\AppData\\Local\\Temp\\", "C:\\Users\\me\\AppData\\Local\\Temp\\"},
        {kWindowsPaths, "", "c:\\temp\\"},
        {kWindowsPaths, "C:\\", "C:\\"},
        {kPosixPaths, "/var/tmp", "/var/tmp/"},
        {kPosixPaths, "/var/tmp/", "/var/tmp/"},
        {kPosixPaths, "", "/tmp/"},
    };
    for (const Case& c : cases) {
        FakeFileSystem files;
        files.temporary = FilePath::fromUtf8(c.system);
        const auto directory = tempDirectory(files, c.style);
        EXPECT_EQ(directory.utf8(), c.expected) << c.system;
        EXPECT_EQ(files.createdDirectories, std::vector<FilePath>{directory}) << c.system;
    }
}

TEST(TempDirectory, DirectoryThatCannotBeCreatedIsStillReturned) {
    FakeFileSystem files;
    files.temporary = "Q:\\nowhere";
    files.directoryCreated = false;
    EXPECT_EQ(tempDirectory(files, kWindowsPaths).utf8(), "Q:\\nowhere\\");
}

} // namespace
