#pragma once

#include <optional>
#include <string>

class Trainer;
struct TrainerExtension;

// The trainer extension put into a loaded model, by the runtime at start and
// by trainer-pack's inspect alike (the places need this layer's compiled expressions).
//
// Puts `extension` into the loaded model: its address expressions become the
// entries' places (a swap entry's backup slot takes its entry's place), its
// hotkeys the rows' bindings. On a problem nothing changes and the problem is
// returned: an entry key the archive lacks, a hotkey for an entry without a row,
// or an added kind that does not stand on the record an older runtime runs
// instead (an injection on an Inert entry at 0, a freeze on a Toggle at 0,
// original bytes on a Swap; see standInProblem for bit fields, adds and
// pointers). Freeze entries, checked Swaps, adds and injections
// become the model's extended entries; UTF-8 names and info texts its display texts.
[[nodiscard]] std::optional<std::string> applyTrainerExtension(Trainer& trainer, const TrainerExtension& extension);
