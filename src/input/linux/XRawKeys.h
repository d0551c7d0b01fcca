#pragma once

#include "input/linux/KeySource.h"

#include <memory>
#include <string>
#include <vector>

struct _XDisplay;

// The keys of an X display as XInput 2 raw key events, selected on the root
// window: they come whichever window has the focus (a Proton game's among
// them), grabs and input methods notwithstanding, and keys sent through XTest
// count too. Each object has a connection of its own and is used by one
// thread at a time. A connection that breaks (the server went away) ends
// nothing but this object's keys: the process goes on.
class XRawKeys final : public KeySource {
public:
    // Connects to `displayName` (empty: $DISPLAY) and selects the raw key
    // events; null when there is no display or it has no XInput 2.2.
    [[nodiscard]] static std::unique_ptr<XRawKeys> open(const std::string& displayName);
    ~XRawKeys() override;
    XRawKeys(const XRawKeys&) = delete;
    XRawKeys& operator=(const XRawKeys&) = delete;

    // Until the connection breaks.
    [[nodiscard]] bool present() const override { return !lost_; }
    // The connection's socket.
    void addPollFds(std::vector<pollfd>& fds) const override;
    // Events that Xlib has read from the socket already.
    [[nodiscard]] bool queued() override;
    // Gone once the connection broke.
    [[nodiscard]] Loss take(std::vector<KeyEvent>& out) override;
    bool keysDown(KeyStates& state) override;

private:
    struct Close {
        void operator()(_XDisplay* display) const;
    };
    XRawKeys(std::unique_ptr<_XDisplay, Close> display, int opcode);

    std::unique_ptr<_XDisplay, Close> display_;
    int opcode_; // XInputExtension's major opcode: its events carry it
    bool lost_ = false;
};
