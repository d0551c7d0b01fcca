#pragma once

#include "process/TargetModules.h"
#include "process/linux/ImageHeaders.h"

#include <span>
#include <vector>

// The modules of a process from its maps: every mapping that may start an
// image (ImageHeaders.h) and whose headers are a PE image's is one module,
// based where that mapping starts, as large as its SizeOfImage says (never
// as its mappings reach: sections may be anonymous copies, or not mapped),
// named by the file's name, as wide as its Machine.
[[nodiscard]] std::vector<TargetModule> modulesOf(std::span<const MapsEntry> maps, ImageHeaders& headers);
