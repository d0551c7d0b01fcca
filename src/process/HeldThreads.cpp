#include "process/HeldThreads.h"

#include "process/TargetThreads.h"

#include <vector>

namespace {

// Standing on the first byte is safe: the thread runs the new bytes from their start.
bool inside(uint64_t at, std::span<const CodeRange> ranges) {
    for (const CodeRange& r : ranges) {
        if (at > r.address && at - r.address < r.size) {
            return true;
        }
    }
    return false;
}

} // namespace

HeldThreads::HeldThreads(TargetThreads* threads, std::span<const CodeRange> ranges, const HoldPatience& patience)
    : threads_(threads) {
    if (threads_ == nullptr) {
        result_ = MemoryResult::Done;
        return;
    }
    std::vector<uint64_t> standing;
    for (unsigned attempt = 0; attempt < patience.tries; ++attempt) {
        if (attempt != 0 && patience.letRun) {
            patience.letRun();
        }
        standing.clear();
        ++holds_;
        if (!threads_->hold(standing)) {
            result_ = MemoryResult::ThreadsNotHeld; // the backend left none held
            return;
        }
        bool clear = true;
        for (const uint64_t at : standing) {
            clear = clear && !inside(at, ranges);
        }
        if (clear) {
            held_ = true;
            result_ = MemoryResult::Done;
            return;
        }
        threads_->release();
    }
    result_ = MemoryResult::CodeInUse;
}

HeldThreads::~HeldThreads() {
    if (held_) {
        threads_->release();
    }
}
