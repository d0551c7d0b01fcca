#pragma once

#include "app/RowFacts.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

class TickClock;
class Trainer;

// The desktop's notifications (org.freedesktop.Notifications), or none.
class DesktopNotices {
public:
    virtual ~DesktopNotices() = default;
    // Whether the session has a notification service.
    [[nodiscard]] virtual bool available() const = 0;
    // Sends one notice and returns at once.
    virtual void notify(std::string_view summary, std::string_view body) = 0;
};

// What a row switched by its hotkey says: "Бессмертие: Активно"; empty for a
// row whose button does nothing (an Inert row).
[[nodiscard]] std::string hotkeyNoticeText(const RowFacts& row);

// A short notice when a hotkey has switched a row while the player looks at
// something else (the game): a desktop notification where the session has a
// notification service, otherwise a line in the window for kShownMs. While
// the window has the focus the player sees the row change and nothing more
// is said. Nothing is ever drawn into the game.
//
// rowFired() comes from the hotkey thread, the rest from the window's;
// `mutex_` guards the line, a leaf lock.
class HotkeyFeedback {
public:
    static constexpr uint32_t kShownMs = 4000;

    // `desktop` may be null (no session bus); all of them outlive this object.
    HotkeyFeedback(const Trainer& trainer, DesktopNotices* desktop, TickClock& clock)
        : trainer_(trainer), desktop_(desktop), clock_(clock) {}

    void windowFocused(bool focused) { focused_.store(focused, std::memory_order_relaxed); }
    // Row `row`'s hotkey has just done what its button does.
    void rowFired(int row);
    // The window's notice line at `now`, while it is shown.
    [[nodiscard]] std::optional<std::string> line(uint32_t now) const;

private:
    const Trainer& trainer_;
    DesktopNotices* desktop_;
    TickClock& clock_;
    std::atomic<bool> focused_{false};
    mutable std::mutex mutex_;
    std::string line_;
    uint32_t since_ = 0;
};
