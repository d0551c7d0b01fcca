// On Windows argv is in the ANSI code page, which cannot hold every file
// name: read the wide command line instead. The console shows UTF-8 once its
// output code page says so.
#include "trainer-pack/ToolConsole.h"

#include "common/win32/WideText.h"
#include "common/win32/WindowsApi.h"

#include <shellapi.h>

#include <memory>

namespace {

struct LocalFreer {
    void operator()(wchar_t** p) const { LocalFree(p); }
};

} // namespace

std::vector<std::string> utf8Arguments(int argc, char** argv) {
    int count = 0;
    const std::unique_ptr<wchar_t*, LocalFreer> wide(CommandLineToArgvW(GetCommandLineW(), &count));
    if (!wide) {
        return {argv + (argc > 0 ? 1 : 0), argv + argc};
    }
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i) {
        args.push_back(utf8(wide.get()[i]));
    }
    return args;
}

void prepareConsole() {
    SetConsoleOutputCP(CP_UTF8);
}
