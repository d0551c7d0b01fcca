#pragma once

#include "app/window/HotkeyFeedback.h"

#include <memory>

struct _GDBusConnection;

// Desktop notifications through the session bus (GLib's GDBus): the
// org.freedesktop.Notifications service, running or started by the bus on
// demand. Looked for once, at construction; a notice is sent without waiting
// for an answer, so the hotkey thread never waits for the desktop. Any thread
// may notify.
class GioNotices final : public DesktopNotices {
public:
    GioNotices();
    ~GioNotices() override;
    GioNotices(const GioNotices&) = delete;
    GioNotices& operator=(const GioNotices&) = delete;

    [[nodiscard]] bool available() const override { return available_; }
    void notify(std::string_view summary, std::string_view body) override;

private:
    struct Unref {
        void operator()(_GDBusConnection* bus) const;
    };
    std::unique_ptr<_GDBusConnection, Unref> bus_;
    bool available_ = false;
};
