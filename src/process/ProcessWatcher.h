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
struct MissedTarget;
class TargetProcess;
class TargetSearches;
class Trainer;
class WalkPause;
class WindowTitle;

enum class WatcherState : uint8_t { Searching, Attached, Closed };

// Everything the watcher works with; none of it is owned.
struct WatcherServices {
    Trainer& trainer;
    TargetSearches& searches; // how the game is looked for on this system
    WindowTitle& title;
    MessageBoxes& boxes;
    BoxCloser* boxCloser; // null: a stop while the exit box is up waits for the user
    WalkPause& pause;
};

// Finds the target by file name (through the searches of its system), hands
// it to the trainer, waits for it to exit, tells the user and searches again,
// for as long as no stop is requested.
// While the target runs but cannot be taken, the title says why.
class ProcessWatcher {
public:
    static constexpr std::chrono::milliseconds kWalkInterval{500};
    static constexpr std::string_view kFoundTitle = " - OK; Sys = ";
    static constexpr std::string_view kSearchingTitle = " - Searching...";
    static constexpr std::string_view kExitText = "Process was closed! Searching...\nПроцесс закрыт! Идет поиск...";
    static constexpr std::string_view kExitCaption = "Error!";
    // " - game.exe found, but it cannot be opened: <the system's reason>"
    static constexpr std::string_view kRefusedTitle = " found, but it cannot be opened: ";
    static constexpr std::string_view kRunAsAdministrator = " Run the trainer as administrator.";
    static constexpr uint32_t kAccessDenied = 5; // ERROR_ACCESS_DENIED

    explicit ProcessWatcher(WatcherServices services);

    // Searching, Attached, Closed, Searching ... until `stop` is requested; then
    // returns from whatever state it is in without touching the title again.
    void run(std::stop_token stop);

    [[nodiscard]] WatcherState state() const { return state_.load(); }

private:
    // Walks every kWalkInterval until the target is open; null when stopped first.
    std::shared_ptr<TargetProcess> search(std::stop_token stop);
    void showExitBox(std::stop_token stop);
    // Why the target that runs cannot be followed, in the title.
    void showMissed(const MissedTarget& missed);
    // Sets the title to titleText(...) unless it shows that text already: each
    // title goes to the window's thread, so none is sent per walk.
    void setTitle(std::string_view ansiSuffix, std::string_view utf8Tail = {});
    // trainerTitle + `ansiSuffix` (ANSI, like the title) in UTF-8, + `utf8Tail`.
    [[nodiscard]] std::string titleText(std::string_view ansiSuffix, std::string_view utf8Tail = {}) const;

    WatcherServices services_;
    std::atomic<WatcherState> state_{WatcherState::Searching};
    std::string shownTitle_; // the title's text as the watcher last set it (watcher thread only)
};
