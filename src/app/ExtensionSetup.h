#pragma once

#include "process/ExtensionApply.h" // applyTrainerExtension, the step after reading

#include <cstdint>
#include <optional>
#include <string>

class PackageReader;
class Trainer;

enum class ExtensionOutcome : uint8_t {
    Absent,   // the package carries no extension: the archive is the whole trainer
    Applied,
    Rejected, // damaged, of another version, or not fitting the archive; `problem` says why
};

struct ExtensionLoad {
    ExtensionOutcome outcome = ExtensionOutcome::Absent;
    std::string problem;
};

// Reads the trainer extension from the package whose directory `package`
// read last (the running executable's) and puts it into the loaded model.
[[nodiscard]] ExtensionLoad loadTrainerExtension(Trainer& trainer, PackageReader& package);
