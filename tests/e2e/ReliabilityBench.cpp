// Faults measured with the real trainer under Wine, for scripts/bench-reliability.sh
// (figures in docs/reliability.md):
//   trainer_reliability restarts ROUNDS   the game killed and started again ROUNDS times while
//                                         100 entries are enforced and a swap is in force
//   trainer_reliability unreadable CYCLES the game's region given up and taken back CYCLES
//                                         times while entries in it are active
//   trainer_reliability closing RUNS      the trainer closed at awkward moments, RUNS times each
// Each prints its figures and ends with 0 when every check held, 1 otherwise.
#include "demogame/DemoGameLayout.h"
#include "e2e/ChildProcess.h"
#include "e2e/E2ePaths.h"
#include "e2e/Polling.h"
#include "e2e/RemoteListView.h"
#include "e2e/RemoteWindows.h"
#include "e2e/TrainerPackages.h"

#include <psapi.h>
#include <winternl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace e2e;

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kGame = "relgame.exe";
constexpr std::string_view kTitle = "Надёжность";
constexpr std::string_view kActive = "Активно";
constexpr std::string_view kExitText = "Process was closed! Searching...\nПроцесс закрыт! Идет поиск...";
constexpr int kListId = 1002;
constexpr int kSetValueId = 1003;
constexpr int kSetHotkeyId = 1004;
constexpr int kEditNowId = 1095;

int failures = 0;

void report(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
    std::printf("\n");
    std::fflush(stdout);
}

// A check that failed is reported and counted; the run goes on where it can.
bool check(bool ok, const std::string& what) {
    if (!ok) {
        ++failures;
        report("FAILED: %s", what.c_str());
    }
    return ok;
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Spread {
    double min = 0, median = 0, max = 0;
};

Spread spread(std::vector<double> values) {
    if (values.empty()) {
        return {};
    }
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

std::string entryJson(const std::string& name, uint32_t address, const std::string& valueType,
                      const std::string& value, const std::string& kind, bool active) {
    return R"({"name": ")" + name + R"(", "address": )" + std::to_string(address) + R"(, "valueType": ")" +
           valueType + R"(", "value": ")" + value + R"(", "kind": ")" + kind + R"(", "active": )" +
           (active ? "true" : "false") + "}";
}

std::string trainerJson(const std::vector<std::string>& entries) {
    std::string json = R"({"info": {"trainerTitle": ")" + std::string(kTitle) + R"(", "targetProgram": ")" +
                       std::string(kGame) + R"("}, "entries": [)";
    for (size_t i = 0; i < entries.size(); ++i) {
        json += (i == 0 ? "" : ",") + entries[i];
    }
    return json + "]}";
}

// The handles a process holds, from the system's handle table: Wine answers
// GetProcessHandleCount for another process with 0, but lists its handles.
std::optional<size_t> handleCount(DWORD processId) {
    struct Entry {
        ULONG ownerProcess;
        BYTE objectType;
        BYTE flags;
        USHORT handle;
        void* object;
        ACCESS_MASK access;
    };
    constexpr auto kSystemHandleInformation = static_cast<SYSTEM_INFORMATION_CLASS>(16);
    std::vector<std::byte> buffer(1 << 20);
    for (;;) {
        ULONG needed = 0;
        const NTSTATUS status = NtQuerySystemInformation(kSystemHandleInformation, buffer.data(),
                                                         static_cast<ULONG>(buffer.size()), &needed);
        if (status == static_cast<NTSTATUS>(0xC0000004L) && buffer.size() < (64u << 20)) { // STATUS_INFO_LENGTH_MISMATCH
            buffer.resize(std::max<size_t>(buffer.size() * 2, needed));
            continue;
        }
        if (status != 0) {
            return std::nullopt;
        }
        break;
    }
    ULONG total = 0;
    std::memcpy(&total, buffer.data(), sizeof total);
    const size_t first = alignof(Entry) > sizeof(ULONG) ? alignof(Entry) : sizeof(ULONG);
    size_t count = 0;
    for (ULONG i = 0; i < total && first + (i + 1) * sizeof(Entry) <= buffer.size(); ++i) {
        Entry entry{};
        std::memcpy(&entry, buffer.data() + first + i * sizeof(Entry), sizeof entry);
        count += entry.ownerProcess == processId ? 1 : 0;
    }
    return count;
}

// The Linux side of a Wine process, found by its command line (the program's
// name and its unique folder): its resident memory, its anonymous (private)
// resident memory and its open file descriptors, read through drive Z:.
struct LinuxFigures {
    long rssKiB = -1;
    long anonKiB = -1;
    long descriptors = -1;
    long threads = -1;
};

