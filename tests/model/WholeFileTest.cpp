#include "model/WholeFile.h"

#include "fakes/FakeFileSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::byte> bytesOf(std::string_view text) {
    const auto* p = reinterpret_cast<const std::byte*>(text.data());
    return {p, p + text.size()};
}

class WholeFileTest : public ::testing::Test {
protected:
    WholeFileTest() { files.files[path] = bytesOf("old"); }

    FakeFileSystem files;
    const FilePath path = "/data/keep.json";
    const FilePath temporary = "/data/keep.json.tmp";
};

TEST_F(WholeFileTest, WritesATemporaryFileThroughToTheDiskThenPutsItInPlace) {
    ASSERT_TRUE(writeWholeFile(files, path, "new"));
    EXPECT_EQ(files.files.at(path), bytesOf("new"));
    EXPECT_EQ(files.files.count(temporary), 0u);
    const std::vector<std::string> expected = {"create /data/keep.json.tmp", "flush /data/keep.json.tmp",
                                               "close /data/keep.json.tmp",
                                               "replace /data/keep.json.tmp /data/keep.json"};
    EXPECT_EQ(files.log, expected);
}

TEST_F(WholeFileTest, AFailureLeavesTheOldFileAndNoTemporaryFile) {
    struct Case {
        std::string_view what;
        void (*fail)(FakeFileSystem&, const FilePath& temporary);
    };
    const Case cases[] = {
        {"a full disk", [](FakeFileSystem& f, const FilePath& t) { f.failsOnWrite.insert(t); }},
        {"a close that fails", [](FakeFileSystem& f, const FilePath& t) { f.failsOnClose.insert(t); }},
        {"a refused rename", [](FakeFileSystem& f, const FilePath&) { f.replaceFails = true; }},
    };
    for (const Case& c : cases) {
        FakeFileSystem fresh;
        fresh.files[path] = bytesOf("old");
        c.fail(fresh, temporary);
        EXPECT_FALSE(writeWholeFile(fresh, path, "new")) << c.what;
        EXPECT_EQ(fresh.files.at(path), bytesOf("old")) << c.what;
        EXPECT_EQ(fresh.files.count(temporary), 0u) << c.what;
        EXPECT_EQ(fresh.log.back(), "remove /data/keep.json.tmp") << c.what;
    }
}

TEST_F(WholeFileTest, AnUnwritableFolderMakesNothingAndRemovesNothing) {
    files.readOnly = true;
    EXPECT_FALSE(writeWholeFile(files, path, "new"));
    EXPECT_EQ(files.files.at(path), bytesOf("old"));
    // Whatever is there under the temporary name may be another writer's, which is still at it.
    EXPECT_EQ(files.log, std::vector<std::string>{"create /data/keep.json.tmp"});
}

TEST_F(WholeFileTest, ReadsAFileWholeUpToALimit) {
    EXPECT_EQ(readWholeFile(files, path, 3), "old");
    EXPECT_EQ(readWholeFile(files, path, 2), std::nullopt);
    EXPECT_EQ(readWholeFile(files, "/data/none.json", 100), std::nullopt);
    files.files["/data/empty.json"] = {};
    EXPECT_EQ(readWholeFile(files, "/data/empty.json", 100), "");
}

} // namespace
