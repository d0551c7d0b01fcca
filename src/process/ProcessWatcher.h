#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

class BoxCloser;
class MessageBoxes;
class ProcessSystem;
class SystemQuery;
class TargetProcess;
class Trainer;
class WalkPause;
class WindowTitle;

enum class WatcherState : uint8_t { Searching, Attached, Closed };

// Everything the watcher works with; none of it is owned.
struct WatcherServices {
    Trainer& trainer;
    ProcessSystem& system;
    SystemQuery& systemQuery;
    WindowTitle& title;
    MessageBoxes& boxes;
    BoxCloser* boxCloser; // null: a stop while the exit box is up waits for the user
    WalkPause& pause;
};

// Finds the target by file name, hands it to the trainer, waits for it to
// exit, tells the user and searches again, for as long as no stop is requested.
class ProcessWatcher {
public:
    static constexpr std::chrono::milliseconds kWalkInterval{500};
    static constexpr std::string_view kFoundTitle = " - OK; Sys = ";
    static constexpr std::string_view kSearchingTitle = " - Searching...";
    static constexpr std::string_view kExitText = "Process was closed! Searching...\nПроцесс закрыт! Идет поиск...";
    static constexpr std::string_view kExitCaption = "Error!";

    explicit ProcessWatcher(WatcherServices services);

    // Searching, Attached, Closed, Searching ... until `stop` is requested; then
    // returns from whatever state it is in without touching the title again.
    void run(std::stop_token stop);

    [[nodiscard]] WatcherState state() const { return state_.load(); }

private:
    // Walks every kWalkInterval until the target is open; null when stopped first.
    std::shared_ptr<TargetProcess> search(std::stop_token stop);
    void showExitBox(std::stop_token stop);
    void setTitle(std::string_view suffix, std::string_view description = {});

    WatcherServices services_;
    std::atomic<WatcherState> state_{WatcherState::Searching};
};
