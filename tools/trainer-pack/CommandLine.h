#pragma once

#include "trainer-pack/common/ExitCode.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

struct CommandLine {
    enum class Command { Help, Build, Inspect, Extract, Import };
    Command command = Command::Help;
    std::filesystem::path input;
    std::optional<std::filesystem::path> runtime;
    std::optional<std::filesystem::path> output;
    unsigned codePage = 1251;
    bool json = false;
    std::optional<uint32_t> resolveProcess; // inspect --resolve PID
};

// The arguments after the program name, UTF-8. Throws CommandFailure (Usage).
[[nodiscard]] CommandLine parseCommandLine(std::span<const std::string> args);

[[nodiscard]] std::string usageText();
