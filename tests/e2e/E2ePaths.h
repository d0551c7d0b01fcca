#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace e2e {

// A Linux path as Wine shows it (the Linux root is drive Z:).
[[nodiscard]] std::wstring windowsPath(std::string_view unixPath);
// The runtime executable, the demo game, its module and the screenshot folder
// of this build; the folder of the committed test fixtures.
[[nodiscard]] std::filesystem::path runtimePath();
[[nodiscard]] std::filesystem::path demoGamePath();
[[nodiscard]] std::filesystem::path demoBankPath();
[[nodiscard]] std::filesystem::path fixturesDirectory();
// The folder of the examples (the demo game's cheat tables).
[[nodiscard]] std::filesystem::path examplesDirectory();
[[nodiscard]] std::filesystem::path artifactsDirectory();
// A new, empty folder in the system's temporary directory.
[[nodiscard]] std::filesystem::path newTempFolder();

} // namespace e2e
