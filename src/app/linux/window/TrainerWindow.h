#pragma once

#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>

class GamePads;
class HotkeyFeedback;
class KeptBindings;
class KeyboardApi;
class TickClock;
class Trainer;
class TrainerControl;
class TrainerView;

// What the window works with; all of it outlives the window.
struct WindowServices {
    Trainer& trainer;
    TrainerView& view;
    TrainerControl& control;
    KeptBindings* kept;
    KeyboardApi& keyboard; // for the hotkey dialog's capture runs
    GamePads& pads;        // shared with the hotkey thread
    TickClock& clock;
    HotkeyFeedback& feedback;
};

// trainer-run's window on a thread of its own, named "window": SDL's video
// (held once per process beside the game controllers), its renderer (software
// where SDL_RENDER_DRIVER says so), Dear ImGui, and a loop that draws only
// when something changed (gamescope hands the focus to the window drawn last
// among a game's windows, so an idle window must not draw). The controllers
// drive it while it has the focus; otherwise their buttons are the game's.
// Destruction closes the window and joins the thread.
class TrainerWindow {
public:
    // Opens the window; `closed` runs on the window's thread when the player closes it.
    TrainerWindow(WindowServices services, std::function<void()> closed);
    ~TrainerWindow();
    TrainerWindow(const TrainerWindow&) = delete;
    TrainerWindow& operator=(const TrainerWindow&) = delete;

    // Why the window could not open (no display, SDL refused), once the thread knows; none when it is open.
    [[nodiscard]] std::optional<std::string> problem();

private:
    void run(const std::stop_token& stop);

    WindowServices services_;
    std::function<void()> closed_;
    std::promise<std::optional<std::string>> opened_;
    std::future<std::optional<std::string>> openedAnswer_ = opened_.get_future();
    std::optional<std::optional<std::string>> answer_;
    std::jthread thread_; // last: starts once the members it uses exist
};
