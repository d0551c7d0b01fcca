#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class SignalWait;

// trainer-run as the game's launcher: `trainer-run T.exe -- %command%`. It
// starts the command and stays a subreaper, so that every process the
// command leaves behind (Wine starts programs through a double fork) becomes
// its child and is reaped by it; it passes the signals that ask a program to
// end on to the command; and it ends with the game's exit code once the
// command and everything it left behind have ended. Used by the main thread,
// which must be the thread that starts the command and that makes no ptrace call.
class Launcher {
public:
    // `signals` blocks what the launcher reads; the command gets the mask from before.
    explicit Launcher(SignalWait& signals) : signals_(signals) {}

    // Becomes a subreaper and starts `command` (a name without a slash is
    // looked up on PATH); why it could not, or none.
    [[nodiscard]] std::optional<std::string> start(const std::vector<std::string>& command);

    // Until the command has ended and no child is left: reaps every child,
    // passes signals on (to the command while it runs, then to the children
    // left), and follows the game that `attachedGame` names (its process id;
    // 0 for none). The exit code: the game's when it was left to this process
    // and ended after the command (a launcher that ended first), else the
    // command's; a process killed by a signal gives 128 + the signal.
    [[nodiscard]] int run(const std::function<uint32_t()>& attachedGame);

    [[nodiscard]] pid_t commandId() const { return command_; }

private:
    // Reaps every child that has ended; false when no child is left at all.
    bool reap(pid_t game);
    void passOn(int signal, pid_t sender) const;

    SignalWait& signals_;
    pid_t command_ = 0;
    std::optional<int> commandCode_;
    std::optional<int> gameCode_; // the game's, when it ended after the command
};

// A wait status as a shell gives it: the exit code, or 128 + the signal.
[[nodiscard]] int exitCodeOf(int waitStatus);
// The processes whose parent is `parent`, read from /proc.
[[nodiscard]] std::vector<pid_t> childrenOf(pid_t parent);
