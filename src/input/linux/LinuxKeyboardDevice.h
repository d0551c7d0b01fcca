#pragma once

#include "input/KeyboardDevice.h"
#include "input/linux/EvdevKeyboards.h"
#include "input/linux/KeyEventMerge.h"
#include "input/linux/UniqueFd.h"
#include "input/linux/XRawKeys.h"

#include <chrono>
#include <deque>
#include <memory>
#include <vector>

// One keyboard device of trainer-run (see LinuxKeyboard): the X display's
// keys and the evdev keyboards' merged (KeyEventMerge), in scan codes. The
// DirectInput calls that have no meaning here (data format, cooperative
// level) succeed: the keys come from the root window, whichever window has
// the focus. A wait polls the sources together with an eventfd that a stop
// request sets. A source that breaks (the display went away, a keyboard was
// unplugged) is dropped and reported once as lost input, so that the poller
// reads the whole state again; the device goes on with what is left.
// Used by one thread at a time, but for the stop request.
class LinuxKeyboardDevice final : public KeyboardDevice {
public:
    LinuxKeyboardDevice(std::unique_ptr<XRawKeys> display, std::unique_ptr<EvdevKeyboards> keyboards);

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
    void gather();
    [[nodiscard]] uint32_t nowMs() const;

    std::unique_ptr<XRawKeys> display_;
    std::unique_ptr<EvdevKeyboards> keyboards_;
    KeyEventMerge merge_;
    std::vector<KeyEvent> incoming_; // kept, so that a read allocates nothing once grown
    std::deque<KeyEvent> pending_;   // merged, not yet handed out
    std::vector<pollfd> pollFds_;
    UniqueFd stop_;        // eventfd: set by a stop request during a wait
    bool overflow_ = false; // events were lost; said with the last of those pending
    bool lost_ = false;     // a source broke; said at the next read
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};
