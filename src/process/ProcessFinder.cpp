#include "process/ProcessFinder.h"

#include "model/Trainer.h"
#include "process/TargetProcess.h"
#include "process/TrainerTarget.h"

#include <string>
#include <utility>

ProcessFinder::ProcessFinder(ProcessSystem& system, SystemQuery& version, Trainer& trainer, unsigned pointerBytes)
    : ProcessEnumerator(system, version), system_(system), trainer_(trainer), pointerBytes_(pointerBytes) {}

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
    TargetOpening opening = system_.openTarget(kAllAccess, processId);
    if (!opening.process) {
        // Looked at again in the next walk.
        missed_ = MissedTarget{.reason = MissedTarget::Reason::Refused, .refusal = std::move(opening.refusal)};
        return true;
    }
    std::shared_ptr<TargetProcess> opened = std::move(opening.process);
    // This trainer could not name the target's addresses: its handle closes here.
    if (const unsigned width = opened->pointerBytes(); width > pointerBytes_) {
        missed_ = MissedTarget{.reason = MissedTarget::Reason::TooWide, .pointerBytes = width};
        return true;
    }
    // Both references to an earlier match of this walk go here, so its handle closes.
    target_ = opened;
    // The same object lists the target's modules and holds its threads.
    std::shared_ptr<TargetModules> modules = opened;
    std::shared_ptr<TargetThreads> threads = opened;
    (void)attachTarget(trainer_, std::move(opened), std::move(modules),
                       TargetIdentity{processId, std::string(path), std::string(name)}, std::move(threads));
    return true;
}
