#pragma once

#include <string>

// trainer-pack's exit codes: scripts can tell a mistyped command from a bad file.
enum class ExitCode : int {
    Ok = 0,
    BadInput = 1,  // the description, archive or package is wrong
    Usage = 2,     // the command line is wrong
    FileError = 3, // a file cannot be read or written
    Internal = 4,  // trainer-pack itself failed
    LeftOut = 5,   // import wrote the description, but left out what it cannot carry (one line each)
};

// A failure with its one-line message; caught where the command ends.
struct CommandFailure {
    ExitCode code;
    std::string message;
};
