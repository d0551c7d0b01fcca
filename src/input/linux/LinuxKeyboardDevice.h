#pragma once

#include "common/linux/FileDescriptor.h"
#include "input/KeyboardDevice.h"
#include "input/linux/KeyEventMerge.h"
#include "input/linux/KeySource.h"

#include <chrono>
#include <deque>
#include <memory>
#include <vector>

// One keyboard device of trainer-run (see LinuxKeyboard): the keys of the X
// display and of the evdev keyboards, merged (KeyEventMerge), in scan codes.
// The DirectInput calls that have no meaning here (data format, cooperative
// level) succeed: the keys come whichever window has the focus. A wait polls
// the sources together with an eventfd that a stop request sets. A source
// that goes away (the display's server ended, a keyboard was unplugged) is
// reported once as lost input, so that the poller reads the whole state
// again, and the device goes on with what is left. Used by one thread at a
// time, but for the stop request.
class LinuxKeyboardDevice final : public KeyboardDevice {
public:
    // Either may be null: a system without a display, or without keyboards this process may read.
    LinuxKeyboardDevice(std::unique_ptr<KeySource> display, std::unique_ptr<KeySource> keyboards);

    // Whether neither source is there (any more).
    [[nodiscard]] bool empty() const;

    [[nodiscard]] int32_t setKeyboardFormat() override { return 0; }
    [[nodiscard]] int32_t setCooperativeLevel(NativeWindow, uint32_t) override { return 0; }
    [[nodiscard]] int32_t acquire() override;
    [[nodiscard]] int32_t readState(KeyStates& state) override;
    void unacquire() override {}
    [[nodiscard]] int32_t bufferEvents(uint32_t events) override;
    [[nodiscard]] int32_t readEvents(std::span<KeyEvent> out, size_t& count) override;
    [[nodiscard]] InputWait waitForInput(std::chrono::milliseconds timeout, const std::stop_token& stop) override;

private:
    struct Heard {
        std::unique_ptr<KeySource> source;
        KeyEventMerge::Source side;
    };

    void gather();
    [[nodiscard]] uint32_t nowMs() const;

    std::vector<Heard> sources_;
    KeyEventMerge merge_;
    std::vector<KeyEvent> incoming_; // kept, so that a read allocates nothing once grown
    std::deque<KeyEvent> pending_;   // merged, not yet handed out
    std::vector<pollfd> pollFds_;
    FileDescriptor stop_;   // eventfd: set by a stop request during a wait
    bool overflow_ = false; // events were lost; said with the last of those pending
    bool lost_ = false;     // a source went away; said at the next read
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};
