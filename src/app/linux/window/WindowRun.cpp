#include "app/linux/window/WindowRun.h"

#include "app/linux/LinuxRuntime.h"
#include "app/linux/window/GioNotices.h"
#include "app/linux/window/TrainerWindow.h"
#include "app/window/HotkeyFeedback.h"

#include <cstdio>
#include <cstdlib>

struct WindowFeedback {
    WindowFeedback(const Trainer& trainer, TickClock& clock) : notices(trainer, &desktop, clock) {}
    GioNotices desktop;
    HotkeyFeedback notices;
};

bool WindowRun::wanted(bool noWindow) {
    const auto named = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    return !noWindow && (named("DISPLAY") || named("WAYLAND_DISPLAY"));
}

WindowRun::WindowRun(LinuxRuntime& runtime)
    : runtime_(runtime), feedback_(std::make_shared<WindowFeedback>(runtime.trainer, runtime.clock)) {
    runtime.hotkeyPoller.onFired([feedback = feedback_](int row) { feedback->notices.rowFired(row); });
}

WindowRun::~WindowRun() {
    close();
}

bool WindowRun::open(std::function<void()> closed) {
    WindowServices services{runtime_.trainer, runtime_.view,  runtime_.control, &runtime_.keptBindings,
                            runtime_.keyboard, runtime_.pads, runtime_.clock,   feedback_->notices};
    window_ = std::make_unique<TrainerWindow>(services, std::move(closed));
    if (const auto problem = window_->problem()) {
        std::fprintf(stderr, "trainer-run: %s; the trainer is shown in the terminal\n", problem->c_str());
        window_.reset();
        return false;
    }
    return true;
}

void WindowRun::close() {
    window_.reset();
}
