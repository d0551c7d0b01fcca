#pragma once

#include "model/ConfirmedAdress.h"

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

// The entries by key. Lookups are hashed; iteration follows a fixed order
// that the group walk depends on: 17 buckets by (key >> 4) % 17, walked from
// 0 to 16, and within a bucket the newest key first. So up to 15 entries
// iterate in descending key order. Keys are never removed.
class EntryMap {
public:
    static constexpr uint32_t kBucketCount = 17;
    [[nodiscard]] static constexpr uint32_t bucketOf(uint32_t key) { return (key >> 4) % kBucketCount; }

    // The record under `key`, or null.
    [[nodiscard]] const ConfirmedAdress* lookup(uint32_t key) const;
    // The record under `key`, created as a default record if the key is new.
    ConfirmedAdress& at(uint32_t key);

    // Calls f(key, record) for every entry in the iteration order above.
    template <typename F>
    void forEach(F&& f) const {
        for (const auto& bucket : buckets_) {
            for (auto it = bucket.rbegin(); it != bucket.rend(); ++it) {
                f(*it, records_.find(*it)->second);
            }
        }
    }

    [[nodiscard]] size_t size() const { return records_.size(); }
    [[nodiscard]] bool empty() const { return records_.empty(); }
    void reserve(size_t count) { records_.reserve(count); }

private:
    std::unordered_map<uint32_t, ConfirmedAdress> records_;
    std::array<std::vector<uint32_t>, kBucketCount> buckets_; // keys in insertion order
};
