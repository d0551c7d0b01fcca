#pragma once

#include "common/win32/WindowsApi.h"

#include <cstdint>
#include <memory>
#include <string>

namespace demogame {

// The world, the hero and the bag (DemoGameLayout.h): heap objects that a
// trainer reaches from the pointer in the executable's data. The game itself
// keeps its own pointers to them, so a trainer that bends a pointer of the
// chain changes what the trainer sees, never where the game writes.
class HeroObjects {
public:
    // Allocates and fills the objects (above 4 GiB in the x86_64 build),
    // points the executable's pointer at the world and publishes the
    // addresses. False, with `problem` set, when it cannot.
    [[nodiscard]] bool create(std::string& problem);

    // Allocates the hero object anew elsewhere with the same values (but a
    // serial of its own), points the world at it and frees the old one. False when no memory could be had.
    bool moveHero();

    // One tick: the drain code takes one point of the hero's health; at 0 it starts over.
    void drain();
    // One tick of a fight: the hurt code takes two points (or the health
    // starts over when fewer are left), and the calls are counted.
    void hurt();
    // One tick of the world: the heartbeat bit flips, and every kShieldTicks the shield loses a point.
    void beat();
    // The hero holds the next inventory slot.
    void nextSlot();

    [[nodiscard]] uint64_t world() const { return address(world_); }
    [[nodiscard]] uint64_t hero() const { return address(hero_); }
    [[nodiscard]] uint64_t bag() const { return address(bag_); }
    [[nodiscard]] uint32_t moves() const { return moves_; }

private:
    struct Release {
        void operator()(void* block) const { VirtualFree(block, 0, MEM_RELEASE); }
    };
    using Block = std::unique_ptr<void, Release>;

    [[nodiscard]] static Block allocate(uint32_t size);
    [[nodiscard]] static uint64_t address(const Block& block) { return reinterpret_cast<uintptr_t>(block.get()); }
    void publish() const;
    // The serial of the object made now: its process and its place in the moves.
    [[nodiscard]] uint32_t serial() const;

    Block world_;
    Block hero_;
    Block bag_;
    uint32_t moves_ = 0;
    uint32_t beats_ = 0;
};

} // namespace demogame
