#pragma once

#include "trainer-pack/common/ExitCode.h"

#include <ostream>
#include <span>
#include <string>

// Runs trainer-pack on the arguments after the program name (UTF-8): results
// go to `out`, diagnostics (one line each) to `err`. Never throws.
[[nodiscard]] ExitCode runTrainerPack(std::span<const std::string> args, std::ostream& out, std::ostream& err);
