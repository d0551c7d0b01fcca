#include "HammerThread.h"

#include "DemoGameLayout.h"
#include "GameMemory.h"
#include "HurtCode.h"

namespace demogame {

bool HammerThread::prepare() {
    void* const object = VirtualAlloc(nullptr, 0x1000, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (object == nullptr) {
        return false;
    }
    dummy_ = reinterpret_cast<uintptr_t>(object);
    at<uint32_t>(dummy_ + kHeroHealthOffset) = kHeroHealthStart;
    at<uint64_t>(kDummyAddress) = dummy_;
    return true;
}

void HammerThread::loop(void* self, const std::atomic<bool>& go) {
    auto& hammer = *static_cast<HammerThread*>(self);
    while (go.load(std::memory_order_relaxed)) {
        volatile uint32_t& health = at<uint32_t>(hammer.dummy_ + kHeroHealthOffset);
        if (health < kHurtPoints) {
            health = kHeroHealthStart;
        }
        demoHurtHero(hammer.dummy_);
        at<uint32_t>(kHammerCalls) = at<uint32_t>(kHammerCalls) + 1;
    }
}

} // namespace demogame
