// A game under Wine read from outside it, through the Linux backends of
// trainer-run: inspect --resolve on Linux takes the game's Linux process id
// and prints what the Windows build prints for its Windows id inside Wine.
#include "trainer-pack/inspect/TargetAccess.h"

#include "trainer-pack/common/ExitCode.h"
#include "process/linux/LinuxTargetProcess.h"
#include "process/linux/PermissionDiagnosis.h"
#include "process/linux/ProcFile.h"
#include "process/linux/ImageHeaders.h"
#include "process/linux/PeHeader.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// The width of the first Windows program mapped in the process (its own
// program: Wine maps it before the libraries it loads); 0 when there is none.
unsigned programWidth(LinuxTargetProcess& process) {
    const auto maps = readProcFile(procPath(process.pid(), "maps"));
    for (const MapsEntry& entry : parseMaps(maps.value_or(""))) {
        if (!mayStartImage(entry)) {
            continue;
        }
        std::array<std::byte, kPeHeaderBytes> bytes{};
        size_t moved = 0;
        static_cast<void>(process.read(entry.start, bytes, moved));
        const auto image = parsePeHeader(std::span(bytes).first(moved));
        if (image && !image->dll && image->pointerBytes() != 0) {
            return image->pointerBytes();
        }
    }
    return 0;
}

} // namespace

ReadableTarget openTargetForReading(uint32_t processId) {
    const std::string lead = "process " + std::to_string(processId) + " cannot be opened for reading: ";
    if (processId > static_cast<uint32_t>(INT32_MAX)) {
        throw CommandFailure{ExitCode::FileError, lead + "there is no such process"};
    }
    auto opened = LinuxTargetProcess::open(static_cast<int>(processId), 8, nullptr);
    if (const auto* refused = std::get_if<SystemError>(&opened)) {
        const int error = static_cast<int>(refused->code);
        if (error == ESRCH || error == ENOENT) {
            throw CommandFailure{ExitCode::FileError, lead + "there is no such process"};
        }
        const PermissionAdvice advice{.programPath = "trainer-pack", .program = "trainer-pack", .launches = false};
        throw CommandFailure{ExitCode::FileError, lead + permissionDiagnosis(error, ptraceScope(), advice)};
    }
    const auto target = std::get<std::shared_ptr<LinuxTargetProcess>>(std::move(opened));
    const unsigned width = programWidth(*target);
    if (width == 0) {
        throw CommandFailure{ExitCode::FileError, lead + "it runs no Windows program (give the Linux id of the game "
                                                         "that Wine runs)"};
    }
    if (width == target->pointerBytes()) {
        return {target, target};
    }
    // Opened again with the program's width: the resolver reads pointers of that size.
    auto narrow = LinuxTargetProcess::open(static_cast<int>(processId), width, nullptr);
    if (!std::holds_alternative<std::shared_ptr<LinuxTargetProcess>>(narrow)) {
        throw CommandFailure{ExitCode::FileError, lead + "it has ended"};
    }
    auto process = std::get<std::shared_ptr<LinuxTargetProcess>>(std::move(narrow));
    return {process, process};
}
