#include "process/ProcessFinder.h"

#include "model/Trainer.h"
#include "process/TargetProcess.h"

#include <string>
#include <utility>

ProcessFinder::ProcessFinder(ProcessSystem& system, SystemQuery& version, Trainer& trainer)
    : ProcessEnumerator(system, version), system_(system), trainer_(trainer) {}

std::string_view fileNameOf(std::string_view path) {
    const size_t slash = path.rfind('\\');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool ProcessFinder::onProcess(std::string_view path, uint32_t processId) {
    const std::string_view name = fileNameOf(path);
    // Byte for byte: GAME.EXE is not game.exe.
    if (name != trainer_.info.targetProgram) {
        return true;
    }
    std::shared_ptr<TargetProcess> opened = system_.openTarget(kAllAccess, processId);
    if (!opened) {
        return true; // looked at again in the next walk
    }
    // Both references to an earlier match of this walk go here, so its handle closes.
    target_ = opened;
    std::shared_ptr<TargetModules> modules = opened; // the same object lists the target's modules
    trainer_.setTarget(std::move(opened), std::move(modules), processId, std::string(path), std::string(name));
    return true;
}
