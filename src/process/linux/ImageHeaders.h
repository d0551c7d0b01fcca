#pragma once

#include "process/linux/PeHeader.h"
#include "process/linux/ProcMaps.h"

#include <cstdint>
#include <optional>

// The PE headers at the start of a process's mappings, read from wherever
// the caller can (the process's memory, or the mapped file).
class ImageHeaders {
public:
    virtual ~ImageHeaders() = default;
    // The headers of the image that starts at `entry`; none when they cannot
    // be read or are not a PE image's.
    [[nodiscard]] virtual std::optional<PeImage> at(const MapsEntry& entry) = 0;
};

// A mapping that may be the start of a loaded PE image: a private mapping of
// a file from its offset 0. Wine maps every image's headers so, while its
// sections may be anonymous copies. A shared mapping is a view of a file's
// bytes (as Wine maps its own data files), never a loaded image.
[[nodiscard]] inline bool mayStartImage(const MapsEntry& entry) {
    return entry.offset == 0 && !entry.shared && entry.readable && entry.fileBacked();
}