std::optional<std::wstring> linuxProcess(const std::string& folderName, const std::string& program) {
    std::error_code ec;
    for (const auto& item : std::filesystem::directory_iterator(L"Z:\\proc", ec)) {
        const std::wstring name = item.path().filename().wstring();
        if (name.empty() || name.find_first_not_of(L"0123456789") != std::wstring::npos) {
            continue;
        }
        std::ifstream file(item.path() / L"cmdline", std::ios::binary);
        const std::string line((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (line.find(folderName) != std::string::npos && line.find(program) != std::string::npos) {
            return name;
        }
    }
    return std::nullopt;
}

LinuxFigures linuxFigures(const std::wstring& pid) {
    LinuxFigures figures;
    const std::filesystem::path dir = std::filesystem::path(L"Z:\\proc") / pid;
    std::ifstream status(dir / L"status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:")) {
            figures.rssKiB = std::strtol(line.c_str() + 6, nullptr, 10);
        } else if (line.starts_with("RssAnon:")) {
            figures.anonKiB = std::strtol(line.c_str() + 8, nullptr, 10);
        }
    }
    std::error_code ec;
    long descriptors = 0;
    for (auto it = std::filesystem::directory_iterator(dir / L"fd", ec); !ec && it != std::filesystem::end(it);
         it.increment(ec)) {
        ++descriptors;
    }
    figures.descriptors = ec ? -1 : descriptors;
    ec.clear();
    long threads = 0;
    for (auto it = std::filesystem::directory_iterator(dir / L"task", ec); !ec && it != std::filesystem::end(it);
         it.increment(ec)) {
        ++threads;
    }
    figures.threads = ec ? -1 : threads;
    return figures;
}

// What Windows reports of another process, through a handle with the least
// right that allows it (the way a task manager looks at a process), and what
// Linux reports of it.
struct ProcessFigures {
    DWORD handleCountCall = 0;
    long handles = -1;
    size_t privateKiB = 0;
    size_t workingSetKiB = 0;
    LinuxFigures host;
    bool ok = false;
};

ProcessFigures measure(DWORD processId, const std::optional<std::wstring>& linuxPid) {
    ProcessFigures figures;
    const ProcessHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process.valid()) {
        return figures;
    }
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    figures.ok =
        GetProcessMemoryInfo(process.get(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory) != 0;
    (void)GetProcessHandleCount(process.get(), &figures.handleCountCall);
    figures.privateKiB = memory.PrivateUsage / 1024;
    figures.workingSetKiB = memory.WorkingSetSize / 1024;
    const auto handles = handleCount(processId);
    figures.handles = handles ? static_cast<long>(*handles) : -1;
    if (linuxPid) {
        figures.host = linuxFigures(*linuxPid);
    }
    return figures;
}

std::string describe(const ProcessFigures& f) {
    if (!f.ok) {
        return "(not measured)";
    }
    return "handles " + std::to_string(f.handles) + " (GetProcessHandleCount " + std::to_string(f.handleCountCall) +
           "), working set " + std::to_string(f.workingSetKiB) + " KiB, private " + std::to_string(f.privateKiB) +
           " KiB; Linux: VmRSS " + std::to_string(f.host.rssKiB) + " KiB, RssAnon " +
           std::to_string(f.host.anonKiB) + " KiB, descriptors " + std::to_string(f.host.descriptors) + ", threads " +
           std::to_string(f.host.threads);
}

// Counts the trainer's visible message boxes (dialogs other than its main
// window and the hotkey dialog) from a thread of its own, every 10 ms, for as
// long as it lives: the most shown at once and how many different ones came.
class BoxWatch {
public:
    explicit BoxWatch(DWORD processId)
        : thread_([this, processId](std::stop_token stop) {
              // A box counts when it appears: Wine gives a later window the
              // handle of one that has gone, so handles are not counted.
              std::set<HWND> before;
              while (!stop.stop_requested()) {
                  std::set<HWND> now;
                  for (HWND dialog : visibleDialogsOf(processId)) {
                      if (GetDlgItem(dialog, kListId) == nullptr && GetDlgItem(dialog, kEditNowId) == nullptr) {
                          now.insert(dialog);
                          if (!before.contains(dialog)) {
                              ++appeared_;
                          }
                      }
                  }
                  mostAtOnce_ = std::max(mostAtOnce_.load(), now.size());
                  before = std::move(now);
                  std::this_thread::sleep_for(10ms);
              }
          }) {}

