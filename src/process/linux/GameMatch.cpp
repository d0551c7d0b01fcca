#include "process/linux/GameMatch.h"

#include "process/ModuleNameFold.h"
#include "process/linux/ProcNames.h"

bool namesMatch(std::string_view comm, std::string_view cmdline, std::string_view target) {
    if (target.empty()) {
        return false;
    }
    return commName(comm) == target.substr(0, kCommBytes) || windowsFileName(firstArgument(cmdline)) == target;
}

std::optional<GameImage> gameImageOf(std::span<const MapsEntry> maps, std::string_view target,
                                     ImageHeaders& headers) {
    if (target.empty()) {
        return std::nullopt;
    }
    const std::string folded = foldModuleName(target);
    for (const MapsEntry& entry : maps) {
        if (!mayStartImage(entry) || foldModuleName(mappedFileName(entry.path)) != folded) {
            continue;
        }
        if (const std::optional<PeImage> image = headers.at(entry); image && !image->dll) {
            return GameImage{entry.start, entry.path, *image};
        }
    }
    return std::nullopt;
}
