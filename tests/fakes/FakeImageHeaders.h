#pragma once

#include "process/linux/ImageHeaders.h"

#include <map>
#include <string>
#include <vector>

// Image headers for tests: the headers of each file, by the mapping's path,
// as a process's memory would give them at the file's offset-0 mapping.
// Records the start of every mapping asked about.
class FakeImageHeaders final : public ImageHeaders {
public:
    std::map<std::string, PeImage> byPath;
    std::vector<uint64_t> asked;

    [[nodiscard]] std::optional<PeImage> at(const MapsEntry& entry) override {
        asked.push_back(entry.start);
        const auto found = byPath.find(entry.path);
        if (found == byPath.end()) {
            return std::nullopt;
        }
        return found->second;
    }
};