    [[nodiscard]] size_t mostAtOnce() const { return mostAtOnce_; }
    [[nodiscard]] size_t different() const { return appeared_; }

private:
    std::atomic<size_t> appeared_{0};
    std::atomic<size_t> mostAtOnce_{0};
    std::jthread thread_;
};

// A temporary folder with the trainer and a copy of the demo game; both
// programs end and the folder goes when it does.
class Session {
public:
    explicit Session(const std::string& json) {
        std::string error;
        const std::vector<std::byte> archive = archiveFor(json, error);
        std::error_code ec;
        std::filesystem::copy_file(demoGamePath(), folder_ / kGame, ec);
        ready_ = check(!archive.empty(), "the trainer description is refused: " + error) &&
                 check(!ec, "cannot copy the demo game") &&
                 check(writeFileBytes(folder_ / L"trainer.exe", packagedTrainer(readFileBytes(runtimePath()), archive)),
                       "cannot write the trainer");
    }
    ~Session() {
        list_.reset();
        trainer_.terminate();
        game_.terminate();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    [[nodiscard]] bool ready() const { return ready_; }
    [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }
    ChildProcess& trainer() { return trainer_; }
    ChildProcess& game() { return game_; }
    [[nodiscard]] HWND main() const { return main_; }
    RemoteListView& list() { return *list_; }

    bool startGame() {
        std::string error;
        game_ = ChildProcess::start((folder_ / kGame).wstring(), L"", error);
        if (!check(game_.started(), "the game does not start: " + error)) {
            return false;
        }
        const bool laidOut = pollFor(kPatience, [&] { return gameDword(demogame::kReady) == demogame::kReadyMagic; });
        gameWindow_ = pollFor(kPatience, [&] { return findTopWindow(game_.id()); });
        return check(laidOut && gameWindow_ != nullptr, "the game did not come up");
    }

    // The trainer up to its main window, past the information box.
    bool startTrainer() {
        std::string error;
        trainer_ = ChildProcess::start((folder_ / L"trainer.exe").wstring(), L"", error);
        if (!check(trainer_.started(), "the trainer does not start: " + error)) {
            return false;
        }
        const auto box = waitForBox(trainer_.id(), kPatience);
        if (!check(box && pressOk(*box, kPatience), "no information box")) {
            return false;
        }
        main_ = waitForMainWindow(trainer_.id(), kPatience);
        if (!check(main_ != nullptr, "no main window")) {
            return false;
        }
        list_ = std::make_unique<RemoteListView>(GetDlgItem(main_, kListId), trainer_.id());
        return check(list_->usable(), "the entry list cannot be read");
    }

    [[nodiscard]] std::string title() const { return windowText(main_); }
    bool waitTitle(std::string_view part) {
        return pollFor(kPatience, [&] { return title().find(part) != std::string::npos; });
    }
    std::vector<ListRow> rows() {
        auto read = list_->rows();
        return read ? std::move(*read) : std::vector<ListRow>{};
    }
    // Polls the rows until `accept` takes them.
    template <typename Accept>
    bool waitRows(Accept&& accept, std::chrono::milliseconds timeout = kPatience) {
        return pollFor(timeout, [&] {
            const auto r = rows();
            return !r.empty() && accept(r);
        });
    }

    [[nodiscard]] uint32_t gameDword(uint32_t address) const {
        uint32_t value = 0;
        ReadProcessMemory(game_.handle(), reinterpret_cast<const void*>(uintptr_t{address}), &value, sizeof value,
                          nullptr);
        return value;
    }
    bool pressGameKey(uint32_t key) {
        return PostMessageW(gameWindow_, WM_KEYDOWN, key, 1) && PostMessageW(gameWindow_, WM_KEYUP, key, 1 | 3u << 30);
    }

private:
    std::filesystem::path folder_ = newTempFolder();
    bool ready_ = false;
    ChildProcess game_;
    ChildProcess trainer_;
    HWND gameWindow_ = nullptr;
    HWND main_ = nullptr;
    std::unique_ptr<RemoteListView> list_;
};

// --- the game killed and started again ---------------------------------------

constexpr int kEnforced = 100;
constexpr uint32_t kEnforcedValue = 1000;

std::string restartTrainer() {
    // Row 0 the swap over the drain code, rows 1.. the Dwords in the scratch bytes.
    std::vector<std::string> entries{
        entryJson("Без убыли", demogame::kDrainCode, "ByteString", "90909090", "Swap", false)};
    for (int i = 0; i < kEnforced; ++i) {
        entries.push_back(entryJson("Значение " + std::to_string(i), demogame::kScratch + 4u * static_cast<uint32_t>(i),
                                    "Dword", std::to_string(kEnforcedValue + static_cast<uint32_t>(i)), "Toggle", true));
    }
    return trainerJson(entries);
}

// Every enforced Dword and the swap's patch are in the game.
bool allWritten(const Session& session) {
    for (int i = 0; i < kEnforced; ++i) {
        if (session.gameDword(demogame::kScratch + 4u * static_cast<uint32_t>(i)) !=
            kEnforcedValue + static_cast<uint32_t>(i)) {
            return false;
        }
    }
    return session.gameDword(demogame::kDrainCode) == 0x90909090u;
}

// What the trainer's windows show when a round goes wrong, read without
// waiting for its threads where possible (GetWindowTextW of another process's
// window returns the stored caption); with RELIABILITY_HOLD set, the driver
// then waits that many seconds so that a debugger can look at the trainer.
void dumpTrainer(Session& session) {
    HWND main = session.main();
    wchar_t caption[256] = {};
    GetWindowTextW(main, caption, 256);
    DWORD_PTR answer = 0;
    const bool answers = SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &answer) != 0;
    report("  trainer running %s, main window: enabled %s, answers %s, hung %s, title \"%s\"",
           session.trainer().running() ? "yes" : "no", IsWindowEnabled(main) ? "yes" : "no", answers ? "yes" : "no",
           IsHungAppWindow(main) ? "yes" : "no", utf8(caption).c_str());
    for (HWND dialog : visibleDialogsOf(session.trainer().id())) {
        GetWindowTextW(dialog, caption, 256);
        report("  visible dialog %p \"%s\" (thread %lu; main window thread %lu)", static_cast<void*>(dialog),
               utf8(caption).c_str(), static_cast<unsigned long>(GetWindowThreadProcessId(dialog, nullptr)),
               static_cast<unsigned long>(GetWindowThreadProcessId(main, nullptr)));
    }
    wchar_t hold[16] = {};
    if (GetEnvironmentVariableW(L"RELIABILITY_HOLD", hold, 16) > 0) {
        report("  holding for %ls s: trainer process id %lu (0x%lx)", hold,
               static_cast<unsigned long>(session.trainer().id()), static_cast<unsigned long>(session.trainer().id()));
        Sleep(static_cast<DWORD>(std::wcstol(hold, nullptr, 10)) * 1000);
    }
}

