// Plain loops over one vector: few entries hold saves at once, and the
// runtime's size counts (the range algorithms cost kilobytes here).
#include "process/PatchSaves.h"

namespace {

bool samePlace(const PatchSaves::Save& save, uint32_t owner, uint64_t address) {
    return save.owner == owner && save.address == address;
}

} // namespace

bool PatchSaves::has(uint32_t owner, uint64_t address) const {
    std::lock_guard lock(mutex_);
    for (const Save& s : saves_) {
        if (samePlace(s, owner, address)) {
            return true;
        }
    }
    return false;
}

bool PatchSaves::add(uint32_t owner, uint64_t address, std::span<const std::byte> original,
                     std::span<const std::byte> patch, bool known) {
    std::lock_guard lock(mutex_);
    size_t held = 0;
    size_t oldest = saves_.size();
    for (size_t i = 0; i < saves_.size(); ++i) {
        if (samePlace(saves_[i], owner, address)) {
            return false;
        }
        if (saves_[i].owner == owner && held++ == 0) {
            oldest = i;
        }
    }
    if (held >= kMaxPerOwner) {
        saves_.erase(saves_.begin() + static_cast<std::ptrdiff_t>(oldest));
    }
    saves_.push_back({owner, address, {original.begin(), original.end()}, {patch.begin(), patch.end()}, known});
    return true;
}

std::optional<PatchSaves::Save> PatchSaves::at(uint32_t owner, uint64_t address) const {
    std::lock_guard lock(mutex_);
    for (const Save& s : saves_) {
        if (samePlace(s, owner, address)) {
            return s;
        }
    }
    return std::nullopt;
}

void PatchSaves::drop(uint32_t owner, uint64_t address) {
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < saves_.size(); ++i) {
        if (samePlace(saves_[i], owner, address)) {
            saves_.erase(saves_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

std::vector<PatchSaves::Save> PatchSaves::take(uint32_t owner) {
    std::lock_guard lock(mutex_);
    std::vector<Save> taken;
    std::vector<Save> kept;
    for (Save& s : saves_) {
        (s.owner == owner ? taken : kept).push_back(std::move(s));
    }
    saves_ = std::move(kept);
    return taken;
}

void PatchSaves::putBack(std::vector<Save> saves) {
    std::lock_guard lock(mutex_);
    for (Save& s : saves_) {
        saves.push_back(std::move(s));
    }
    saves_ = std::move(saves);
}

size_t PatchSaves::count(uint32_t owner) const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const Save& s : saves_) {
        n += s.owner == owner ? 1 : 0;
    }
    return n;
}

std::vector<PatchSaves::Save> PatchSaves::saved(uint32_t owner) const {
    std::lock_guard lock(mutex_);
    std::vector<Save> copies;
    for (const Save& s : saves_) {
        if (s.owner == owner) {
            copies.push_back(s);
        }
    }
    return copies;
}
