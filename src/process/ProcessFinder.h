#pragma once

#include "process/ProcessEnumerator.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

class TargetProcess;
class Trainer;

// A match of the walk that could not be handed to the trainer, and why.
struct MissedTarget {
    enum class Reason : uint8_t {
        Refused, // the system would not open it with all rights
        TooWide, // its pointers are wider than this trainer's (a 64-bit game, a 32-bit trainer)
    };
    Reason reason = Reason::Refused;
    SystemError refusal{};     // Refused: the system's answer
    unsigned pointerBytes = 0; // TooWide: the size of a pointer in the target
};

// Looks for the trainer's target executable by file name during a walk and
// hands every opened match to the trainer; a later match in the same walk
// replaces an earlier one, whose handle then closes. A match that is refused,
// or whose pointers this trainer cannot hold, is remembered instead.
class ProcessFinder final : public ProcessEnumerator {
public:
    static constexpr uint32_t kAllAccess = 0x1F0FFF; // every right, SYNCHRONIZE included

    // `pointerBytes`: the size of a pointer in this trainer; a target with wider ones is not taken.
    ProcessFinder(ProcessSystem& system, SystemQuery& version, Trainer& trainer,
                  unsigned pointerBytes = sizeof(void*));

    // Always goes on with the walk.
    bool onProcess(std::string_view path, uint32_t processId) override;

    // The process opened by the last match of the walks so far, or null; the
    // finder keeps no reference afterwards.
    [[nodiscard]] std::shared_ptr<TargetProcess> takeTarget() { return std::move(target_); }
    // The last match of the walks since the previous call that was not handed
    // to the trainer, if there was one.
    [[nodiscard]] std::optional<MissedTarget> takeMissed() { return std::exchange(missed_, std::nullopt); }

private:
    ProcessSystem& system_;
    Trainer& trainer_;
    unsigned pointerBytes_;
    std::shared_ptr<TargetProcess> target_;
    std::optional<MissedTarget> missed_;
};

// The file name part of a path: what follows the last backslash, or the whole path.
[[nodiscard]] std::string_view fileNameOf(std::string_view path);
