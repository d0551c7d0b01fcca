#pragma once

#include <optional>
#include <string>

// What the player is told when the system will not let trainer-run reach the
// game's memory: the setting that refused it and the ways out.
struct PermissionAdvice {
    std::string trainerFile = "MyTrainer.exe"; // the trainer, as the launch option names it
    std::string programPath = "trainer-run";   // trainer-run itself, as setcap names it
};

// Yama's ptrace_scope (/proc/sys/kernel/yama/ptrace_scope); none without Yama.
[[nodiscard]] std::optional<int> ptraceScope();

// The refusal `error` (errno of opening the game's memory) in words: which
// setting refused it, and what the player can do. With ptrace_scope 1 (most
// distributions), one program may reach another's memory only when it
// started it: the Steam launch option `trainer-run MyTrainer.exe --
// %command%` makes trainer-run the game's launcher; `setcap cap_sys_ptrace`
// lets it reach any of the player's games; ptrace_scope 0 lifts the rule.
[[nodiscard]] std::string permissionDiagnosis(int error, std::optional<int> scope, const PermissionAdvice& advice);
