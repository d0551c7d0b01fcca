#pragma once

#include "fakes/FakeProcessMemory.h"

#include <functional>
#include <memory>

// A game whose memory is the fake's, with a hook before each write and region
// query: a game that changes under the trainer's hands, and a witness of the
// model's lock.
class HookedMemory final : public ProcessMemory {
public:
    explicit HookedMemory(std::shared_ptr<FakeProcessMemory> memory) : memory_(std::move(memory)) {}
    std::function<bool(uint64_t address)> beforeWrite; // false refuses the write
    std::function<void()> beforeQuery;

    bool protect(uint64_t address, uint32_t protection, uint32_t& previous) override {
        return memory_->protect(address, protection, previous);
    }
    bool read(uint64_t address, std::span<std::byte> out, size_t& moved) override {
        return memory_->read(address, out, moved);
    }
    bool write(uint64_t address, std::span<const std::byte> in, size_t& moved) override {
        if (beforeWrite && !beforeWrite(address)) {
            moved = 0;
            return false;
        }
        return memory_->write(address, in, moved);
    }
    bool query(uint64_t address, MemoryRegion& region) override {
        if (beforeQuery) {
            beforeQuery();
        }
        return memory_->query(address, region);
    }
    bool allocate(uint64_t address, uint64_t size, uint32_t protection, uint64_t& allocated) override {
        return memory_->allocate(address, size, protection, allocated);
    }
    bool deallocate(uint64_t address) override { return memory_->deallocate(address); }
    void flushInstructions(uint64_t address, uint64_t size) override { memory_->flushInstructions(address, size); }

private:
    std::shared_ptr<FakeProcessMemory> memory_;
};
