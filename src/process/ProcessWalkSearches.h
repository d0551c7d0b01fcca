#pragma once

#include "process/TargetSearch.h"

class ProcessSystem;
class SystemQuery;
class Trainer;

// The searches of the Windows walk: a fresh ProcessFinder each time, which
// probes the version and loads the walk's libraries again; the system
// described from its version (Trainer::describeSystem, which also sets
// isNtFamily).
class ProcessWalkSearches final : public TargetSearches {
public:
    // `pointerBytes`: the size of a pointer in this trainer; a target with wider ones is not taken.
    ProcessWalkSearches(ProcessSystem& system, SystemQuery& version, Trainer& trainer,
                        unsigned pointerBytes = sizeof(void*))
        : system_(system), version_(version), trainer_(trainer), pointerBytes_(pointerBytes) {}

    [[nodiscard]] std::unique_ptr<TargetSearch> start() override;
    [[nodiscard]] std::string describeSystem() override;

private:
    ProcessSystem& system_;
    SystemQuery& version_;
    Trainer& trainer_;
    unsigned pointerBytes_;
};
