#include "HeroObjects.h"

#include "DemoGameLayout.h"
#include "DrainCode.h"
#include "HurtCode.h"
#include "GameMemory.h"

// The executable's pointer to the world object. Its section is linked at
// kWorldPointerOffset from the executable's base (see CMakeLists.txt), where
// a trainer names it as demogame.exe+1000.
__attribute__((section(".world"), used)) volatile uintptr_t demoWorldPointer = 0;

namespace demogame {

namespace {

constexpr uint64_t kFourGiB = uint64_t{1} << 32;
constexpr uint32_t kObjectBytes = 0x1000;

template <typename T>
volatile T& field(uint64_t object, uint32_t offset) {
    return at<T>(object + offset);
}

// A pointer stored in an object: as wide as the game's own pointers.
void storePointer(uint64_t object, uint32_t offset, uint64_t target) {
    field<uintptr_t>(object, offset) = static_cast<uintptr_t>(target);
}

} // namespace

HeroObjects::Block HeroObjects::allocate(uint32_t size) {
    // Top down: on 64-bit Windows (and Wine) that is far above 4 GiB, where
    // only a 64-bit pointer reaches; a 32-bit game gets what it can.
    Block block(VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT | MEM_TOP_DOWN, PAGE_READWRITE));
    if constexpr (sizeof(void*) == 8) {
        if (block && address(block) < kFourGiB) {
            block.reset();
        }
    }
    return block;
}

bool HeroObjects::create(std::string& problem) {
    const uint64_t base = reinterpret_cast<uintptr_t>(GetModuleHandleW(nullptr));
    if (reinterpret_cast<uintptr_t>(&demoWorldPointer) - base != kWorldPointerOffset) {
        problem = "the world pointer is not at its offset in the executable (a link without the pinned section?)";
        return false;
    }
    world_ = allocate(kObjectBytes);
    hero_ = allocate(kObjectBytes);
    bag_ = allocate(kObjectBytes);
    if (!world_ || !hero_ || !bag_) {
        problem = "cannot allocate the world, hero and bag objects above 4 GiB";
        return false;
    }
    field<uint32_t>(bag(), kBagGemsOffset) = kBagGemsStart;
    field<uint32_t>(hero(), kHeroHealthOffset) = kHeroHealthStart;
    field<uint32_t>(hero(), kHeroSerialOffset) = serial();
    field<uint32_t>(hero(), kHeroGoldOffset) = kHeroGoldStart;
    field<float>(hero(), kHeroEnergyOffset) = kHeroEnergyStart;
    storePointer(hero(), kHeroBagOffset, bag());
    storePointer(world(), kWorldHeroOffset, hero());
    field<uint8_t>(world(), kWorldFlagsOffset) = kWorldFlagsStart;
    storePointer(world(), kWorldSlotOffset, kSlotStart);
    for (uint32_t i = 0; i < kSlotCount; ++i) {
        const uint32_t slot = kWorldSlotsOffset + i * kSlotBytes;
        field<uint32_t>(world(), slot + kSlotCountOffset) = 10 * (i + 1);
        field<uint32_t>(world(), slot + kSlotItemOffset) = 100 + i;
        field<float>(world(), slot + kSlotWeightOffset) = 0.5f * static_cast<float>(i + 1);
    }
    demoWorldPointer = static_cast<uintptr_t>(world());

    for (uint32_t i = 0; i < kDrainSubSize; ++i) {
        if (demoDrainTag[kDrainSubOffset + i] != kDrainSub[i]) {
            problem = "the drain code does not hold the bytes of the layout";
            return false;
        }
    }
    for (uint32_t i = 0; i < kHurtSiteSize; ++i) {
        if (demoHurtTag[kHurtSiteOffset + i] != kHurtSite[i]) {
            problem = "the hurt code does not hold the bytes of the layout";
            return false;
        }
    }
    at<uint64_t>(kDrainCodeAddress) = reinterpret_cast<uintptr_t>(demoDrainTag);
    at<uint64_t>(kHurtCodeAddress) = reinterpret_cast<uintptr_t>(demoHurtTag);
    at<uint64_t>(kGameBase) = base;
    publish();
    return true;
}

bool HeroObjects::moveHero() {
    // The new block is taken before the old one goes, so it always lies elsewhere.
    Block moved = allocate(kObjectBytes);
    if (!moved) {
        return false;
    }
    for (uint32_t offset = 0; offset < kHeroSize; offset += 4) {
        field<uint32_t>(address(moved), offset) = field<uint32_t>(hero(), offset);
    }
    ++moves_;
    field<uint32_t>(address(moved), kHeroSerialOffset) = serial();
    storePointer(world(), kWorldHeroOffset, address(moved));
    hero_ = std::move(moved);
    publish();
    return true;
}

void HeroObjects::drain() {
    volatile uint32_t& health = field<uint32_t>(hero(), kHeroHealthOffset);
    if (health == 0) {
        health = kHeroHealthStart;
    } else {
        demoDrainHealth(&health);
    }
}

void HeroObjects::hurt() {
    volatile uint32_t& health = field<uint32_t>(hero(), kHeroHealthOffset);
    if (health < kHurtPoints) {
        health = kHeroHealthStart;
    } else {
        demoHurtHero(hero());
    }
    at<uint32_t>(kHurtCalls) = at<uint32_t>(kHurtCalls) + 1;
}

void HeroObjects::beat() {
    unsigned flags = field<uint8_t>(world(), kWorldFlagsOffset);
    flags ^= 1u << kHeartbeatBit;
    if (++beats_ % kShieldTicks == 0) {
        constexpr unsigned kLargest = (1u << kShieldBits) - 1;
        const unsigned shield = flags >> kShieldBit & kLargest;
        const unsigned next = shield == 0 ? kLargest : shield - 1;
        flags = (flags & ~(kLargest << kShieldBit)) | next << kShieldBit;
    }
    field<uint8_t>(world(), kWorldFlagsOffset) = static_cast<uint8_t>(flags);
}

void HeroObjects::nextSlot() {
    // A trainer may have written any index: the game takes it modulo its slots.
    const uintptr_t slot = field<uintptr_t>(world(), kWorldSlotOffset);
    storePointer(world(), kWorldSlotOffset, (slot + 1) % kSlotCount);
}

uint32_t HeroObjects::serial() const { return static_cast<uint32_t>(GetCurrentProcessId()) << 12 | (moves_ + 1); }

void HeroObjects::publish() const {
    at<uint64_t>(kWorldAddress) = world();
    at<uint64_t>(kHeroAddress) = hero();
    at<uint64_t>(kBagAddress) = bag();
    at<uint32_t>(kHeroMoves) = moves_;
}

} // namespace demogame
