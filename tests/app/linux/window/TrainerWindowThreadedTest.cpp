// trainer-run's window on its own thread beside the threads that change
// what it shows: rows switched by the control, hotkeys' notices, the title
// and the status line, with SDL's display-less video driver. Run under
// ThreadSanitizer, it shows a race between the window and any of them.
#include "app/Startup.h"
#include "app/TrainerControl.h"
#include "app/TrainerOnView.h"
#include "app/TrainerView.h"
#include "app/linux/window/TrainerWindow.h"
#include "app/window/HotkeyFeedback.h"
#include "common/posix/SteadyTickClock.h"
#include "fakes/FakeDesktopNotices.h"
#include "fakes/FakeGamePads.h"
#include "fakes/FakeKeyboard.h"
#include "fakes/FakeProcessMemory.h"
#include "model/CodePage.h"
#include "model/Trainer.h"
#include "process/TrainerTarget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

constexpr int kRows = 4;
constexpr int kChanges = 200;

TEST(TrainerWindowThreadedTest, TheWindowDrawsWhileOtherThreadsChangeWhatItShows) {
    // No display is needed, and none is touched.
    ASSERT_EQ(setenv("SDL_VIDEODRIVER", "dummy", 1), 0);
    ASSERT_EQ(setenv("SDL_RENDER_DRIVER", "software", 1), 0);

    const auto codePage = codePageFor(1251);
    TrainerView view(*codePage);
    Trainer trainer;
    const auto memory = std::make_shared<FakeProcessMemory>();
    ASSERT_TRUE(attachRowsOnView(trainer, view, *codePage, memory, kRows, [](int) { return EntryKind::Toggle; }));

    TrainerControl control(trainer, view);
    FakeKeyboard keyboard;
    FakeGamePads pads;
    SteadyTickClock clock;
    FakeDesktopNotices noService(false);
    HotkeyFeedback feedback(trainer, &noService, clock);
    std::atomic<bool> closed{false};
    {
        TrainerWindow window(WindowServices{trainer, view, control, nullptr, keyboard, pads, clock, feedback},
                             [&closed] { closed = true; });
        ASSERT_EQ(window.problem(), std::nullopt);
        std::thread hotkeys([&] {
            for (int i = 0; i < kChanges; ++i) {
                feedback.rowFired(i % kRows);
                pads.press(0, static_cast<PadButtons>(i % 2));
            }
        });
        int pressed = 0;
        for (int i = 0; i < kChanges; ++i) {
            pressed += control.press(i % kRows) ? 0 : 1; // none: the press was carried out
            view.setTitle("Trainer " + std::to_string(i));
            view.show("status " + std::to_string(i));
            std::this_thread::sleep_for(std::chrono::milliseconds(1)); // the window draws in between
        }
        hotkeys.join();
        EXPECT_EQ(pressed, kChanges);
    } // the window closes and its thread is joined
    EXPECT_FALSE(closed.load()) << "only a player closes the window";
}

} // namespace
