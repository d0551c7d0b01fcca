// Any bytes as the /proc files and the image headers that the Linux backends
// read from a game: maps, status, comm and cmdline, and a PE header. Nothing
// crashes, and what the readers give keeps its promises: mappings that end
// after they start, a region that holds the address asked about, modules
// with a size.
#include "process/linux/GameMatch.h"
#include "process/linux/MapsModules.h"
#include "process/linux/MapsRegions.h"
#include "process/linux/PeHeader.h"
#include "process/linux/ProcMaps.h"
#include "process/linux/ProcNames.h"
#include "process/linux/ProcStatus.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// Every mapping's headers are the input's own bytes.
class InputHeaders final : public ImageHeaders {
public:
    explicit InputHeaders(std::span<const std::byte> bytes) : bytes_(bytes) {}
    [[nodiscard]] std::optional<PeImage> at(const MapsEntry&) override { return parsePeHeader(bytes_); }

private:
    std::span<const std::byte> bytes_;
};

void check(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto bytes = std::as_bytes(std::span(data, size));

    if (const auto image = parsePeHeader(bytes)) {
        check(image->sizeOfImage != 0);
    }
    static_cast<void>(parseStatus(text));
    static_cast<void>(namesMatch(text, text, "game.exe"));
    static_cast<void>(windowsFileName(firstArgument(text)));

    const std::vector<MapsEntry> maps = parseMaps(text);
    InputHeaders headers(bytes);
    for (const TargetModule& module : modulesOf(maps, headers)) {
        check(module.size != 0);
    }
    static_cast<void>(gameImageOf(maps, "game.exe", headers));
    uint64_t previousEnd = 0;
    for (const MapsEntry& entry : maps) {
        check(entry.end > entry.start && entry.start >= previousEnd);
        previousEnd = entry.end;
        for (const uint64_t address : {entry.start, entry.end - 1, entry.end}) {
            const auto region = regionAt(maps, address, headers);
            if (!region) {
                check(address >= kUserSpaceEnd);
                continue;
            }
            check(region->base <= address && address - region->base < region->size);
        }
    }
    return 0;
}
