#include "process/ProcessWalkSearches.h"

#include "model/Trainer.h"
#include "process/ProcessFinder.h"

std::unique_ptr<TargetSearch> ProcessWalkSearches::start() {
    auto finder = std::make_unique<ProcessFinder>(system_, version_, trainer_, pointerBytes_);
    finder->loadLibraries(); // a missing library shows as walks that find nothing
    return finder;
}

std::string ProcessWalkSearches::describeSystem() { return trainer_.describeSystem(version_); }
