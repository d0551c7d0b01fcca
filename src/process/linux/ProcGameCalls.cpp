#include "process/linux/ProcGameCalls.h"

#include "process/linux/ProcFile.h"
#include "process/linux/SyscallSite.h"

#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

namespace {

// /proc/PID/mem takes the address as its file offset, which is signed.
bool asOffset(uint64_t address, size_t size, off_t& offset) {
    if (address > static_cast<uint64_t>(INT64_MAX) - size) {
        return false;
    }
    offset = static_cast<off_t>(address);
    return true;
}

ssize_t answer(ssize_t result, int& error) {
    if (result < 0) {
        error = errno;
    }
    return result;
}

} // namespace

ProcGameCalls::ProcGameCalls(int pid, FileDescriptor mem, FileDescriptor pidfd, std::shared_ptr<GameTracer> tracer)
    : pid_(pid), mem_(std::move(mem)), pidfd_(std::move(pidfd)), tracer_(std::move(tracer)) {}

bool ProcGameCalls::ended() const {
    pollfd watch{pidfd_.get(), POLLIN, 0};
    return ::poll(&watch, 1, 0) != 0; // readable once the process has ended; an error is taken as ended
}

ssize_t ProcGameCalls::read(uint64_t address, std::span<std::byte> out, int& error) {
    const iovec local{out.data(), out.size()};
    const iovec remote{reinterpret_cast<void*>(static_cast<uintptr_t>(address)), out.size()};
    return answer(::process_vm_readv(pid_, &local, 1, &remote, 1, 0), error);
}

ssize_t ProcGameCalls::write(uint64_t address, std::span<const std::byte> in, int& error) {
    // By id: a game that has ended may have left its id to another process.
    if (ended()) {
        error = ESRCH;
        return -1;
    }
    const iovec local{const_cast<std::byte*>(in.data()), in.size()};
    const iovec remote{reinterpret_cast<void*>(static_cast<uintptr_t>(address)), in.size()};
    return answer(::process_vm_writev(pid_, &local, 1, &remote, 1, 0), error);
}

ssize_t ProcGameCalls::writeThrough(uint64_t address, std::span<const std::byte> in, int& error) {
    off_t offset = 0;
    if (!asOffset(address, in.size(), offset)) {
        error = EFAULT;
        return -1;
    }
    return answer(::pwrite(mem_.get(), in.data(), in.size(), offset), error);
}

ssize_t ProcGameCalls::writeThroughTraced(uint64_t address, std::span<const std::byte> in, int& error) {
    if (ended()) {
        error = ESRCH;
        return -1;
    }
    return tracer_->whileTraced([&](int& failure) { return writeThrough(address, in, failure); }, error);
}

std::optional<std::string> ProcGameCalls::maps() { return readProcFile(procPath(pid_, "maps")); }

std::optional<std::string> ProcGameCalls::mapsUpTo(uint64_t address) {
    return readMapsUpTo(procPath(pid_, "maps"), address);
}

bool ProcGameCalls::mapAt(uint64_t address, uint64_t size, int prot) {
    if (ended()) {
        return false;
    }
    uint64_t syscallAt = syscallAt_.load();
    if (!holdsSyscallInstruction(syscallAt, *this)) {
        const std::optional<std::string> text = maps();
        if (!text) {
            return false;
        }
        syscallAt = findSyscallInstruction(parseMaps(*text), *this);
        syscallAt_.store(syscallAt);
        if (syscallAt == 0) {
            return false;
        }
    }
    return tracer_->mapAt(syscallAt, address, size, prot);
}
