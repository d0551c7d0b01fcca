#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One line of /proc/PID/maps: a run of pages [start, end) with one protection
// and one backing (a file at `offset`, or nothing).
struct MapsEntry {
    uint64_t start = 0;
    uint64_t end = 0;
    bool readable = false;
    bool writable = false;
    bool executable = false;
    bool shared = false; // 's': a shared mapping; 'p': private (copy on write)
    uint64_t offset = 0;
    uint64_t inode = 0; // 0 for anonymous memory
    std::string path;   // the file, a kernel name ("[heap]"), or empty

    // Backed by a file (not anonymous, not a kernel's own area such as "[heap]").
    [[nodiscard]] bool fileBacked() const { return inode != 0 && !path.empty() && path.front() == '/'; }
    friend bool operator==(const MapsEntry&, const MapsEntry&) = default;
};

// One line of maps; none when it is not one.
[[nodiscard]] std::optional<MapsEntry> parseMapsLine(std::string_view line);
// Every line of maps that parses, in the kernel's order (rising addresses);
// lines that do not parse are passed over.
[[nodiscard]] std::vector<MapsEntry> parseMaps(std::string_view text);

// The file name of a mapping's path: what follows the last '/', without the
// " (deleted)" the kernel adds once the file is gone from its folder.
[[nodiscard]] std::string_view mappedFileName(std::string_view path);
