#pragma once

#include "process/ProcessMemory.h"

#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

// A target process's memory for tests: sparse mapped bytes, a protection per
// 4 KiB page, and switches that refuse or shorten calls. Records every call.
class FakeProcessMemory final : public ProcessMemory {
public:
    enum class Op { Protect, Read, Write };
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

private:
    static constexpr unsigned kPageShift = 12;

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
    std::vector<Call> calls_;
};
