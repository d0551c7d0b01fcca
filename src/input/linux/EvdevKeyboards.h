#pragma once

#include "common/linux/FileDescriptor.h"
#include "input/linux/EvdevDecoding.h"
#include "input/linux/KeySource.h"

#include <string>
#include <vector>

// The evdev keyboards of a directory (/dev/input/event*) that this process
// may read, where the system lets it (root, or the input group). They are
// never grabbed: the desktop and the game hear them as before. A keyboard
// plugged in later is opened when the directory says it appeared, or when
// its permissions change (which is how the system hands it to a user).
// Used by one thread at a time.
class EvdevKeyboards final : public KeySource {
public:
    explicit EvdevKeyboards(std::string directory);

    [[nodiscard]] size_t count() const { return devices_.size(); }
    // While a keyboard is open.
    [[nodiscard]] bool present() const override { return !devices_.empty(); }
    // Every keyboard's descriptor, and the directory's watch.
    void addPollFds(std::vector<pollfd>& fds) const override;
    // The kernel keeps what has not been read.
    [[nodiscard]] bool queued() override { return false; }
    // Keyboard by keyboard; opens keyboards that appeared. Gone when one was unplugged.
    [[nodiscard]] Loss take(std::vector<KeyEvent>& out) override;
    // Any keyboard's.
    bool keysDown(KeyStates& state) override;

private:
    struct Device {
        std::string path;
        FileDescriptor fd;
        EvdevKeyDecoder decoder;
    };

    void openNew();

    std::string directory_;
    std::vector<Device> devices_;
    FileDescriptor watch_; // inotify on the directory
};
