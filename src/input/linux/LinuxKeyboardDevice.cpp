#include "input/linux/LinuxKeyboardDevice.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace {

constexpr int32_t kOutOfMemory = static_cast<int32_t>(0x8007000EU); // E_OUTOFMEMORY

} // namespace

LinuxKeyboardDevice::LinuxKeyboardDevice(std::unique_ptr<KeySource> display, std::unique_ptr<KeySource> keyboards) {
    if (display != nullptr) {
        sources_.push_back(Heard{std::move(display), KeyEventMerge::Source::Display});
    }
    if (keyboards != nullptr) {
        sources_.push_back(Heard{std::move(keyboards), KeyEventMerge::Source::Devices});
    }
}

bool LinuxKeyboardDevice::empty() const {
    return std::ranges::none_of(sources_, [](const Heard& h) { return h.source->present(); });
}

int32_t LinuxKeyboardDevice::acquire() {
    return empty() ? kInputLost : 0;
}

int32_t LinuxKeyboardDevice::readState(KeyStates& state) {
    state.fill(0);
    for (const Heard& heard : sources_) {
        if (heard.source->present() && !heard.source->keysDown(state)) {
            lost_ = true;
        }
    }
    return empty() ? kInputLost : 0;
}

int32_t LinuxKeyboardDevice::bufferEvents(uint32_t) {
    // Both sources keep what has not been read (Xlib's queue, the kernel's
    // buffer): the number of events asked for needs no buffer of ours.
    stop_.reset(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    return stop_ ? 0 : kOutOfMemory;
}

uint32_t LinuxKeyboardDevice::nowMs() const {
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void LinuxKeyboardDevice::gather() {
    const uint32_t now = nowMs();
    for (const Heard& heard : sources_) {
        if (!heard.source->present()) {
            continue;
        }
        incoming_.clear();
        const KeySource::Loss loss = heard.source->take(incoming_);
        for (const KeyEvent& event : incoming_) {
            if (merge_.pass(heard.side, event, now)) {
                pending_.push_back(event);
            }
        }
        overflow_ = overflow_ || loss == KeySource::Loss::Overflow;
        lost_ = lost_ || loss == KeySource::Loss::Gone;
    }
}

int32_t LinuxKeyboardDevice::readEvents(std::span<KeyEvent> out, size_t& count) {
    count = 0;
    gather();
    if (lost_) {
        // What came before the loss is stale once the whole state is read again.
        lost_ = false;
        overflow_ = false;
        pending_.clear();
        return kInputLost;
    }
    count = std::min(out.size(), pending_.size());
    std::copy_n(pending_.begin(), count, out.begin());
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(count));
    if (overflow_ && pending_.empty()) {
        overflow_ = false;
        return kBufferOverflow;
    }
    return 0;
}

InputWait LinuxKeyboardDevice::waitForInput(std::chrono::milliseconds timeout, const std::stop_token& stop) {
    if (stop.stop_requested()) {
        return InputWait::Stopped;
    }
    if (!pending_.empty() || lost_ ||
        std::ranges::any_of(sources_, [](const Heard& h) { return h.source->present() && h.source->queued(); })) {
        return InputWait::Input;
    }
    uint64_t drained = 0;
    static_cast<void>(::read(stop_.get(), &drained, sizeof drained)); // set for an earlier wait's token
    const std::stop_callback onStop(stop, [fd = stop_.get()] {
        const uint64_t one = 1;
        static_cast<void>(::write(fd, &one, sizeof one));
    });
    pollFds_.clear();
    pollFds_.push_back(pollfd{stop_.get(), POLLIN, 0});
    for (const Heard& heard : sources_) {
        if (heard.source->present()) {
            heard.source->addPollFds(pollFds_);
        }
    }
    const auto ms = static_cast<int>(std::clamp<int64_t>(timeout.count(), 0, INT32_MAX));
    const int ready = poll(pollFds_.data(), pollFds_.size(), ms);
    if (stop.stop_requested()) {
        return InputWait::Stopped;
    }
    if (ready <= 0) {
        return InputWait::TimedOut; // EINTR too: the caller waits again
    }
    const bool input =
        std::any_of(pollFds_.begin() + 1, pollFds_.end(), [](const pollfd& p) { return p.revents != 0; });
    return input ? InputWait::Input : InputWait::TimedOut;
}
