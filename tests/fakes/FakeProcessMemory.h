#pragma once

#include "process/ProcessMemory.h"

#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

// A target process's memory for tests: sparse mapped bytes, a protection per
// 4 KiB page, and switches that refuse or shorten calls. Records every call.
//
// Regions: those declared with setRegion(), else each run of mapped pages of
// one protection is one committed image region (so that a module mapped here
// counts as loaded), and the stretch between runs one free region.
class FakeProcessMemory final : public ProcessMemory {
public:
    enum class Op { Protect, Read, Write, Query, Allocate, Flush };
    struct Call {
        Op op;
        uint64_t address;
        size_t size;          // bytes asked for; 0 for Protect
        uint32_t protection;  // the protection asked for (Protect only)
        friend bool operator==(const Call&, const Call&) = default;
    };

    static constexpr uint32_t kReadWrite = 0x04;

    // Maps `data` at `address`.
    void map(uint64_t address, std::vector<uint8_t> data) {
        std::lock_guard lock(mutex_);
        for (size_t i = 0; i < data.size(); ++i) {
            bytes_[address + i] = data[i];
        }
    }
    void mapU32(uint64_t address, uint32_t v) {
        map(address, {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                      static_cast<uint8_t>(v >> 24)});
    }
    // Unmaps the bytes of [address, address + size).
    void unmap(uint64_t address, uint64_t size) {
        std::lock_guard lock(mutex_);
        bytes_.erase(bytes_.lower_bound(address), bytes_.lower_bound(address + size));
    }
    // Declares the region [base, base + size), ahead of what the mapped bytes say.
    void setRegion(MemoryRegion region) {
        std::lock_guard lock(mutex_);
        std::erase_if(regions_, [&](const MemoryRegion& r) { return r.base == region.base; });
        regions_.push_back(region);
    }
    [[nodiscard]] std::vector<uint8_t> peek(uint64_t address, size_t size) const {
        std::lock_guard lock(mutex_);
        std::vector<uint8_t> out;
        for (size_t i = 0; i < size; ++i) {
            const auto it = bytes_.find(address + i);
            out.push_back(it == bytes_.end() ? 0xEE : it->second);
        }
        return out;
    }
    [[nodiscard]] std::vector<Call> takeCalls() {
        std::lock_guard lock(mutex_);
        return std::exchange(calls_, {});
    }
    [[nodiscard]] uint32_t protectionAt(uint64_t address) const {
        std::lock_guard lock(mutex_);
        return protectionLocked(address);
    }
    // The protection of the page that holds `address`.
    void setProtection(uint64_t address, uint32_t protection) {
        std::lock_guard lock(mutex_);
        protections_[address >> kPageShift] = protection;
    }

    bool refuseProtect = false;
    std::set<uint64_t> refuseWritesAt; // write calls at these addresses fail
    size_t shortenBy = 0;              // successful transfers move this many bytes fewer
    bool readsFailWhole = false;       // a read that runs into unmapped memory fails, as on Windows
    // Transfers honour the protection of the first page, as Windows' memory
    // calls do (Wine's go through any protection).
    bool enforceProtection = false;

    bool protect(uint64_t address, uint32_t newProtection, uint32_t& previous) override {
        std::lock_guard lock(mutex_);
        calls_.push_back({Op::Protect, address, 0, newProtection});
        if (refuseProtect) {
            return false;
        }
        previous = protectionLocked(address);
        protections_[address >> kPageShift] = newProtection;
        return true;
    }

    bool read(uint64_t address, std::span<std::byte> out, size_t& moved) override {
        std::lock_guard lock(mutex_);
        calls_.push_back({Op::Read, address, out.size(), 0});
        moved = 0;
        if (enforceProtection && !readable(protectionLocked(address))) {
            return false;
        }
        if (!out.empty() && !bytes_.contains(address)) {
            return false;
        }
        const size_t wanted = out.size() - std::min(shortenBy, out.size());
        for (; moved < wanted; ++moved) {
            const auto it = bytes_.find(address + moved);
            if (it == bytes_.end() && readsFailWhole) {
                moved = 0;
                return false;
            }
            if (it == bytes_.end()) {
                break; // ran into unmapped memory: a short read
            }
            out[moved] = static_cast<std::byte>(it->second);
        }
        return true;
    }

    bool write(uint64_t address, std::span<const std::byte> in, size_t& moved) override {
        std::lock_guard lock(mutex_);
        calls_.push_back({Op::Write, address, in.size(), 0});
        moved = 0;
        if (enforceProtection && !writable(protectionLocked(address))) {
            return false;
        }
        if (refuseWritesAt.contains(address) || (!in.empty() && !bytes_.contains(address))) {
            return false;
        }
        const size_t wanted = in.size() - std::min(shortenBy, in.size());
        for (; moved < wanted && bytes_.contains(address + moved); ++moved) {
            bytes_[address + moved] = static_cast<uint8_t>(in[moved]);
        }
        return true;
    }

