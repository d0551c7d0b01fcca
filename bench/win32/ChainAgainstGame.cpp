// chain_against_game.exe [accesses] [rounds]   (defaults: 50 accesses, 15 rounds)
// What one access to an entry costs whose place is a three-level pointer
// chain, [[[demogame.exe+1000]+10]+18]+0 (the demo game's bag, reached from
// its executable through the world and the hero), against the live game under
// Wine: Trainer::readMemory and Trainer::writeMemory next to bare loops of
// the Win32 calls that such an access needs, on the same addresses:
//   three ReadProcessMemory of a pointer each, then the transfer; and the
//   same with the protection change and restore that the memory rules put
//   around the transfer (pointers are read without them).
// A fixed-address entry's access is timed beside them for scale. Module bases
// are resolved once, when the game is attached, and are not part of an access.
// Times are medians over the rounds; ratios are medians of the ratios within
// each round.
#include "BenchTiming.h"
#include "process/ExtensionApply.h"
#include "model/CodePage.h"
#include "model/Trainer.h"
#include "model/TrainerExtension.h"
#include "process/win32/Win32TargetProcess.h"

#include "demogame/DemoGameLayout.h"
#include "fakes/ArchiveBuilder.h"
#include "fakes/LoadedRecords.h"
#include "process/win32/DemoGameProcess.h"
#include "process/TrainerTarget.h"
#include "process/PlaceResolver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using bench::seconds;
using bench::median;
using bench::at;

using namespace demogame;



// The calls one way of making an access takes, timed in rounds.
struct Way {
    const char* name;
    std::function<void()> access;
    std::vector<double> perAccess; // microseconds, one per round
};

// Runs `accesses` accesses of each way per round, the ways one after the
// other within a round, so that a change in the machine's load over the run
// falls on all of them alike and the ratios of one round stay comparable.
void timeRounds(std::vector<Way>& ways, int rounds, int accesses) {
    for (int round = 0; round < rounds; ++round) {
        for (Way& way : ways) {
            const double start = seconds();
            for (int i = 0; i < accesses; ++i) {
                way.access();
            }
            way.perAccess.push_back((seconds() - start) * 1e6 / accesses);
        }
    }
}

// The median over the rounds of way a's time divided by way b's in the same round.
double ratio(const Way& a, const Way& b) {
    std::vector<double> ratios;
    for (size_t i = 0; i < a.perAccess.size(); ++i) {
        ratios.push_back(a.perAccess[i] / b.perAccess[i]);
    }
    return median(ratios);
}


// The three pointer reads of the chain, as bare calls; the address of the value.
uint64_t followChain(HANDLE game, uint64_t gameBase) {
    uint64_t pointer = 0;
    SIZE_T moved = 0;
    ReadProcessMemory(game, at(gameBase + kWorldPointerOffset), &pointer, sizeof pointer, &moved);
    ReadProcessMemory(game, at(pointer + kWorldHeroOffset), &pointer, sizeof pointer, &moved);
    ReadProcessMemory(game, at(pointer + kHeroBagOffset), &pointer, sizeof pointer, &moved);
    return pointer + kBagGemsOffset;
}

// A transfer between the protection change and its restore, as the memory rules make it.
template <typename Transfer>
void guarded(HANDLE game, uint64_t address, Transfer&& transfer) {
    DWORD previous = 0;
    DWORD scratch = 0;
    const BOOL changed = VirtualProtectEx(game, at(address), 1, PAGE_EXECUTE_READWRITE, &previous);
    transfer();
    if (changed) {
        VirtualProtectEx(game, at(address), 1, previous, &scratch);
    }
}

} // namespace

