// Folders made on Linux: a configuration folder may be missing above the
// trainer's own (a new user has no ~/.config yet), and what is made is the user's alone.
#include "model/FileSystem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

class PosixDirectoriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        root = fs::temp_directory_path() / ("folders-test-" + std::to_string(random()));
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path root;
    std::unique_ptr<FileSystem> files = systemFileSystem();
};

TEST_F(PosixDirectoriesTest, TheFoldersAboveAreMadeTooAndOnlyTheUserMayEnterThem) {
    const fs::path folder = root / "config" / "trainer-bindings";
    EXPECT_TRUE(files->createDirectory(FilePath(folder.string() + "/")));
    ASSERT_TRUE(fs::is_directory(folder));
    for (const fs::path& made : {root, root / "config", folder}) {
        struct stat info {};
        ASSERT_EQ(::stat(made.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700U) << made;
    }
}

TEST_F(PosixDirectoriesTest, AFolderThatIsThereAlreadyIsNotMadeAgain) {
    ASSERT_TRUE(fs::create_directories(root / "there"));
    EXPECT_FALSE(files->createDirectory(FilePath((root / "there").string())));
    EXPECT_TRUE(fs::is_directory(root / "there"));
}

} // namespace
