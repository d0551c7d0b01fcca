// Any bytes as a file for inspect: a packaged trainer (the file ends in the
// package marker) or a bare archive. Whatever the loader builds from the
// archive, and whatever the runtime makes of a package's trainer extension,
// is described and printed, as text and as JSON, without a fault.
#include "fakes/FakeFileSystem.h"
#include "trainer-pack/common/ExitCode.h"
#include "trainer-pack/inspect/FileInspection.h"
#include "trainer-pack/inspect/InspectReport.h"
#include "trainer-pack/inspect/Inspection.h"
#include "model/ByteSource.h"
#include "model/CodePage.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto codePage = codePageFor(1251);
    const auto bytes = std::as_bytes(std::span(data, size));
    FakeFileSystem files;
    files.files["t.exe"].assign(bytes.begin(), bytes.end());
    InspectedFile file;
    try {
        file = inspectFile(files, "t.exe", 1251, *codePage);
    } catch (const CommandFailure& failure) {
        if (failure.message.empty() || failure.code == ExitCode::Internal) {
            __builtin_trap(); // a refusal always says why, and it is the file's fault
        }
        return 0;
    }
    if (!file.archive.loaded || !file.archive.messages.empty()) {
        __builtin_trap(); // a refused archive is a failure above
    }
    const auto& extension = file.archive.extension;
    if (extension && (extension->applied == !extension->problem.empty() || !file.package)) {
        __builtin_trap(); // applied, or refused for a reason; and only a package carries one
    }
    std::ostringstream text;
    printInspection(file, text);
    std::ostringstream json;
    printInspectionJson(file, json);
    return 0;
}
