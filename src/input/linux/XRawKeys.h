#pragma once

#include "input/KeyboardDevice.h"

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
class XRawKeys {
public:
    // Connects to `displayName` (empty: $DISPLAY) and selects the raw key
    // events; null when there is no display or it has no XInput 2.2.
    [[nodiscard]] static std::unique_ptr<XRawKeys> open(const std::string& displayName);
    ~XRawKeys();
    XRawKeys(const XRawKeys&) = delete;
    XRawKeys& operator=(const XRawKeys&) = delete;

    // The connection's socket, readable when events come.
    [[nodiscard]] int fd() const;
    // True once the connection broke: nothing more comes.
    [[nodiscard]] bool lost() const { return lost_; }
    // Events that Xlib has read from the socket already, which a wait on fd() would not see.
    [[nodiscard]] bool queued();
    // Appends the key events that have come, in scan codes, oldest first.
    void take(std::vector<KeyEvent>& out);
    // Marks the keys down now in `state` (0x80); false once the connection is lost.
    bool keysDown(KeyStates& state);

private:
    struct Close {
        void operator()(_XDisplay* display) const;
    };
    XRawKeys(std::unique_ptr<_XDisplay, Close> display, int opcode);

    std::unique_ptr<_XDisplay, Close> display_;
    int opcode_; // XInputExtension's major opcode: its events carry it
    bool lost_ = false;
};
