#pragma once

// The program: reads the command line, starts the game's command when one is
// given, runs the trainer, and ends with the game's exit code (a launcher)
// or when it is asked to end (alone). Exit codes of its own: 2 for a command
// line it cannot take, 1 for a trainer that does not start when there is no
// game's command to wait for, 127 for a command that cannot be started.
[[nodiscard]] int runTrainer(int argc, char** argv);
