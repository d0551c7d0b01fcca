#include "process/linux/MapsModules.h"

#include <string>

std::vector<TargetModule> modulesOf(std::span<const MapsEntry> maps, ImageHeaders& headers) {
    std::vector<TargetModule> modules;
    for (const MapsEntry& entry : maps) {
        if (!mayStartImage(entry)) {
            continue;
        }
        const std::optional<PeImage> image = headers.at(entry);
        if (!image) {
            continue;
        }
        modules.push_back(TargetModule{.name = std::string(mappedFileName(entry.path)),
                                       .base = entry.start,
                                       .size = image->sizeOfImage,
                                       .pointerBytes = image->pointerBytes()});
    }
    return modules;
}