int restarts(int rounds) {
    Session session(restartTrainer());
    if (!session.ready() || !session.startGame() || !session.startTrainer() ||
        !check(session.waitTitle(" - OK; Sys = "), "the trainer does not attach")) {
        return 1;
    }
    // The swap is switched on as the user does: its row selected, the button pressed.
    if (!check(session.list().select(0) && clickButton(GetDlgItem(session.main(), kSetValueId)), "cannot press") ||
        !check(session.waitRows([](const auto& r) { return r[0].state == kActive; }), "the swap does not switch on") ||
        !check(pollFor(kPatience, [&] { return allWritten(session); }), "the entries are not written")) {
        return 1;
    }
    std::this_thread::sleep_for(1s);
    const auto linuxPid = linuxProcess(session.folder().filename().string(), "trainer.exe");
    check(linuxPid.has_value(), "the trainer's Linux process is not found");
    const ProcessFigures before = measure(session.trainer().id(), linuxPid);
    report("before round 1: %s", describe(before).c_str());

    BoxWatch boxes(session.trainer().id());
    std::vector<double> toBox, toWritten;
    std::vector<ProcessFigures> figures;
    for (int round = 1; round <= rounds; ++round) {
        const std::string at = "round " + std::to_string(round) + ": ";
        // Killed, as a crash or the task manager ends it: no window closes first.
        TerminateProcess(session.game().handle(), 1);
        const auto killed = Clock::now();
        session.game().terminate();
        // The box's texts are read once they are there: under load the window shows a moment before them.
        std::optional<DialogView> seen;
        const auto box = pollFor(kPatience, [&] {
            seen = findBox(session.trainer().id());
            return seen && seen->caption == "Error!" && seen->text == kExitText ? seen : std::nullopt;
        });
        if (!check(box.has_value(), at + (seen ? "another box: " + seen->caption + ": " + seen->text : "no exit box"))) {
            break;
        }
        toBox.push_back(msSince(killed));
        if (!check(pressOk(*box, kPatience), at + "the exit box does not close") ||
            !check(session.waitTitle(" - Searching..."), at + "no search after the exit box") ||
            !session.startGame()) {
            break;
        }
        const auto started = Clock::now();
        if (!check(session.waitTitle(" - OK; Sys = "), at + "no re-attach") ||
            !check(pollFor(kPatience, [&] { return allWritten(session); }), at + "the active entries are not written")) {
            break;
        }
        toWritten.push_back(msSince(started));
        const auto rows = session.rows();
        const auto inactive = std::find_if(rows.begin(), rows.end(), [](const ListRow& r) { return r.state != kActive; });
        if (rows.size() != kEnforced + 1) {
            check(false, at + "the list answered with " + std::to_string(rows.size()) + " rows");
        } else if (inactive != rows.end()) {
            check(false, at + "row " + std::to_string(inactive - rows.begin()) + " shows \"" + inactive->state + "\"");
        }
        // A sensing pass or two, so that the rows are green again before the figures.
        check(session.waitRows([](const auto& r) { return r[kEnforced].image == kGreenTick; }), at + "rows not green");
        std::this_thread::sleep_for(1s);
        if (!check(session.trainer().running(), at + "the trainer has ended")) {
            break;
        }
        figures.push_back(measure(session.trainer().id(), linuxPid));
        if (round == 1 || round == 10 || round == 25 || round == rounds || round % 5 == 0) {
            report("round %d: %s", round, describe(figures.back()).c_str());
        }
    }
    if (!check(static_cast<int>(figures.size()) == rounds, "not every round completed")) {
        dumpTrainer(session);
    }
    if (!figures.empty()) {
        const ProcessFigures& first = figures.front();
        const ProcessFigures& last = figures.back();
        report("round 1 to round %zu: handles %+ld, working set %+ld KiB, VmRSS %+ld KiB, RssAnon %+ld KiB, "
               "descriptors %+ld, threads %+ld",
               figures.size(), last.handles - first.handles,
               static_cast<long>(last.workingSetKiB) - static_cast<long>(first.workingSetKiB),
               last.host.rssKiB - first.host.rssKiB, last.host.anonKiB - first.host.anonKiB,
               last.host.descriptors - first.host.descriptors, last.host.threads - first.host.threads);
        // A handle lost per game would add one a round; a few come and go with the passes. A protection
        // change that Wine never answers (the game killed while carrying it out) parks its worker thread
        // with four handles (thread, process, two events): those are counted apart.
        const long parked = last.host.threads - first.host.threads;
        check(last.handles - first.handles - 4 * std::max(parked, 0L) < static_cast<long>(figures.size()) / 2 + 3,
              "the handle count grows beyond the parked workers");
    }
    const Spread box = spread(toBox), written = spread(toWritten);
    report("kill to exit box: min %.0f median %.0f max %.0f ms", box.min, box.median, box.max);
    report("game started to every entry written again: min %.0f median %.0f max %.0f ms", written.min, written.median,
           written.max);
    report("message boxes: at most %zu at once, %zu different over %zu rounds", boxes.mostAtOnce(), boxes.different(),
           figures.size());
    check(boxes.mostAtOnce() <= 1 && boxes.different() == figures.size(), "not one box a round");
    PostMessageW(session.main(), WM_CLOSE, 0, 0);
    check(session.trainer().waitExit(kPatience) == std::optional<DWORD>(0), "the trainer did not end cleanly");
    return failures == 0 ? 0 : 1;
}

