#pragma once

#include "trainer-pack/inspect/Inspection.h"
#include "process/PlaceResolver.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class ProcessMemory;
class TargetModules;

// What the address expressions of an inspected trainer resolve to in one
// running target, with the module bases and pattern matches they used.
struct Resolution {
    struct Module {
        std::string name;  // folded to one case, as the runtime compares it
        uint64_t base = 0; // 0: not loaded
    };
    struct Pattern {
        std::string module;
        std::string bytes; // "48 8B ?? 05"
        uint64_t moduleBase = 0;
        uint64_t match = 0; // 0: not found (or its module is not loaded)
    };
    struct Entry {
        uint32_t key = 0;
        std::string name;
        std::string expression; // as written
        PlaceResult result;
    };

    uint32_t processId = 0;
    unsigned pointerBytes = 0;
    bool narrowTool = false; // a 32-bit trainer-pack facing a 64-bit target: it reads no place above 4 GB
    std::vector<Module> modules;
    std::vector<Pattern> patterns;
    std::vector<std::string> symbols; // by symbol slot
    std::vector<Entry> entries;
};

// Looks the modules and patterns up once, as the runtime does when it
// attaches, and resolves every expression entry of `inspection` through `memory`.
[[nodiscard]] Resolution resolvePlaces(const Inspection& inspection, uint32_t processId, ProcessMemory& memory,
                                       std::shared_ptr<TargetModules> modules);

// Why an entry has no address, in words ("module \"game.dll\" is not loaded").
[[nodiscard]] std::string failureText(const Resolution& resolution, const PlaceResult& result);

void printResolution(const Resolution& resolution, std::ostream& out);
[[nodiscard]] nlohmann::ordered_json resolutionJson(const Resolution& resolution);
