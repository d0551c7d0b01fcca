// Trainers whose package or archive is damaged: the messages, a clean end and
// no temporary file left behind.
#include "e2e/TrainerPackages.h"
#include "e2e/TrainerSession.h"

namespace e2e {
namespace {

// The caption and text that one message box must show, compared exactly.
struct Box {
    std::string caption;
    std::string text;
};

const Box kInitFailed{"Ошибка", "Ошибка при инициализации трейнера"};
const Box kDamaged{"Ошибка", "Внутренняя структура трейнера повреждена!"};
const Box kLoadFailed{"Ошибка", "Ошибка загрузки трейнера"};

class BrokenPackagesTest : public TrainerSession {
protected:
    // Starts folder/`name`, answers the boxes one by one and checks them against `expected`.
    void expectBoxes(const std::vector<Box>& expected) {
        // Order matters: each box is answered before the next is awaited, so `expected` lists them
        // as they appear. A missing box ends the loop, since there is nothing left to press.
        for (const Box& want : expected) {
            const auto box = waitForBox(trainer_.id(), kPatience);
            ASSERT_TRUE(box.has_value()) << "no box \"" << want.text << "\"";
            EXPECT_EQ(box->caption, want.caption);
            EXPECT_EQ(box->text, want.text);
            EXPECT_EQ(findMainWindow(trainer_.id()), nullptr) << "the main window shows after the boxes";
            ASSERT_TRUE(pressOk(*box, kPatience));
        }
    }

    // A rejected archive leaves the bare main window: default title, no threads.
    void expectBareMainWindowThenClose() {
        // The trainer keeps running after a rejected archive, so it has to be closed here. Waiting
        // for its exit also lets callers compare the temporary files afterwards, when the process
        // is gone.
        main_ = waitForMainWindow(trainer_.id(), kPatience);
        ASSERT_NE(main_, nullptr);
        EXPECT_EQ(title(), kDefaultTitle);
        EXPECT_FALSE(findBox(trainer_.id()).has_value());
        ASSERT_TRUE(PostMessageW(main_, WM_CLOSE, 0, 0));
        EXPECT_EQ(trainer_.waitExit(kPromptExit), std::optional<DWORD>(0));
    }

    std::vector<std::byte> goodArchive() {
        std::string error;
        auto archive = archiveFor(kTestTrainer, error);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. On failure the caller gets an empty archive.
        EXPECT_FALSE(archive.empty()) << error;
        return archive;
    }
};

TEST_F(BrokenPackagesTest, RuntimeWithoutPackageSaysSoAndEndsWithExitCodeZero) {
    // Taken before the trainer starts and compared after it ends, so temporary files that were
    // already there do not count against it.
    const auto tempBefore = leftoverTempFiles();
    ASSERT_NO_FATAL_FAILURE(copyRuntime("bare.exe"));
    ASSERT_NO_FATAL_FAILURE(startTrainer("bare.exe"));
    ASSERT_NO_FATAL_FAILURE(expectBoxes({kInitFailed}));
    // No main window follows in this case: answering the single box is enough to end the process,
    // with code 0.
    EXPECT_EQ(trainer_.waitExit(kPromptExit), std::optional<DWORD>(0));
    EXPECT_EQ(leftoverTempFiles(), tempBefore);
}

TEST_F(BrokenPackagesTest, WrongSignatureIsRejectedWithTheLoadersMessage) {
    const auto tempBefore = leftoverTempFiles();
    std::vector<std::byte> archive = goodArchive();
    // The write to index 1 below needs at least two bytes, and an archive that could not be built
    // is empty.
    ASSERT_GT(archive.size(), 2u);
    archive[1] = std::byte{'X'}; // the first letter of the signature, after its length byte
    ASSERT_NO_FATAL_FAILURE(packArchive(archive, "signature.exe"));
    ASSERT_NO_FATAL_FAILURE(startTrainer("signature.exe"));
    // Two boxes come in a row for one bad archive, first the damage and then the failed load.
    ASSERT_NO_FATAL_FAILURE(expectBoxes({kDamaged, kLoadFailed}));
    ASSERT_NO_FATAL_FAILURE(expectBareMainWindowThenClose());
    EXPECT_EQ(leftoverTempFiles(), tempBefore);
}

TEST_F(BrokenPackagesTest, TruncatedArchiveIsRejectedWithTheLoadersMessage) {
    const auto tempBefore = leftoverTempFiles();
    std::vector<std::byte> archive = goodArchive();
    // Cutting off the second half leaves the signature at the front intact, so here it is the
    // missing data that must cause the rejection.
    archive.resize(archive.size() / 2);
    ASSERT_NO_FATAL_FAILURE(packArchive(archive, "truncated.exe"));
    ASSERT_NO_FATAL_FAILURE(startTrainer("truncated.exe"));
    ASSERT_NO_FATAL_FAILURE(expectBoxes({kDamaged, kLoadFailed}));
    ASSERT_NO_FATAL_FAILURE(expectBareMainWindowThenClose());
    EXPECT_EQ(leftoverTempFiles(), tempBefore);
}

} // namespace
} // namespace e2e
