// The main window's frame: the About item of the system menu, and ending the program.
#include "e2e/KeyInput.h"
#include "e2e/TrainerSession.h"

namespace e2e {
namespace {

// Drives a running trainer from outside its process: a test brings it to the main window with
// openTrainer, posts a window message or taps a key, then looks at the boxes and the child
// process. Posted messages return before the trainer has handled them, so outcomes are waited for
// with a time limit. The tests that end the program check its exit code as well as its end.
constexpr WPARAM kAboutCommand = 16;

using WindowTest = TrainerSession;

TEST_F(WindowTest, AboutItemOpensTheAboutBoxAndEscClosesIt) {
    ASSERT_NO_FATAL_FAILURE(openTrainer(false));
    // The command is 16, or 0x10: Windows uses the low four bits of a WM_SYSCOMMAND parameter
    // itself, so an item's own id leaves them zero.
    ASSERT_TRUE(PostMessageW(main_, WM_SYSCOMMAND, kAboutCommand, 0));
    const auto about = waitForBox(trainer_.id(), kPatience);
    ASSERT_TRUE(about.has_value()) << "no About box";
    EXPECT_EQ(about->caption, "About Trainer");
    EXPECT_EQ(about->text, "This trainer is made with KestrelVantage");
    EXPECT_FALSE(IsWindowEnabled(main_)) << "the About box is modal";

    // A tapped key goes to whichever window has the focus, so the box must have it before Esc is
    // sent.
    ASSERT_TRUE(focusWindow(about->window, kPatience));
    ASSERT_TRUE(tapKey(kScanEsc));
    ASSERT_TRUE(waitGone(about->window, kPatience));
    EXPECT_TRUE(pollFor(kPatience, [&] { return IsWindowEnabled(main_) != 0; }));
    // Esc in the main window would end the program, so a process still running shows that the key
    // closed the box alone.
    EXPECT_TRUE(trainer_.running());
}

TEST_F(WindowTest, CloseRequestWhileTheAboutBoxIsUpEndsTheProgram) {
    ASSERT_NO_FATAL_FAILURE(openTrainer(false));
    ASSERT_TRUE(PostMessageW(main_, WM_SYSCOMMAND, kAboutCommand, 0));
    ASSERT_TRUE(waitForBox(trainer_.id(), kPatience).has_value()) << "no About box";
    // As the taskbar's close does: the request reaches the main window though the box disables it.
    ASSERT_TRUE(PostMessageW(main_, WM_CLOSE, 0, 0));
    EXPECT_EQ(trainer_.waitExit(kPromptExit), std::optional<DWORD>(0));
}

TEST_F(WindowTest, EscEndsTheProgramWithExitCodeZero) {
    ASSERT_NO_FATAL_FAILURE(openTrainer(true));
    ASSERT_TRUE(focusWindow(main_, kPatience));
    ASSERT_TRUE(tapKey(kScanEsc));
    EXPECT_EQ(trainer_.waitExit(kPromptExit), std::optional<DWORD>(0));
}

TEST_F(WindowTest, CloseBoxEndsTheProgramWithExitCodeZero) {
    ASSERT_NO_FATAL_FAILURE(openTrainer(true));
    ASSERT_TRUE(PostMessageW(main_, WM_CLOSE, 0, 0));
    EXPECT_EQ(trainer_.waitExit(kPromptExit), std::optional<DWORD>(0));
}

} // namespace
} // namespace e2e
