#pragma once

#include "process/ProcessEnumerator.h"
#include "process/TargetSearch.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

class TargetProcess;
class Trainer;

// Looks for the trainer's target executable by file name during a walk and
// hands every opened match to the trainer; a later match in the same walk
// replaces an earlier one, whose handle then closes. A match that is refused,
// or whose pointers this trainer cannot hold, is remembered instead.
class ProcessFinder final : public ProcessEnumerator, public TargetSearch {
public:
    static constexpr uint32_t kAllAccess = 0x1F0FFF; // every right, SYNCHRONIZE included

    // `pointerBytes`: the size of a pointer in this trainer; a target with wider ones is not taken.
    ProcessFinder(ProcessSystem& system, SystemQuery& version, Trainer& trainer,
                  unsigned pointerBytes = sizeof(void*));

    // Always goes on with the walk.
    bool onProcess(std::string_view path, uint32_t processId) override;

    // One walk; one that cannot be made finds nothing.
    void walk() override { static_cast<void>(enumerateProcesses()); }
    // The process opened by the last match of the walks so far, or null; the
    // finder keeps no reference afterwards.
    [[nodiscard]] std::shared_ptr<TargetProcess> takeTarget() override { return std::move(target_); }
    // The last match of the walks since the previous call that was not handed
    // to the trainer, if there was one.
    [[nodiscard]] std::optional<MissedTarget> takeMissed() override { return std::exchange(missed_, std::nullopt); }

private:
    ProcessSystem& system_;
    Trainer& trainer_;
    unsigned pointerBytes_;
    std::shared_ptr<TargetProcess> target_;
    std::optional<MissedTarget> missed_;
};

// The file name part of a path: what follows the last backslash, or the whole path.
[[nodiscard]] std::string_view fileNameOf(std::string_view path);
