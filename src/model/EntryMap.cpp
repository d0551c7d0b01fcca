#include "model/EntryMap.h"

const ConfirmedAdress* EntryMap::lookup(uint32_t key) const {
    const auto it = records_.find(key);
    return it == records_.end() ? nullptr : &it->second;
}

ConfirmedAdress& EntryMap::at(uint32_t key) {
    auto [it, inserted] = records_.try_emplace(key);
    if (inserted) {
        buckets_[bucketOf(key)].push_back(key);
    }
    return it->second;
}
