#pragma once

#include "common/linux/FileDescriptor.h"
#include "input/linux/KeySource.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <utility>
#include <vector>

// A source of keys set by the test: the events it heard, what the next take
// reports lost, the keys down. Its descriptor (an eventfd) is readable after
// hear() or signal() until the next take. Records its takes and state reads.
class FakeKeySource final : public KeySource {
public:
    bool isPresent = true;
    bool hasQueued = false;
    Loss nextLoss = Loss::Nothing;
    std::vector<uint8_t> down;
    bool tells = true; // what keysDown answers
    int takes = 0;
    int stateReads = 0;

    void hear(uint8_t code, bool isDown) {
        heard_.push_back(KeyEvent{code, isDown});
        signal();
    }
    void signal() const {
        const uint64_t one = 1;
        static_cast<void>(::write(fd_.get(), &one, sizeof one));
    }

    [[nodiscard]] bool present() const override { return isPresent; }
    void addPollFds(std::vector<pollfd>& fds) const override { fds.push_back(pollfd{fd_.get(), POLLIN, 0}); }
    [[nodiscard]] bool queued() override { return hasQueued; }
    [[nodiscard]] Loss take(std::vector<KeyEvent>& out) override {
        ++takes;
        uint64_t drained = 0;
        static_cast<void>(::read(fd_.get(), &drained, sizeof drained));
        out.insert(out.end(), heard_.begin(), heard_.end());
        heard_.clear();
        return std::exchange(nextLoss, Loss::Nothing);
    }
    bool keysDown(KeyStates& state) override {
        ++stateReads;
        for (const uint8_t code : down) {
            state[code] = 0x80;
        }
        return tells;
    }

private:
    FileDescriptor fd_{eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)};
    std::vector<KeyEvent> heard_;
};