    bool query(uint64_t address, MemoryRegion& region) override {
        std::lock_guard lock(mutex_);
        calls_.push_back({Op::Query, address, 0, 0});
        for (const MemoryRegion& r : regions_) {
            if (address >= r.base && address - r.base < r.size) {
                region = r;
                return true;
            }
        }
        const uint64_t page = address >> kPageShift;
        if (!pageMapped(page)) {
            // Free up to the next mapped byte.
            const auto next = bytes_.lower_bound(page << kPageShift);
            const auto previous = bytes_.lower_bound(page << kPageShift) == bytes_.begin()
                                      ? bytes_.end()
                                      : std::prev(bytes_.lower_bound(page << kPageShift));
            region.base = previous == bytes_.end() ? 0 : ((previous->first >> kPageShift) + 1) << kPageShift;
            const uint64_t end = next == bytes_.end() ? UINT64_MAX : (next->first >> kPageShift) << kPageShift;
            region.size = end - region.base;
            region.allocationBase = 0;
            region.state = MemoryRegion::kFree;
            region.protection = 0;
            region.type = 0;
            return true;
        }
        const uint32_t protection = protectionLocked(address);
        uint64_t first = page;
        while (first > 0 && pageMapped(first - 1) && protectionOfPage(first - 1) == protection) {
            --first;
        }
        uint64_t last = page;
        while (pageMapped(last + 1) && protectionOfPage(last + 1) == protection) {
            ++last;
        }
        region.base = first << kPageShift;
        region.size = (last - first + 1) << kPageShift;
        region.allocationBase = region.base;
        region.state = MemoryRegion::kCommit;
        region.protection = protection;
        region.type = MemoryRegion::kImage;
        return true;
    }

    // Allocations map zeros of the protection asked for, where free (address
    // 0: at `nextAnywhere`); `refuseAllocations` refuses them all.
    bool refuseAllocations = false;
    uint64_t nextAnywhere = 0x30000000;

    bool allocate(uint64_t address, uint64_t size, uint32_t protection, uint64_t& allocated) override {
        std::lock_guard lock(mutex_);
        calls_.push_back({Op::Allocate, address, static_cast<size_t>(size), protection});
        if (refuseAllocations || size == 0) {
            return false;
        }
        const uint64_t at = address != 0 ? address : nextAnywhere;
        const auto first = bytes_.lower_bound(at);
        if (first != bytes_.end() && first->first < at + size) {
            return false; // taken
        }
        for (uint64_t i = 0; i < size; ++i) {
            bytes_[at + i] = 0;
        }
        for (uint64_t page = at >> kPageShift; page <= (at + size - 1) >> kPageShift; ++page) {
            protections_[page] = protection;
        }
        if (address == 0) {
            nextAnywhere += (size + 0xFFFF) & ~uint64_t{0xFFFF};
        }
        allocated = at;
        return true;
    }
    void flushInstructions(uint64_t address, uint64_t size) override {
        std::lock_guard lock(mutex_);
        calls_.push_back({Op::Flush, address, static_cast<size_t>(size), 0});
    }

private:
    static constexpr unsigned kPageShift = 12;

    bool pageMapped(uint64_t page) const {
        const auto it = bytes_.lower_bound(page << kPageShift);
        return it != bytes_.end() && it->first >> kPageShift == page;
    }
    uint32_t protectionOfPage(uint64_t page) const {
        const auto it = protections_.find(page);
        return it == protections_.end() ? kReadWrite : it->second;
    }

    static bool writable(uint32_t protection) {
        const uint32_t base = protection & 0xFF;
        return (protection & 0x100) == 0 && (base == 0x04 || base == 0x08 || base == 0x40 || base == 0x80);
    }
    static bool readable(uint32_t protection) {
        const uint32_t base = protection & 0xFF;
        return writable(protection) || ((protection & 0x100) == 0 && (base == 0x02 || base == 0x20));
    }
    uint32_t protectionLocked(uint64_t address) const {
        const auto it = protections_.find(address >> kPageShift);
        return it == protections_.end() ? kReadWrite : it->second;
    }

    mutable std::mutex mutex_;
    std::map<uint64_t, uint8_t> bytes_;
    std::map<uint64_t, uint32_t> protections_; // by page
    std::vector<MemoryRegion> regions_;        // declared ones
    std::vector<Call> calls_;
};
