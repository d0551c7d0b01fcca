// Any bytes as a file of kept bindings: the reader either gives a document or
// a problem, never crashes, and what it gives writes out and reads back the same.
#include "model/KeptBindingsDocument.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto read = readKeptBindings(std::string_view(reinterpret_cast<const char*>(data), size));
    const auto* document = std::get_if<KeptBindingsDocument>(&read);
    if (document == nullptr) {
        if (std::get<KeptBindingsProblem>(read) > KeptBindingsProblem::Misplaced) {
            __builtin_trap(); // a refusal is one of the problems the reader knows
        }
        return 0;
    }
    const auto again = readKeptBindings(writeKeptBindings(*document));
    const auto* reread = std::get_if<KeptBindingsDocument>(&again);
    if (reread == nullptr || !(*reread == *document)) {
        __builtin_trap();
    }
    return 0;
}
