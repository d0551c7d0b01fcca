#include "process/SessionCaves.h"

std::optional<SessionCaves::Cave> SessionCaves::cave(uint32_t key) const {
    std::lock_guard lock(mutex_);
    const auto it = caves_.find(key);
    return it == caves_.end() ? std::nullopt : std::optional(it->second);
}

void SessionCaves::setCave(uint32_t key, Cave cave) {
    std::lock_guard lock(mutex_);
    caves_[key] = cave;
}

bool SessionCaves::addCave(uint32_t key, Cave cave) {
    std::lock_guard lock(mutex_);
    return caves_.try_emplace(key, cave).second;
}

std::optional<uint64_t> SessionCaves::symbol(std::string_view name) const {
    std::lock_guard lock(mutex_);
    const auto it = symbols_.find(name);
    return it == symbols_.end() ? std::nullopt : std::optional(it->second);
}

void SessionCaves::setSymbol(std::string_view name, uint64_t address) {
    std::lock_guard lock(mutex_);
    symbols_.insert_or_assign(std::string(name), address);
}

void SessionCaves::forgetSymbol(std::string_view name) {
    std::lock_guard lock(mutex_);
    if (const auto it = symbols_.find(name); it != symbols_.end()) {
        symbols_.erase(it);
    }
}