// --- the game's memory made unreadable and readable again ---------------------

constexpr int kLooseRows = 8;   // active, in the loose region
constexpr int kSteadyRows = 4;  // active, in the scratch bytes: they stay green
constexpr uint32_t kLooseValue = 500;

std::string unreadableTrainer() {
    std::vector<std::string> entries;
    for (int i = 0; i < kLooseRows; ++i) {
        entries.push_back(entryJson("Уходящее " + std::to_string(i),
                                    demogame::kLooseRegion + 0x100u * static_cast<uint32_t>(i), "Dword",
                                    std::to_string(kLooseValue + static_cast<uint32_t>(i)), "Toggle", true));
    }
    for (int i = 0; i < kSteadyRows; ++i) {
        entries.push_back(entryJson("Постоянное " + std::to_string(i),
                                    demogame::kScratch + 4u * static_cast<uint32_t>(i), "Dword", "77", "Toggle", true));
    }
    // Not active: only the sensing pass reads it.
    entries.push_back(entryJson("Только чтение", demogame::kLooseRegion + 0x8000, "Dword", "1", "SetValue", false));
    return trainerJson(entries);
}

bool looseRowsAre(const std::vector<ListRow>& rows, int image) {
    if (rows.size() != kLooseRows + kSteadyRows + 1) {
        return false;
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const bool loose = i < kLooseRows || i == rows.size() - 1;
        if (rows[i].image != (loose ? image : kGreenTick) || (i < rows.size() - 1 && rows[i].state != kActive)) {
            return false;
        }
    }
    return true;
}

