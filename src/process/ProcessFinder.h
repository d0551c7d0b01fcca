#pragma once

#include "process/ProcessEnumerator.h"

#include <memory>
#include <utility>

class TargetProcess;
class Trainer;

// Looks for the trainer's target executable by file name during a walk and
// hands every opened match to the trainer; a later match in the same walk
// replaces an earlier one, whose handle then closes.
class ProcessFinder final : public ProcessEnumerator {
public:
    static constexpr uint32_t kAllAccess = 0x1F0FFF; // every right, SYNCHRONIZE included

    ProcessFinder(ProcessSystem& system, SystemQuery& version, Trainer& trainer);

    // Always goes on with the walk.
    bool onProcess(std::string_view path, uint32_t processId) override;

    // The process opened by the last match of the walks so far, or null; the
    // finder keeps no reference afterwards.
    [[nodiscard]] std::shared_ptr<TargetProcess> takeTarget() { return std::move(target_); }

private:
    ProcessSystem& system_;
    Trainer& trainer_;
    std::shared_ptr<TargetProcess> target_;
};

// The file name part of a path: what follows the last backslash, or the whole path.
[[nodiscard]] std::string_view fileNameOf(std::string_view path);
