#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

// What a transfer does with the bytes of a page.
enum class PageAccess : uint8_t { Read = 1, Write = 2 };

// What the protection changes of one attached target taught about its pages:
// for each page seen, whether the protection it had before our change already
// allowed a read, a write. A transfer on a page known to allow it needs no
// protection change around it.
//
// Pages of 4 KiB, the finest unit of protection on every x86 system. The table
// is direct-mapped and fixed in size: a page that meets another in its slot
// replaces it, and a page not in the table simply counts as unknown. Every slot
// is one atomic word, so any thread reads, learns and forgets without a lock.
class PageKnowledge {
public:
    static constexpr unsigned kPageShift = 12;
    static constexpr size_t kSlots = 1024;

    // The page of `address` had protection `previous` (a PAGE_* value).
    void learn(uint64_t address, uint32_t previous);
    // True when every page of the `size` bytes at `address` (the page of
    // `address` alone when `size` is 0) is known to allow `access`.
    [[nodiscard]] bool allows(uint64_t address, size_t size, PageAccess access) const;
    // True when every page of those bytes is known and none of them may be
    // executed: bytes there are no code that a game thread could be running.
    [[nodiscard]] bool knownData(uint64_t address, size_t size) const;
    // Forgets the pages of the `size` bytes at `address` (the one page when 0).
    void forget(uint64_t address, size_t size);

    // The accesses a protection allows without a change: none for a guard or
    // no-access page, nor for one that may only be executed.
    [[nodiscard]] static uint8_t accessesOf(uint32_t protection);
    // Whether a protection lets the processor run code from the page.
    [[nodiscard]] static bool executes(uint32_t protection);

private:
    [[nodiscard]] static size_t slotOf(uint64_t page);

    // (page << 3) | kCode when the page may be executed | accesses; 0 is an
    // empty slot (a page is stored only with an access).
    std::array<std::atomic<uint64_t>, kSlots> slots_{};
};