bool looseWritten(const Session& session) {
    for (int i = 0; i < kLooseRows; ++i) {
        if (session.gameDword(demogame::kLooseRegion + 0x100u * static_cast<uint32_t>(i)) !=
            kLooseValue + static_cast<uint32_t>(i)) {
            return false;
        }
    }
    return true;
}

DWORD protectionAt(HANDLE process, uint32_t address) {
    MEMORY_BASIC_INFORMATION info{};
    if (VirtualQueryEx(process, reinterpret_cast<const void*>(uintptr_t{address}), &info, sizeof info) == 0) {
        return 0;
    }
    return info.Protect;
}

// Makes the page PAGE_NOACCESS and sees that it stays so; returns the attempts
// it took, 0 when it never held. A change made while the trainer has the page
// unprotected for an access is undone when it puts back what it found.
int makeNoAccess(HANDLE process, uint32_t page) {
    for (int attempt = 1; attempt <= 10; ++attempt) {
        DWORD previous = 0;
        if (VirtualProtectEx(process, reinterpret_cast<void*>(uintptr_t{page}), 0x1000, PAGE_NOACCESS, &previous) &&
            pollFor(1s, [&] { return protectionAt(process, page) == PAGE_NOACCESS; })) {
            std::this_thread::sleep_for(500ms); // some accesses later
            if (pollFor(1s, [&] { return protectionAt(process, page) == PAGE_NOACCESS; })) {
                return attempt;
            }
        }
    }
    return 0;
}

int unreadable(int cycles) {
    Session session(unreadableTrainer());
    if (!session.ready() || !session.startGame() || !session.startTrainer() ||
        !check(session.waitTitle(" - OK; Sys = "), "the trainer does not attach") ||
        !check(session.waitRows([](const auto& r) { return looseRowsAre(r, kGreenTick); }), "rows not green") ||
        !check(pollFor(kPatience, [&] { return looseWritten(session); }), "the entries are not written")) {
        return 1;
    }
    BoxWatch boxes(session.trainer().id());
    std::vector<double> toRed, toGreen, toWritten;
    int stayedRed = 0;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        const std::string at = "cycle " + std::to_string(cycle) + ": ";
        if (!check(session.pressGameKey(demogame::kKeyDropLoose), at + "cannot press U")) {
            break;
        }
        auto start = Clock::now();
        if (!check(session.waitRows([](const auto& r) { return looseRowsAre(r, kRedCross); }), at + "no red cross")) {
            break;
        }
        toRed.push_back(msSince(start));
        // Unreadable for some enforcement and sensing passes: the rows stay red and active.
        const bool red = !pollFor(3s, [&] {
            const auto r = session.rows();
            return !looseRowsAre(r, kRedCross);
        });
        stayedRed += red ? 1 : 0;
        check(red, at + "the rows did not stay red and active while the region was away");
        if (!check(session.pressGameKey(demogame::kKeyTakeLoose), at + "cannot press M")) {
            break;
        }
        start = Clock::now();
        const bool green = session.waitRows([](const auto& r) { return looseRowsAre(r, kGreenTick); });
        if (green) {
            toGreen.push_back(msSince(start));
        }
        const bool written = pollFor(kPatience, [&] { return looseWritten(session); });
        if (written) {
            toWritten.push_back(msSince(start));
        }
        if (!check(green, at + "not green again") || !check(written, at + "not written again")) {
            break;
        }
    }
    const Spread red = spread(toRed), green = spread(toGreen), written = spread(toWritten);
    report("region given up to every row red: min %.0f median %.0f max %.0f ms (%zu cycles)", red.min, red.median,
           red.max, toRed.size());
    report("red and active throughout 3 s away: %d of %zu cycles", stayedRed, toRed.size());
    report("region back to every row green: min %.0f median %.0f max %.0f ms", green.min, green.median, green.max);
    report("region back to every active value written: min %.0f median %.0f max %.0f ms", written.min,
           written.median, written.max);

    // PAGE_NOACCESS set from outside: the trainer lifts the protection for each
    // access and puts it back, so the rows stay green, the values are written,
    // and the page is left as the game had it.
    const uint32_t page = demogame::kLooseRegion;
    const int attempts = makeNoAccess(session.game().handle(), page);
    check(attempts > 0, "the page could not be made PAGE_NOACCESS");
    uint32_t zero = 0;
    WriteProcessMemory(session.game().handle(), reinterpret_cast<void*>(uintptr_t{page}), &zero, sizeof zero, nullptr);
    const bool rewritten = pollFor(kPatience, [&] { return session.gameDword(page) == kLooseValue; });
    const bool stayedGreen = !pollFor(3s, [&] { return !looseRowsAre(session.rows(), kGreenTick); });
    // Read between two accesses: during one the page is PAGE_EXECUTE_READWRITE for a moment.
    const bool kept = pollFor(kPatience, [&] { return protectionAt(session.game().handle(), page) == PAGE_NOACCESS; });
    report("PAGE_NOACCESS from outside (set in %d attempt(s)): rows stayed green %s, value written again %s, "
           "protection afterwards PAGE_NOACCESS %s",
           attempts, stayedGreen ? "yes" : "no", rewritten ? "yes" : "no", kept ? "yes" : "no");
    check(stayedGreen && rewritten && kept, "the PAGE_NOACCESS page was not handled as expected");
    DWORD previous = 0;
    VirtualProtectEx(session.game().handle(), reinterpret_cast<void*>(uintptr_t{page}), 0x1000, PAGE_READWRITE,
                     &previous);

    report("message boxes of the trainer: at most %zu at once, %zu different", boxes.mostAtOnce(), boxes.different());
    check(boxes.different() == 0, "the trainer showed a box");
    check(session.trainer().running(), "the trainer has ended");
    PostMessageW(session.main(), WM_CLOSE, 0, 0);
    check(session.trainer().waitExit(kPatience) == std::optional<DWORD>(0), "the trainer did not end cleanly");
    return failures == 0 ? 0 : 1;
}

