/*
 * Turns the Linux paths that the build supplies as E2E_ macros into paths on drive Z:, and makes
 * temporary folders for the tests.
 */
#include "e2e/E2ePaths.h"

#include "e2e/RemoteWindows.h"

#include <algorithm>
#include <atomic>

namespace e2e {

std::wstring windowsPath(std::string_view unixPath) {
    // /tmp/a becomes Z:\tmp\a. The path must start with a slash, or the result would be relative
    // to the drive's current directory.
    std::wstring path = L"Z:" + wide(unixPath);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

std::filesystem::path runtimePath() {
    return windowsPath(E2E_TRAINER_EXE);
}

std::filesystem::path demoGamePath() {
    return windowsPath(E2E_DEMOGAME_EXE);
}

std::filesystem::path demoBankPath() {
    return windowsPath(E2E_DEMOBANK_DLL);
}

std::filesystem::path fixturesDirectory() {
    return windowsPath(E2E_FIXTURES_DIR);
}

std::filesystem::path examplesDirectory() {
    return windowsPath(E2E_EXAMPLES_DIR);
}

std::filesystem::path artifactsDirectory() {
    return windowsPath(E2E_ARTIFACTS_DIR);
}

std::filesystem::path newTempFolder() {
    static std::atomic<int> counter{0};
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    // The process id keeps test programs that run side by side apart, the counter the calls within
    // one: the second call in process 120 gives e2e-120-2.
    std::filesystem::path folder = std::filesystem::path(temp) / (L"e2e-" + std::to_wstring(GetCurrentProcessId()) +
                                                                  L"-" + std::to_wstring(++counter));
    std::filesystem::create_directories(folder);
    return folder;
}

} // namespace e2e
