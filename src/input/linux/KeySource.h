#pragma once

#include "input/KeyboardDevice.h"

#include <poll.h>

#include <cstdint>
#include <vector>

// One place trainer-run hears keys from (the X display, the evdev
// keyboards), as LinuxKeyboardDevice needs it: descriptors to wait on, the
// key events that came, in scan codes, and the keys down now.
class KeySource {
public:
    // What a take found missing.
    enum class Loss : uint8_t {
        Nothing, // (not None: X11 takes that name for a macro)
        Overflow, // events were lost: the whole state tells what is down
        Gone,     // a part or all of the source went away (keys it held are up)
    };

    virtual ~KeySource() = default;
    // Whether anything is left to hear keys from.
    [[nodiscard]] virtual bool present() const = 0;
    // Appends the descriptors that become readable when keys come.
    virtual void addPollFds(std::vector<pollfd>& fds) const = 0;
    // Events read in already, which a wait on the descriptors would not see.
    [[nodiscard]] virtual bool queued() = 0;
    // Appends the key events that came, oldest first.
    [[nodiscard]] virtual Loss take(std::vector<KeyEvent>& out) = 0;
    // Marks the keys down now in `state` (0x80); false when the source could not tell.
    virtual bool keysDown(KeyStates& state) = 0;
};