int main(int argc, char** argv) {
    const int accesses = argc > 1 ? std::atoi(argv[1]) : 50;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 15;
    DemoGameProcess game;
    std::string error;
    if (!game.start(error)) {
        std::fprintf(stderr, "cannot start the demo game: %s\n", error.c_str());
        return 1;
    }
    ProcessHandle bare = game.open();
    const uint64_t gameBase = game.dwordAt(kGameBase) | uint64_t{game.dwordAt(kGameBase + 4)} << 32;

    // Entry 1: the gems through the chain; entry 2: the money at its fixed address.
    ArchiveBuilder builder;
    ConfirmedAdress chained = makeRecord(EntryKind::SetValue, GroupRole::Solo, 0, "Gems");
    ConfirmedAdress fixed = makeRecord(EntryKind::SetValue, GroupRole::Solo, 0, "Money");
    fixed.address = kMoney;
    chained.valueType = fixed.valueType = static_cast<uint8_t>(ValueType::Dword);
    builder.records = {chained, fixed};
    const auto codePage = codePageFor(1251);
    Trainer trainer;
    if (!loadRecords(trainer, *codePage, std::move(builder.records))) {
        std::fprintf(stderr, "the archive does not load\n");
        return 1;
    }
    TrainerExtension extension;
    const std::string chain = "[[[demogame.exe+1000]+10]+18]+0";
    extension.entries[1].addressText = chain;
    extension.entries[1].address = std::get<AddressExpression>(parseAddressExpression(chain));
    if (const auto problem = applyTrainerExtension(trainer, extension)) {
        std::fprintf(stderr, "the extension does not apply: %s\n", problem->c_str());
        return 1;
    }
    trainer.isNtFamily = 1;
    const auto target = std::make_shared<Win32TargetProcess>(game.open(), game.id());
    attachTarget(trainer, target, target, {game.id(), "demogame.exe", "demogame.exe"});
    if (!refreshPlaces(trainer, {}, RefreshWait::Wait)) {
        std::fprintf(stderr, "demogame.exe+1000 does not resolve\n");
        return 1;
    }

    ConfirmedAdress chainEntry;
    ConfirmedAdress fixedEntry;
    {
        std::lock_guard lock(trainer.mutex);
        chainEntry = trainer.entries.at(1);
        fixedEntry = trainer.entries.at(2);
    }
    ConfirmedAdress into = chainEntry;
    uint32_t gems = 0;
    if (trainer.readMemory(chainEntry, into) == MemoryResult::Done) {
        std::memcpy(&gems, into.value.data(), sizeof gems);
    }
    if (gems != kBagGemsStart) {
        std::fprintf(stderr, "the chain does not lead to the gems\n");
        return 1;
    }
    // Each write puts back what is there.
    std::memcpy(chainEntry.value.data(), &kBagGemsStart, sizeof kBagGemsStart);
    std::memcpy(fixedEntry.value.data(), &kMoneyStart, sizeof kMoneyStart);

    const HANDLE handle = bare.get();
    uint32_t value = kBagGemsStart;
    SIZE_T moved = 0;
    // In each table: the entry, the bare calls without and with the protection step, a fixed entry.
    std::vector<Way> reads{
        {"chain entry", [&] { (void)trainer.readMemory(chainEntry, into); }, {}},
        {"bare", [&] { ReadProcessMemory(handle, at(followChain(handle, gameBase)), &value, sizeof value, &moved); },
         {}},
        {"bare with protection",
         [&] {
             const uint64_t address = followChain(handle, gameBase);
             guarded(handle, address, [&] { ReadProcessMemory(handle, at(address), &value, sizeof value, &moved); });
         },
         {}},
        {"fixed entry", [&] { (void)trainer.readMemory(fixedEntry, into); }, {}},
    };
    std::vector<Way> writes{
        {"chain entry", [&] { (void)trainer.writeMemory(chainEntry); }, {}},
        {"bare", [&] { WriteProcessMemory(handle, at(followChain(handle, gameBase)), &value, sizeof value, &moved); },
         {}},
        {"bare with protection",
         [&] {
             const uint64_t address = followChain(handle, gameBase);
             guarded(handle, address, [&] { WriteProcessMemory(handle, at(address), &value, sizeof value, &moved); });
         },
         {}},
        {"fixed entry", [&] { (void)trainer.writeMemory(fixedEntry); }, {}},
    };
    timeRounds(reads, rounds, accesses);
    timeRounds(writes, rounds, accesses);

    std::printf("| Access | Chain entry | Bare 3 reads + transfer | Bare 3 reads + protect, transfer, restore | "
                "Entry / bare | Entry / bare with protection | Fixed entry | Chain / fixed |\n"
                "|---|---|---|---|---|---|---|---|\n");
    for (const auto* ways : {&reads, &writes}) {
        const std::vector<Way>& w = *ways;
        std::printf("| %s | %.0f µs | %.0f µs | %.0f µs | %.2f | %.2f | %.0f µs | %.2f |\n",
                    ways == &reads ? "read" : "write", median(w[0].perAccess), median(w[1].perAccess),
                    median(w[2].perAccess), ratio(w[0], w[1]), ratio(w[0], w[2]), median(w[3].perAccess),
                    ratio(w[0], w[3]));
    }
    return 0;
}
