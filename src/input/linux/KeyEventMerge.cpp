#include "input/linux/KeyEventMerge.h"

bool KeyEventMerge::pass(Source source, KeyEvent event, uint32_t nowMs) {
    forgetBefore(nowMs);
    for (size_t i = 0; i < count_; ++i) {
        const Heard& heard = heard_[(first_ + i) % kHeld];
        if (heard.source != source && heard.event.code == event.code && heard.event.down == event.down) {
            // The echo: take the matched event out, keeping the others in order.
            for (size_t j = i; j + 1 < count_; ++j) {
                heard_[(first_ + j) % kHeld] = heard_[(first_ + j + 1) % kHeld];
            }
            --count_;
            return false;
        }
    }
    if (count_ == kHeld) {
        first_ = (first_ + 1) % kHeld;
        --count_;
    }
    heard_[(first_ + count_) % kHeld] = Heard{event, source, nowMs};
    ++count_;
    return true;
}

void KeyEventMerge::forgetBefore(uint32_t nowMs) {
    while (count_ > 0 && nowMs - heard_[first_].at > kEchoWindowMs) {
        first_ = (first_ + 1) % kHeld;
        --count_;
    }
}
