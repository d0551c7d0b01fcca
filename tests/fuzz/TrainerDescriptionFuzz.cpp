// Any bytes as a trainer description: trainer-pack either reports errors or
// builds an archive, and a trainer extension for what the archive cannot hold
// (address expressions, hotkeys, names the code page cannot hold, ...), that
// the runtime's loader accepts, entry for entry, showing the same names.
#include "trainer-pack/inspect/Inspection.h"
#include "trainer-pack/description/TrainerDescription.h"
#include "trainer-pack/description/TrainerPackaging.h"
#include "model/ByteSource.h"
#include "model/CodePage.h"

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto codePage = codePageFor(1251);
    const auto result = parseDescription(std::string_view(reinterpret_cast<const char*>(data), size), 1251, *codePage);
    if (result.description.has_value() == !result.errors.empty()) {
        __builtin_trap(); // a description comes with no errors, and errors with no description
    }
    if (!result.description) {
        return 0;
    }
    const TrainerPayloads payloads = assemblePayloads(*result.description);
    const TrainerExtension& extension = result.description->extension;
    const bool info = std::ranges::any_of(extension.info, [](const auto& text) { return text.has_value(); });
    if (payloads.extension.has_value() != (!extension.entries.empty() || info)) {
        __builtin_trap(); // an extension exactly when it has something to carry
    }
    MemorySource source(payloads.archive);
    const Inspection loaded = inspectTrainer(source, payloads.extension, *codePage);
    if (!loaded.loaded || loaded.entries.size() != result.description->entries.size() ||
        (payloads.extension && !(loaded.extension && loaded.extension->applied))) {
        __builtin_trap();
    }
    for (size_t i = 0; i < loaded.entries.size(); ++i) {
        const auto& described = result.description->entries[i];
        const auto& e = loaded.entries[i];
        // The name the runtime shows: the extension's UTF-8 text where the code page cannot hold it.
        const auto carried = extension.entries.find(static_cast<uint32_t>(i + 1));
        const std::string name = carried != extension.entries.end() && carried->second.name
                                     ? *carried->second.name
                                     : codePage->ansiToUtf8(described.name);
        if (e.address != described.address || e.flags != described.flags || e.valueType != described.valueType ||
            e.name != name) {
            __builtin_trap();
        }
        // An entry with an expression holds 0 in the archive and gets its place from the extension.
        if (e.expressionText.has_value() != (e.place != 0) || (e.expressionText && e.address != 0)) {
            __builtin_trap();
        }
    }
    return 0;
}
