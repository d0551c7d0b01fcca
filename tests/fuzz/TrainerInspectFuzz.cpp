// Any bytes as a trainer archive for inspect: whatever the loader builds from
// them is described and printed, as text and as JSON, without a fault.
#include "trainer-pack/InspectReport.h"
#include "trainer-pack/Inspection.h"
#include "model/ByteSource.h"
#include "model/CodePage.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto codePage = codePageFor(1251);
    MemorySource source(std::as_bytes(std::span(data, size)));
    InspectedFile file;
    file.path = "fuzz";
    file.archive = inspectArchive(source, *codePage);
    std::ostringstream text;
    printInspection(file, text);
    std::ostringstream json;
    printInspectionJson(file, json);
    if (file.archive.loaded != file.archive.messages.empty()) {
        __builtin_trap();
    }
    return 0;
}
