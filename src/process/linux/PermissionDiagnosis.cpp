#include "process/linux/PermissionDiagnosis.h"

#include "process/linux/ProcFile.h"

#include <cerrno>
#include <charconv>
#include <cstring>

std::optional<int> ptraceScope() {
    const std::optional<std::string> text = readProcFile("/proc/sys/kernel/yama/ptrace_scope");
    int scope = 0;
    if (!text || std::from_chars(text->data(), text->data() + text->size(), scope).ec != std::errc()) {
        return std::nullopt;
    }
    return scope;
}

std::string permissionDiagnosis(int error, std::optional<int> scope, const PermissionAdvice& advice) {
    const std::string launch =
        "start the game through trainer-run (as the game's launch option in Steam: trainer-run " + advice.trainerFile +
        " -- %command%)";
    const std::string capability =
        "give trainer-run the right to reach your games (sudo setcap cap_sys_ptrace=eip " + advice.programPath + ")";
    if (error != EACCES && error != EPERM) {
        return std::strerror(error);
    }
    if (scope == 1) {
        return "the system lets a program reach another's memory only if it started it (kernel.yama.ptrace_scope = 1). "
               "Either " + launch + ", or " + capability +
               ", or allow it until the next restart (sudo sysctl kernel.yama.ptrace_scope=0).";
    }
    if (scope == 2) {
        return "the system lets only administrators reach another program's memory (kernel.yama.ptrace_scope = 2). "
               "Either " + capability + ", or allow it until the next restart (sudo sysctl kernel.yama.ptrace_scope=1), "
               "then " + launch + ".";
    }
    if (scope == 3) {
        return "the system lets no program reach another's memory (kernel.yama.ptrace_scope = 3), "
               "which only a restart with a lower setting changes.";
    }
    return std::string(std::strerror(error)) +
           ": the game runs as another user, or is protected from other programs (trainer-run must run as the "
           "game's user; " + capability + ").";
}
