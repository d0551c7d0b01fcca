#pragma once

#include <cstdint>
#include <optional>
#include <string>

class PackageReader;
class Trainer;
struct TrainerExtension;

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

// Puts `extension` into the loaded model: its address expressions become the
// entries' places (a swap entry's backup slot takes its entry's place), its
// hotkeys the rows' bindings. On a problem nothing changes and the problem is
// returned: an entry key the archive lacks, or a hotkey for an entry without a row.
[[nodiscard]] std::optional<std::string> applyTrainerExtension(Trainer& trainer, const TrainerExtension& extension);
