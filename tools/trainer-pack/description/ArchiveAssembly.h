#pragma once

#include "trainer-pack/description/TrainerDescription.h"

#include <cstddef>
#include <vector>

// The trainer archive of a description: signature, version, the nine info
// strings, the entry count and the records, in the form the runtime loads.
[[nodiscard]] std::vector<std::byte> assembleArchive(const TrainerDescription& description);