// --- the trainer closed at awkward moments -------------------------------------

std::string closingTrainer() {
    return trainerJson({
        entryJson("Здоровье", demogame::kHealth, "Dword", "999", "Toggle", true),
        entryJson("Деньги", demogame::kMoney, "Dword", "100", "SetValue", false),
    });
}

// trn*.tmp in the system's temporary directory.
std::set<std::wstring> tempFiles() {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    std::set<std::wstring> names;
    std::error_code ec;
    for (const auto& item : std::filesystem::directory_iterator(temp, ec)) {
        const std::wstring name = item.path().filename().wstring();
        if (name.size() >= 7 && _wcsnicmp(name.c_str(), L"trn", 3) == 0 &&
            _wcsicmp(name.c_str() + name.size() - 4, L".tmp") == 0) {
            names.insert(name);
        }
    }
    return names;
}

std::set<std::wstring> folderFiles(const std::filesystem::path& folder) {
    std::set<std::wstring> names;
    std::error_code ec;
    for (const auto& item : std::filesystem::directory_iterator(folder, ec)) {
        names.insert(item.path().filename().wstring());
    }
    return names;
}

enum class Moment { Idle, Searching, Capturing, ExitBox };

const char* momentName(Moment moment) {
    switch (moment) {
    case Moment::Idle:
        return "attached, nothing open (for comparison)";
    case Moment::Searching:
        return "during the process search";
    case Moment::Capturing:
        return "during a capture run of the hotkey dialog";
    case Moment::ExitBox:
        return "while the exit box is up";
    }
    return "";
}

struct CloseTimes {
    double windowGone = 0; // WM_CLOSE posted to the main window gone
    double ended = 0;      // WM_CLOSE posted to the process ended
};

