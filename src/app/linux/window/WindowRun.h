#pragma once

#include <functional>
#include <memory>

class LinuxRuntime;
class TrainerWindow;
struct WindowFeedback;

// trainer-run's window beside its terminal view, as the program starts it:
// made before the trainer starts (the hotkey thread is told where its notices
// go before it runs), opened once the trainer runs, closed before the trainer stops.
class WindowRun {
public:
    // Whether a window is wanted and there is a display to put it on.
    [[nodiscard]] static bool wanted(bool noWindow);

    explicit WindowRun(LinuxRuntime& runtime);
    ~WindowRun();
    WindowRun(const WindowRun&) = delete;
    WindowRun& operator=(const WindowRun&) = delete;

    // Opens the window; false (said on standard error) when it cannot be had,
    // and the terminal view is all there is. `closed` runs on the window's
    // thread when the player closes it.
    bool open(std::function<void()> closed);
    // Closes the window and waits for its thread.
    void close();

private:
    LinuxRuntime& runtime_;
    // Shared with the hotkey thread's listener, which may outlive this object until the runtime stops.
    std::shared_ptr<WindowFeedback> feedback_;
    std::unique_ptr<TrainerWindow> window_;
};
