#include "process/TargetSession.h"

#include "process/AddressPlaces.h"
#include "process/PlaceResolver.h"
#include "process/ProcessMemory.h"
#include "process/TargetModules.h"
#include "process/TargetThreads.h"

#include <chrono>
#include <thread>

namespace {

unsigned widthOf(TargetModules* modules) {
    const unsigned width = modules != nullptr ? modules->pointerBytes() : static_cast<unsigned>(sizeof(void*));
    return width == 4 ? 4 : 8;
}

} // namespace

TargetSession::TargetSession(std::shared_ptr<ProcessMemory> memory, std::shared_ptr<TargetModules> modules,
                             std::shared_ptr<const AddressPlaces> places, TargetIdentity identity,
                             std::shared_ptr<TargetThreads> threads)
    : memory_(std::move(memory)), pointerBytes_(widthOf(modules.get())), pages_(std::make_unique<PageKnowledge>()),
      saves_(std::make_unique<PatchSaves>()), caves_(std::make_unique<SessionCaves>()),
      identity_(std::move(identity)), threads_(std::move(threads)) {
    // A thread inside the bytes is usually one instruction from leaving them.
    patience_.letRun = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
    if (places) {
        resolver_ = std::make_unique<PlaceResolver>(std::move(places), std::move(modules), pointerBytes_, caves_.get());
    }
}

TargetSession::~TargetSession() = default;

bool TargetSession::refreshPlaces(const std::stop_token& stop, RefreshWait wait) {
    if (!resolver_) {
        return true;
    }
    resolver_->checkModules(*memory_);
    return resolver_->refresh(*memory_, stop, wait);
}

void TargetSession::checkModules() {
    if (resolver_) {
        resolver_->checkModules(*memory_);
    }
}
