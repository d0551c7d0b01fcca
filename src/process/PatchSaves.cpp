#include "process/PatchSaves.h"

#include <algorithm>
#include <iterator>

bool PatchSaves::has(uint32_t owner, uint64_t address) const {
    std::lock_guard lock(mutex_);
    return std::ranges::any_of(saves_, [&](const Save& s) { return s.owner == owner && s.address == address; });
}

bool PatchSaves::add(uint32_t owner, uint64_t address, std::span<const std::byte> original,
                     std::span<const std::byte> patch) {
    std::lock_guard lock(mutex_);
    if (std::ranges::any_of(saves_, [&](const Save& s) { return s.owner == owner && s.address == address; })) {
        return false;
    }
    if (static_cast<size_t>(std::ranges::count(saves_, owner, &Save::owner)) >= kMaxPerOwner) {
        saves_.erase(std::ranges::find(saves_, owner, &Save::owner));
    }
    saves_.push_back({owner, address, {original.begin(), original.end()}, {patch.begin(), patch.end()}});
    return true;
}

void PatchSaves::drop(uint32_t owner, uint64_t address) {
    std::lock_guard lock(mutex_);
    std::erase_if(saves_, [&](const Save& s) { return s.owner == owner && s.address == address; });
}

std::vector<PatchSaves::Save> PatchSaves::take(uint32_t owner) {
    std::lock_guard lock(mutex_);
    std::vector<Save> taken;
    const auto kept = std::ranges::stable_partition(saves_, [&](const Save& s) { return s.owner != owner; });
    std::ranges::move(kept, std::back_inserter(taken));
    saves_.erase(kept.begin(), kept.end());
    return taken;
}

void PatchSaves::putBack(std::vector<Save> saves) {
    std::lock_guard lock(mutex_);
    saves_.insert(saves_.begin(), std::make_move_iterator(saves.begin()), std::make_move_iterator(saves.end()));
}

size_t PatchSaves::count(uint32_t owner) const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(std::ranges::count(saves_, owner, &Save::owner));
}

std::vector<PatchSaves::Save> PatchSaves::saved(uint32_t owner) const {
    std::lock_guard lock(mutex_);
    std::vector<Save> copies;
    std::ranges::copy_if(saves_, std::back_inserter(copies), [&](const Save& s) { return s.owner == owner; });
    return copies;
}
