#pragma once

// A trainer with an injection, a row on its slot, a freeze entry and a Swap
// with original bytes, against a fake game with one module.
#include "engine/EngineFixture.h"
#include "fakes/FakeStatusLine.h"
#include "fakes/FakeTargetModules.h"
#include "fakes/InjectionSample.h"
#include "model/TrainerExtension.h"
#include "process/CaveRelocation.h"
#include "process/ExtensionApply.h"
#include "process/PlaceResolver.h"
#include "process/TrainerTarget.h"

#include <algorithm>

namespace injection_fixture {

using Op = FakeProcessMemory::Op;

constexpr uint64_t kGameBase = 0x140000000;
constexpr uint64_t kSite = kGameBase + 0x1000;
constexpr uint64_t kValue = kGameBase + 0x2000;
constexpr uint64_t kHero = 0x2B000002000;
inline const std::vector<uint8_t> kOriginal = {0x29, 0x47, 0x08, 0x8B, 0x47, 0x0C};

inline int64_t rel32At(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<int32_t>(static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
                                static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
}

inline std::vector<uint8_t> le(uint64_t v, int width) {
    std::vector<uint8_t> out;
    for (int i = 0; i < width; ++i) {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    return out;
}

// The sample cave at game.exe+1000, without the symbol of another injection.
inline Injection godMode() {
    Injection i = sampleInjection();
    i.relocations.pop_back();
    i.sites[0].addressText = "game.exe+1000";
    i.sites[0].address = std::get<AddressExpression>(parseAddressExpression(i.sites[0].addressText));
    return i;
}

// The god-mode cave's code as a trainer places it at `cave`, for the site at kSite.
inline std::vector<uint8_t> ourCode(uint64_t cave) {
    auto placed = relocateInjection(godMode(), {cave, {kSite}}, {});
    return std::get<RelocatedInjection>(placed).cave;
}

// A jump at kSite to `cave`, then a nop: our patch's shape, leading anywhere.
inline std::vector<uint8_t> jumpTo(uint64_t cave) {
    std::vector<uint8_t> patch{0xE9};
    const std::vector<uint8_t> displacement = le(cave - (kSite + 5), 4);
    patch.insert(patch.end(), displacement.begin(), displacement.end());
    patch.push_back(0x90);
    return patch;
}

inline EntryExtension at(std::string_view text) {
    EntryExtension e;
    e.addressText = std::string(text);
    e.address = std::get<AddressExpression>(parseAddressExpression(text, [](std::string_view n) { return n == "hero"; }));
    return e;
}

class InjectionEntriesTest : public EngineFixture {
protected:
    InjectionEntriesTest() { trainer.statusLine = &status; }

    // Row 0: the injection; row 1: a Dword through its slot; row 2: a freeze
    // entry; row 3: a Swap that expects kOriginal's first three bytes.
    void loadTrainer() {
        load({record(EntryKind::Inert, GroupRole::Solo, 0), record(EntryKind::SetValue, GroupRole::Solo, 0),
              record(EntryKind::Toggle, GroupRole::Solo, 0), patch(GroupRole::Solo, 0, {0x90, 0x90, 0x90})});
        TrainerExtension extension;
        extension.entries[1].injection = godMode();
        extension.entries[2] = at("[hero]+8");
        extension.entries[3] = at("game.exe+2000");
        extension.entries[3].kind = ExtensionKind::Freeze;
        extension.entries[4] = at("game.exe+1000");
        extension.entries[4].original = std::vector<uint8_t>(kOriginal.begin(), kOriginal.begin() + 3);
        ASSERT_EQ(applyTrainerExtension(trainer, extension), std::nullopt);
    }

    // A game process: its module with the site's code, and a hero object;
    // its threads, when given, let run by counting `pauses`.
    void startGame(const std::shared_ptr<FakeProcessMemory>& game, uint32_t processId,
                   std::shared_ptr<TargetThreads> threads = nullptr) {
        modules->load("game.exe", kGameBase, 0x4000);
        game->map(kGameBase, std::vector<uint8_t>(0x4000, 0));
        game->map(kSite, kOriginal);
        game->mapU32(kValue, 1234);
        game->map(kHero, std::vector<uint8_t>(0x40, 0));
        trainer.isNtFamily = 1;
        const auto session =
            attachTarget(trainer, game, modules, {processId, "C:\\game.exe", "game.exe"}, std::move(threads));
        session->patience().letRun = [this] { ++pauses; };
        ASSERT_TRUE(refreshPlaces(trainer, {}, RefreshWait::Wait));
    }

    [[nodiscard]] size_t allocations(const std::shared_ptr<FakeProcessMemory>& game) {
        const auto calls = game->takeCalls();
        return static_cast<size_t>(std::ranges::count_if(calls, [](const auto& c) { return c.op == Op::Allocate; }));
    }

    // Where the site's jump leads.
    [[nodiscard]] uint64_t caveOf(FakeProcessMemory& game) const {
        const auto site = game.peek(kSite, 6);
        return kSite + 5 + static_cast<uint64_t>(rel32At(site, 1));
    }

    FakeStatusLine status;
    std::shared_ptr<FakeTargetModules> modules = std::make_shared<FakeTargetModules>(8);
    int pauses = 0;
};

} // namespace injection_fixture

using namespace injection_fixture;
