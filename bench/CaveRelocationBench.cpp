// The relocation step of a code cave: the injection that a god-mode script
// makes (one site, three fields in the cave), and a large one of 1,000 fields
// spread over 64 KiB of code and 16 sites; then matching a site's bytes
// against the injection's own jump, as a restarted trainer does. Reports
// injections (or matches) per second.
#include "process/CaveRelocation.h"

#include "fakes/InjectionSample.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr uint64_t kCave = 0x7FF6A0100000;
constexpr uint64_t kSite = 0x7FF6A0001000;

std::optional<uint64_t> anySymbol(std::string_view) { return kCave + 0x8000; }

std::string labelName(uint32_t i) {
    std::string name = "l";
    name += std::to_string(i); // appended: GCC 12 warns falsely on "text" + std::string (GCC bug 105651)
    return name;
}

Injection largeInjection() {
    Injection injection = sampleInjection();
    injection.code.assign(64 * 1024, 0x90);
    injection.caveSize = static_cast<uint32_t>(injection.code.size());
    injection.relocations.clear();
    injection.labels.clear();
    for (uint32_t i = 0; i < 64; ++i) {
        injection.labels.push_back({labelName(i), i * 1024});
    }
    for (uint32_t i = 0; i < 1000; ++i) {
        const uint32_t offset = i * 64;
        switch (i % 4) {
        case 0:
            injection.relocations.push_back({RelocationKind::Rel32, offset, offset + 4, RelocationTarget::Return, "",
                                             i % 16, 0});
            break;
        case 1:
            injection.relocations.push_back({RelocationKind::Rel32, offset, offset + 5, RelocationTarget::Label,
                                             labelName(i % 64), 0, 0});
            break;
        case 2:
            injection.relocations.push_back({RelocationKind::Abs64, offset, 0, RelocationTarget::Symbol, "other", 0, 8});
            break;
        default:
            injection.relocations.push_back({RelocationKind::Rel32, offset, offset + 8, RelocationTarget::Symbol,
                                             "other", 0, 0});
            break;
        }
    }
    injection.sites.resize(16, injection.sites[0]);
    return injection;
}

CavePlacement placementOf(const Injection& injection) {
    CavePlacement placement{kCave, {}};
    for (size_t i = 0; i < injection.sites.size(); ++i) {
        placement.sites.push_back(kSite + i * 0x100);
    }
    return placement;
}

void relocate(benchmark::State& state, const Injection& injection) {
    const CavePlacement placement = placementOf(injection);
    const SymbolLookup symbols = anySymbol;
    for (auto _ : state) {
        auto result = relocateInjection(injection, placement, symbols);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["fields"] = static_cast<double>(injection.relocations.size());
}

void relocateGodMode(benchmark::State& state) { relocate(state, sampleInjection()); }
void relocateLarge(benchmark::State& state) { relocate(state, largeInjection()); }

void matchOwnJump(benchmark::State& state) {
    const Injection injection = sampleInjection();
    const auto placed = std::get<RelocatedInjection>(relocateInjection(injection, placementOf(injection), anySymbol));
    for (auto _ : state) {
        auto found = matchOwnPatch(injection, 0, kSite, placed.sites[0]);
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(relocateGodMode);
BENCHMARK(relocateLarge);
BENCHMARK(matchOwnJump);
