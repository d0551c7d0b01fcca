#pragma once

#include "process/TargetSearch.h"
#include "process/linux/PermissionDiagnosis.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

class StatusLine;
class Trainer;

// The searches of Linux: each walk reads /proc, takes the processes whose
// names say they run the trainer's target (GameMatch.h), confirms each from
// its maps (the program's PE image), and opens it (LinuxTargetProcess).
// A game the system will not let us open is remembered with the reason in
// words (PermissionDiagnosis.h). The system described is the kernel's name
// and release ("Linux 6.8.0").
class LinuxProcessSearches final : public TargetSearches {
public:
    // `status` (may be null) is what the games' memory tells when the kernel refuses forced writes.
    LinuxProcessSearches(Trainer& trainer, StatusLine* status, PermissionAdvice advice = {});

    [[nodiscard]] std::unique_ptr<TargetSearch> start() override;
    [[nodiscard]] std::string describeSystem() override;

private:
    Trainer& trainer_;
    StatusLine* status_;
    PermissionAdvice advice_;
};

// One search of the /proc walk.
class LinuxProcessSearch final : public TargetSearch {
public:
    LinuxProcessSearch(Trainer& trainer, StatusLine* status, PermissionAdvice advice);

    void walk() override;
    [[nodiscard]] std::shared_ptr<TargetProcess> takeTarget() override { return std::move(target_); }
    [[nodiscard]] std::optional<MissedTarget> takeMissed() override {
        return std::exchange(missed_, std::nullopt);
    }

private:
    // Looks at process `pid`, and hands it over when it is the game.
    void consider(int pid);

    Trainer& trainer_;
    StatusLine* status_;
    PermissionAdvice advice_;
    int self_;
    std::shared_ptr<TargetProcess> target_;
    std::optional<MissedTarget> missed_;
};