// Brings the trainer to `moment`, closes its main window and times the end.
std::optional<CloseTimes> closeAt(Moment moment) {
    Session session(closingTrainer());
    const std::set<std::wstring> tempBefore = tempFiles();
    if (!session.ready() || (moment != Moment::Searching && !session.startGame()) || !session.startTrainer()) {
        return std::nullopt;
    }
    const std::set<std::wstring> folderBefore = folderFiles(session.folder());
    const std::string name = momentName(moment);
    switch (moment) {
    case Moment::Idle:
        if (!check(session.waitTitle(" - OK; Sys = "), name + ": no attach")) {
            return std::nullopt;
        }
        break;
    case Moment::Searching:
        // A few walks of the search have run.
        if (!check(session.waitTitle(" - Searching..."), name + ": no search")) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(1500ms);
        break;
    case Moment::Capturing: {
        if (!check(session.waitTitle(" - OK; Sys = "), name + ": no attach") ||
            !check(session.list().select(1) && clickButton(GetDlgItem(session.main(), kSetHotkeyId)), name)) {
            return std::nullopt;
        }
        HWND dialog = pollFor(kPatience, [&] { return findHotkeyDialog(session.trainer().id()); });
        if (!check(dialog != nullptr, name + ": no hotkey dialog")) {
            return std::nullopt;
        }
        HWND ok = GetDlgItem(dialog, IDOK);
        if (!check(clickButton(GetDlgItem(dialog, kEditNowId)) && pollFor(kPatience, [&] { return !isVisible(ok); }),
                   name + ": the capture run does not start")) {
            return std::nullopt;
        }
        break;
    }
    case Moment::ExitBox:
        if (!check(session.waitTitle(" - OK; Sys = "), name + ": no attach")) {
            return std::nullopt;
        }
        TerminateProcess(session.game().handle(), 1);
        session.game().terminate();
        if (!check(waitForBox(session.trainer().id(), kPatience).has_value(), name + ": no exit box")) {
            return std::nullopt;
        }
        break;
    }
    HWND main = session.main();
    const auto start = Clock::now();
    if (!check(PostMessageW(main, WM_CLOSE, 0, 0) != 0, name + ": cannot post WM_CLOSE")) {
        return std::nullopt;
    }
    CloseTimes times;
    check(pollFor(kPatience, [&] { return !IsWindow(main); }), name + ": the main window stays");
    times.windowGone = msSince(start);
    const DWORD waited = WaitForSingleObject(session.trainer().handle(), 30000);
    times.ended = msSince(start);
    DWORD code = 0;
    check(waited == WAIT_OBJECT_0 && GetExitCodeProcess(session.trainer().handle(), &code) && code == 0,
          name + ": the trainer did not end cleanly (exit code " + std::to_string(code) + ")");
    check(tempFiles() == tempBefore, name + ": a temporary file stays behind");
    check(folderFiles(session.folder()) == folderBefore, name + ": the trainer's folder changed");
    return times;
}

// The demo game closed the same way: how long Wine takes to end a windowed program.
std::optional<double> closeGame() {
    Session session(closingTrainer());
    if (!session.ready() || !session.startGame()) {
        return std::nullopt;
    }
    HWND window = findTopWindow(session.game().id());
    const auto start = Clock::now();
    PostMessageW(window, WM_CLOSE, 0, 0);
    if (!check(session.game().waitExit(30s).has_value(), "the game does not end")) {
        return std::nullopt;
    }
    return msSince(start);
}

int closing(int runs) {
    std::vector<double> game;
    for (int run = 0; run < runs; ++run) {
        if (const auto ms = closeGame()) {
            game.push_back(*ms);
        }
    }
    const Spread g = spread(game);
    report("the demo game closed (Wine's own cost of ending a windowed program): min %.0f median %.0f max %.0f ms",
           g.min, g.median, g.max);
    for (Moment moment : {Moment::Idle, Moment::Searching, Moment::Capturing, Moment::ExitBox}) {
        std::vector<double> gone, ended;
        for (int run = 0; run < runs; ++run) {
            if (const auto times = closeAt(moment)) {
                gone.push_back(times->windowGone);
                ended.push_back(times->ended);
            }
        }
        const Spread w = spread(gone), e = spread(ended);
        report("closed %s: main window gone min %.0f median %.0f max %.0f ms; process ended min %.0f median %.0f "
               "max %.0f ms (%zu runs)",
               momentName(moment), w.min, w.median, w.max, e.min, e.median, e.max, ended.size());
        check(static_cast<int>(ended.size()) == runs, std::string(momentName(moment)) + ": not every run completed");
    }
    report("temporary files and the trainer's folder: %s", failures == 0 ? "unchanged after every run" : "see above");
    return failures == 0 ? 0 : 1;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const int number = argc == 3 ? std::wcstol(argv[2], nullptr, 10) : 0;
    if (number <= 0) {
        std::fprintf(stderr, "usage: trainer_reliability restarts ROUNDS | unreadable CYCLES | closing RUNS\n");
        return 2;
    }
    // As the end-to-end tests do: without a window manager Wine would wait 2 s at each hidden window.
    useWineWindowsWithoutManager();
    const std::wstring mode = argv[1];
    if (mode == L"restarts") {
        return restarts(number);
    }
    if (mode == L"unreadable") {
        return unreadable(number);
    }
    if (mode == L"closing") {
        return closing(number);
    }
    std::fprintf(stderr, "trainer_reliability: unknown mode\n");
    return 2;
}
