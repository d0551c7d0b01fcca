// Any bytes as a trainer extension: the reader either gives a document or a
// reason, never crashes, and what it gives writes out and reads back the same.
#include "model/TrainerExtension.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto read = readTrainerExtension(std::string_view(reinterpret_cast<const char*>(data), size));
    const auto* extension = std::get_if<TrainerExtension>(&read);
    if (extension == nullptr) {
        if (std::get<std::string>(read).empty()) {
            __builtin_trap(); // a refusal always says why
        }
        return 0;
    }
    const auto again = readTrainerExtension(writeTrainerExtension(*extension));
    const auto* reread = std::get_if<TrainerExtension>(&again);
    if (reread == nullptr || !(*reread == *extension)) {
        __builtin_trap();
    }
    return 0;
}
