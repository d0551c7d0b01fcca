/*
 * Checks that FilePath finds the stem of a path and carries UTF-8 text and standard paths through
 * the system's native form unchanged. The stem cases are compared as UTF-8, so they run alike
 * where the native form differs.
 */
#include "model/FilePath.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FilePath, StemIsTheLastNameWithoutItsExtension) {
    struct Case {
        const char* path;
        const char* stem;
    };
    // Only the last dot begins an extension, and a leading dot does not, so ".hidden" stays whole.
    // A path that ends in a slash has no last name, hence the empty stem.
    const Case cases[] = {
        {"/games/trainer.exe", "trainer"},
        {"trainer.exe", "trainer"},
        {"/games/my.trainer.exe", "my.trainer"},
        {"/games/trainer", "trainer"},
        {"/games/.hidden", ".hidden"},
        {"/games/trainer.", "trainer"},
        {"/games/..", ".."},
        {"/games/", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FilePath::fromUtf8(c.path).stem().utf8(), c.stem) << c.path;
    }
}

#ifdef _WIN32
TEST(FilePath, StemOnWindowsStopsAtEitherSlash) {
    EXPECT_EQ(FilePath("C:\\games\\trainer.exe").stem().utf8(), "trainer");
    EXPECT_EQ(FilePath("C:\\games/trainer.exe").stem().utf8(), "trainer");
}
#endif

TEST(FilePath, Utf8TextSurvivesTheSystemForm) {
    const std::string text = "/игры/трейнер ☺.exe";
    const FilePath path = FilePath::fromUtf8(text);
    EXPECT_EQ(path.utf8(), text);
    EXPECT_EQ(path.stem().utf8(), "трейнер ☺");
}

TEST(FilePath, StandardPathKeepsItsNativeText) {
    const std::filesystem::path standard = std::filesystem::path("dir") / "file.bin";
    const FilePath path = standard;
    EXPECT_EQ(path.native(), standard.native());
    EXPECT_EQ(path, FilePath(standard.native()));
}

} // namespace
