// Any bytes as the "injection" object of a trainer extension: the reader
// either gives an injection or a reason, never crashes, and what it gives
// writes out and reads back the same. An injection it accepts is one the
// runtime can place: relocated anywhere in reach, its site then holds our
// own jump, leading to the cave it was placed in.
#include "model/TrainerExtension.h"
#include "process/CaveRelocation.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string document = R"({"format": "trainer-ext", "version": 5, "entries": {"1": {"injection": )" +
                                 std::string(reinterpret_cast<const char*>(data), size) +
                                 R"(}, "2": {"injection": {"bits": 64, "caveSize": 16, "alignment": 16, "code": "C3",
                                     "slots": {"other": {"offset": 8, "size": 8}},
                                     "sites": [{"address": "game.exe+10", "original": "90", "patch": "C3"}]}}}})";
    const auto read = readTrainerExtension(document);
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
    const Injection& injection = *extension->entries.at(1).injection;
    // Everything close together in the low 2 GiB: in reach of every field but rel8.
    CavePlacement placement{0x10000000, {}};
    for (size_t i = 0; i < injection.sites.size(); ++i) {
        placement.sites.push_back(0x10100000 + i * 0x1000);
    }
    const auto symbols = [](std::string_view) -> std::optional<uint64_t> { return 0x10200000; };
    const auto placed = relocateInjection(injection, placement, symbols);
    const auto* bytes = std::get_if<RelocatedInjection>(&placed);
    if (bytes == nullptr) {
        if (std::get<std::string>(placed).empty()) {
            __builtin_trap();
        }
        return 0;
    }
    if (bytes->cave.size() != injection.code.size() || !matchesOwnCave(injection, placement, symbols, bytes->cave)) {
        __builtin_trap();
    }
    for (size_t i = 0; i < injection.sites.size(); ++i) {
        const OwnPatch own = matchOwnPatch(injection, i, placement.sites[i], bytes->sites[i]);
        if (!own.ours || (own.cave && *own.cave != placement.cave)) {
            __builtin_trap(); // our own jump, leading to where it was placed
        }
    }
    return 0;
}
