#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

// The command line of trainer-run:
//   trainer-run [--no-window] [--control PATH] TRAINER.exe [-- COMMAND [ARGUMENT...]]
// Everything after "--" is the command it starts and waits for (the game's
// launch command); without it, it looks for the game that runs already.
struct RunOptions {
    std::string trainer;              // the trainer executable with its package
    bool noWindow = false;            // the terminal view even where there is a display
    std::optional<std::string> control; // the path of the control socket
    std::vector<std::string> command; // empty: no command to start
    bool help = false;
};

// The usage text, for --help and with every refusal.
[[nodiscard]] std::string runUsage();

// The options, or why the command line is refused.
[[nodiscard]] std::variant<RunOptions, std::string> readRunOptions(const std::vector<std::string>& arguments);
