#include "process/linux/LinuxProcessSearch.h"

#include "model/Trainer.h"
#include "process/ProcessWatcher.h"
#include "process/TrainerTarget.h"
#include "process/linux/GameMatch.h"
#include "process/linux/LinuxTargetProcess.h"
#include "process/linux/ProcFile.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <array>

namespace {

// The headers of a candidate's images: from its memory where the system lets
// us read it, else from the mapped file, so that a game we may not open is
// still told apart from any process of its name, and its refusal explained.
class CandidateHeaders final : public ImageHeaders {
public:
    explicit CandidateHeaders(int pid) : pid_(pid) {}
    [[nodiscard]] std::optional<PeImage> at(const MapsEntry& entry) override {
        std::array<std::byte, kPeHeaderBytes> bytes{};
        const iovec local{bytes.data(), bytes.size()};
        const iovec remote{reinterpret_cast<void*>(static_cast<uintptr_t>(entry.start)), bytes.size()};
        ssize_t got = ::process_vm_readv(pid_, &local, 1, &remote, 1, 0);
        if (got <= 0) {
            const FileDescriptor file(::open(entry.path.c_str(), O_RDONLY | O_CLOEXEC));
            got = file ? ::pread(file.get(), bytes.data(), bytes.size(), 0) : -1;
        }
        if (got <= 0) {
            return std::nullopt;
        }
        return parsePeHeader(std::span(bytes).first(static_cast<size_t>(got)));
    }

private:
    int pid_;
};

} // namespace

LinuxProcessSearches::LinuxProcessSearches(Trainer& trainer, StatusLine* status, PermissionAdvice advice)
    : trainer_(trainer), status_(status), advice_(std::move(advice)) {}

std::unique_ptr<TargetSearch> LinuxProcessSearches::start() {
    return std::make_unique<LinuxProcessSearch>(trainer_, status_, advice_);
}

std::string LinuxProcessSearches::describeSystem() {
    utsname name{};
    if (::uname(&name) != 0) {
        return "Linux";
    }
    return std::string(name.sysname) + " " + name.release;
}

LinuxProcessSearch::LinuxProcessSearch(Trainer& trainer, StatusLine* status, PermissionAdvice advice)
    : trainer_(trainer), status_(status), advice_(std::move(advice)), self_(static_cast<int>(::getpid())) {}

void LinuxProcessSearch::walk() {
    for (const int pid : numberedEntries("/proc")) {
        if (pid != self_) {
            consider(pid);
        }
    }
}

void LinuxProcessSearch::consider(int pid) {
    const std::string& target = trainer_.info.targetProgram;
    const std::optional<std::string> comm = readProcFile(procPath(pid, "comm"));
    const std::optional<std::string> cmdline = readProcFile(procPath(pid, "cmdline"));
    if (!comm || !cmdline || !namesMatch(*comm, *cmdline, target)) {
        return;
    }
    const std::optional<std::string> maps = readProcFile(procPath(pid, "maps"));
    if (!maps) {
        return; // gone, or another user's: nothing says it is the game
    }
    CandidateHeaders headers(pid);
    const std::optional<GameImage> game = gameImageOf(parseMaps(*maps), target, headers);
    if (!game || game->image.pointerBytes() == 0) {
        return; // not the program (yet), or of a machine we cannot work with
    }
    auto opened = LinuxTargetProcess::open(pid, game->image.pointerBytes(), status_);
    if (auto* refused = std::get_if<SystemError>(&opened)) {
        if (refused->code == ESRCH) {
            return; // it ended meanwhile
        }
        // Looked at again in the next walk. The watcher reads Windows' code
        // 5 (access denied) as a reason to run as administrator; Linux's 5 (EIO) is not one.
        const uint32_t code = refused->code == ProcessWatcher::kAccessDenied ? 0 : refused->code;
        missed_ = MissedTarget{
            .reason = MissedTarget::Reason::Refused,
            .refusal = {code, permissionDiagnosis(static_cast<int>(refused->code), ptraceScope(), advice_)}};
        return;
    }
    std::shared_ptr<LinuxTargetProcess> process = std::get<std::shared_ptr<LinuxTargetProcess>>(std::move(opened));
    // A later match of this walk replaces this one, whose handles then close.
    target_ = process;
    // The same object lists the game's modules and holds its threads.
    std::shared_ptr<TargetModules> modules = process;
    std::shared_ptr<TargetThreads> threads = process;
    (void)attachTarget(trainer_, std::move(process), std::move(modules),
                       TargetIdentity{static_cast<uint32_t>(pid), game->path, std::string(mappedFileName(game->path))},
                       std::move(threads));
}
