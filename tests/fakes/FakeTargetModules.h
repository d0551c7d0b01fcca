#pragma once

#include "process/TargetModules.h"

#include <mutex>
#include <utility>

// A target's module list and bitness for tests; counts the list requests.
class FakeTargetModules final : public TargetModules {
public:
    explicit FakeTargetModules(unsigned pointerBytes = 8) : pointerBytes_(pointerBytes) {}

    // `width`: the module's own pointer size, 0 when the list does not say.
    void load(std::string name, uint64_t base, uint64_t size, unsigned width = 0) {
        std::lock_guard lock(mutex_);
        list_.push_back({std::move(name), base, size, width});
    }
    void unload(std::string_view name) {
        std::lock_guard lock(mutex_);
        std::erase_if(list_, [&](const TargetModule& m) { return m.name == name; });
    }
    void unlistable(bool value) {
        std::lock_guard lock(mutex_);
        unlistable_ = value;
    }
    [[nodiscard]] int listRequests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    std::optional<std::vector<TargetModule>> modules() override {
        std::lock_guard lock(mutex_);
        ++requests_;
        if (unlistable_) {
            return std::nullopt;
        }
        return list_;
    }
    unsigned pointerBytes() override { return pointerBytes_; }

private:
    mutable std::mutex mutex_;
    const unsigned pointerBytes_;
    std::vector<TargetModule> list_;
    bool unlistable_ = false;
    int requests_ = 0;
};
