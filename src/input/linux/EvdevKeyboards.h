#pragma once

#include "input/KeyboardDevice.h"
#include "input/linux/EvdevDecoding.h"
#include "input/linux/UniqueFd.h"

#include <poll.h>

#include <string>
#include <vector>

// The evdev keyboards of a directory (/dev/input/event*) that this process
// may read, where the system lets it (root, or the input group). They are
// never grabbed: the desktop and the game hear them as before. A keyboard
// plugged in later is opened when the directory says it appeared, or when
// its permissions change (which is how the system hands it to a user).
// Used by one thread at a time.
class EvdevKeyboards {
public:
    // What went missing since the last take.
    enum class Loss : uint8_t { None, Overflow, DeviceGone };

    explicit EvdevKeyboards(std::string directory);

    [[nodiscard]] size_t count() const { return devices_.size(); }
    // Appends the descriptors to wait on: every keyboard's, and the directory's watch.
    void addPollFds(std::vector<pollfd>& fds) const;
    // Reads what the keyboards hold and appends their key events, oldest first,
    // keyboard by keyboard; opens keyboards that appeared.
    [[nodiscard]] Loss take(std::vector<KeyEvent>& out);
    // Marks the keys down now on any keyboard in `state` (0x80).
    void keysDown(KeyStates& state) const;

private:
    struct Device {
        std::string path;
        UniqueFd fd;
        EvdevKeyDecoder decoder;
    };

    void openNew();

    std::string directory_;
    std::vector<Device> devices_;
    UniqueFd watch_; // inotify on the directory
};
