// demogame.exe: a tiny game whose values live at fixed addresses and, as in
// today's games, in heap objects reached through pointers, in a module of its
// own and behind code found by its bytes (DemoGameLayout.h): the target of
// the demo trainer and of our Wine tests.
//   demogame.exe [--frozen] [--bank-later] [--move-every SECONDS] [--fight] [--hammer] [--idle-threads N] [--stall-meter] [--quit-after SECONDS] [--exit-code N]
//   --frozen      nothing changes by itself (health does not drain)
//   --fight       the hero fights from the start (F starts and stops it): the hurt code runs every tick
//   --hammer      a second thread runs the hurt code in a tight loop from the start (H starts and stops it)
//   --idle-threads N  N more threads that wait for good, as a worker pool between jobs
//   --stall-meter a thread that keeps the longest time it stood still (kLongestStall), for benchmarks
//   --bank-later  demobank.dll loads only when L is pressed in the window
//   --move-every  the hero object moves by itself every SECONDS, as if R were pressed
//   --quit-after  the game closes its window by itself after SECONDS
//   --exit-code   the game's exit code once its window is closed (0 unless given)
#include "BankModule.h"
#include "DemoGameLayout.h"
#include "DrainCode.h"
#include "GameMemory.h"
#include "HammerThread.h"
#include "HeroObjects.h"
#include "HurtCode.h"
#include "IdleThreads.h"
#include "StallMeter.h"

#include "common/win32/WindowsApi.h"

#include <shellapi.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace demogame;

constexpr UINT_PTR kTickTimer = 1;
constexpr UINT_PTR kMoveTimer = 2;
constexpr UINT_PTR kQuitTimer = 3;

// A fixed-address allocation, released when the game ends.
class FixedAllocation {
public:
    FixedAllocation(uint32_t address, uint32_t size)
        : base_(VirtualAlloc(reinterpret_cast<void*>(static_cast<uintptr_t>(address)), size,
                             MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE)) {}
    ~FixedAllocation() {
        if (base_ != nullptr) {
            VirtualFree(base_, 0, MEM_RELEASE);
        }
    }
    FixedAllocation(const FixedAllocation&) = delete;
    FixedAllocation& operator=(const FixedAllocation&) = delete;

    [[nodiscard]] bool ok(uint32_t expected) const {
        return reinterpret_cast<uintptr_t>(base_) == expected;
    }

private:
    void* base_;
};

void fillState() {
    at<uint32_t>(kHealth) = kHealthStart;
    at<uint32_t>(kMoney) = kMoneyStart;
    at<uint16_t>(kAmmo) = kAmmoStart;
    at<float>(kSpeed) = kSpeedStart;
    at<uint32_t>(kPlayerPointer) = kPlayer;
    at<uint32_t>(kPlayerLives) = kLivesStart;
    at<uint32_t>(kPlayerArmor) = kArmorStart;
    for (uint32_t i = 0; i < kDrainCodeSize; ++i) {
        at<uint8_t>(kDrainCode + i) = kDrainCodeStart[i];
    }
    for (uint32_t i = 0; i < sizeof kNameStart; ++i) {
        at<char>(kName + i) = kNameStart[i];
    }
}

bool drainPatchedOut() {
    for (uint32_t i = 0; i < kDrainCodeSize; ++i) {
        if (at<uint8_t>(kDrainCode + i) != kNop) {
            return false;
        }
    }
    return true;
}

HeroObjects hero;
BankModule bank;
HammerThread hammer;
IdleThreads idleThreads;
StallMeter stallMeter;
bool stallMeterFromStart = false;
unsigned idleThreadCount = 0;
std::optional<FixedAllocation> loose; // the loose region while the game holds it
bool frozen = false;
bool bankLater = false;
bool fightFromStart = false;
bool hammerFromStart = false;
UINT moveEveryMs = 0; // 0: only when R is pressed
UINT quitAfterMs = 0;  // 0: only when the window is closed
int exitCode = 0;

void tick() {
    if (at<uint32_t>(kFighting) != 0) {
        hero.hurt();
        hero.drink();
    }
    hero.drain();
    hero.beat();
    if (drainPatchedOut()) {
        return;
    }
    const uint32_t health = at<uint32_t>(kHealth);
    at<uint32_t>(kHealth) = health == 0 ? kHealthStart : health - 1;
}

std::wstring playerText() {
    // A trainer may have pointed the pointer anywhere: follow it only into our region.
    const uint32_t player = at<uint32_t>(kPlayerPointer);
    wchar_t line[96];
    if (player < kRegionBase || player > kRegionBase + kRegionSize - 8) {
        std::swprintf(line, std::size(line), L"Player: pointer 0x%08X leads outside the game", player);
    } else {
        std::swprintf(line, std::size(line), L"Player at 0x%08X: lives %u, armor %u", player,
                      static_cast<unsigned>(at<uint32_t>(player)), static_cast<unsigned>(at<uint32_t>(player + 4)));
    }
    return line;
}

std::wstring nameText() {
    char name[kNameSize + 1] = {};
    for (uint32_t i = 0; i < kNameSize; ++i) {
        name[i] = at<char>(kName + i);
    }
    wchar_t wide[kNameSize + 1] = {};
    MultiByteToWideChar(CP_ACP, 0, name, -1, wide, static_cast<int>(std::size(wide)));
    return wide;
}

// The hero's lines: where the objects are now and what they hold.
std::vector<std::wstring> heroText() {
    wchar_t line[6][128];
    std::swprintf(line[0], 128, L"World at 0x%llX, hero at 0x%llX, moved %u times (R)",
                  static_cast<unsigned long long>(hero.world()), static_cast<unsigned long long>(hero.hero()),
                  hero.moves());
    std::swprintf(line[1], 128, L"Hero: health %u, gold %u, energy %.2f, gems %u, potions %u",
                  static_cast<unsigned>(at<uint32_t>(hero.hero() + kHeroHealthOffset)),
                  static_cast<unsigned>(at<uint32_t>(hero.hero() + kHeroGoldOffset)),
                  static_cast<double>(at<float>(hero.hero() + kHeroEnergyOffset)),
                  static_cast<unsigned>(at<uint32_t>(hero.bag() + kBagGemsOffset)),
                  static_cast<unsigned>(at<uint32_t>(hero.hero() + kHeroPotionsOffset)));
    // The game's own symbol, not the published copy a trainer could overwrite.
    const uint64_t code = reinterpret_cast<uintptr_t>(demoDrainTag);
    bool patched = true;
    for (uint32_t i = 0; i < kDrainSubSize; ++i) {
        patched = patched && at<uint8_t>(code + kDrainSubOffset + i) == kNop;
    }
    std::swprintf(line[2], 128, L"Hero drain code at 0x%llX: %02X %02X %02X %02X %02X %02X %02X %02X%ls",
                  static_cast<unsigned long long>(code), at<uint8_t>(code), at<uint8_t>(code + 1),
                  at<uint8_t>(code + 2), at<uint8_t>(code + 3), at<uint8_t>(code + 4), at<uint8_t>(code + 5),
                  at<uint8_t>(code + 6), at<uint8_t>(code + 7), patched ? L" (patched out)" : L"");
    const uint64_t hurt = reinterpret_cast<uintptr_t>(demoHurtTag);
    const uint64_t site = hurt + kHurtSiteOffset;
    bool original = true;
    for (uint32_t i = 0; i < kHurtSiteSize; ++i) {
        original = original && at<uint8_t>(site + i) == kHurtSite[i];
    }
    std::swprintf(line[4], 128, L"Hurt code (%ls, F) at 0x%llX: %02X %02X %02X %02X %02X%ls; hammer (H): %u",
                  at<uint32_t>(kFighting) != 0 ? L"fighting" : L"not fighting", static_cast<unsigned long long>(site),
                  at<uint8_t>(site), at<uint8_t>(site + 1), at<uint8_t>(site + 2), at<uint8_t>(site + 3),
                  at<uint8_t>(site + 4), original ? L"" : L" (injected)", static_cast<unsigned>(at<uint32_t>(kHammerCalls)));
    const uint64_t world = hero.world();
    const uint8_t flags = at<uint8_t>(world + kWorldFlagsOffset);
    const uintptr_t slot = at<uintptr_t>(world + kWorldSlotOffset);
    const uint32_t count = slot < kSlotCount ? at<uint32_t>(world + kWorldSlotsOffset + slot * kSlotBytes) : 0;
    std::swprintf(line[5], 128, L"World flags %02X: key %u, map %u, shield %u; slot %llu (S): %u; marker 0x%llX",
                  flags, (flags >> kFlagKeyBit) & 1u, (flags >> kFlagMapBit) & 1u,
                  (flags >> kShieldBit) & ((1u << kShieldBits) - 1), static_cast<unsigned long long>(slot), count,
                  static_cast<unsigned long long>(at<uintptr_t>(world + kWorldMarkerOffset)));
    if (bank.loaded()) {
        std::swprintf(line[3], 128, L"Bank: %u (demobank.dll at 0x%llX)", static_cast<unsigned>(bank.balance()),
                      static_cast<unsigned long long>(bank.base()));
    } else if (!bank.problem().empty()) {
        std::swprintf(line[3], 128, L"Bank: %ls", bank.problem().c_str());
    } else {
        std::swprintf(line[3], 128, L"Bank: demobank.dll not loaded (L loads it)");
    }
    return {std::begin(line), std::end(line)};
}

void paint(HWND window) {
    wchar_t lines[6][96];
    std::swprintf(lines[0], 96, L"Health: %u", static_cast<unsigned>(at<uint32_t>(kHealth)));
    std::swprintf(lines[1], 96, L"Money: %u", static_cast<unsigned>(at<uint32_t>(kMoney)));
    std::swprintf(lines[2], 96, L"Ammo: %u", static_cast<unsigned>(at<uint16_t>(kAmmo)));
    std::swprintf(lines[3], 96, L"Speed: %.2f", static_cast<double>(at<float>(kSpeed)));
    std::swprintf(lines[4], 96, L"Drain code: %02X %02X %02X %02X%ls", at<uint8_t>(kDrainCode),
                  at<uint8_t>(kDrainCode + 1), at<uint8_t>(kDrainCode + 2), at<uint8_t>(kDrainCode + 3),
                  drainPatchedOut() ? L" (patched out)" : L"");
    std::swprintf(lines[5], 96, L"Read-only value: 0x%08X", static_cast<unsigned>(at<uint32_t>(kReadOnlyPage)));
    std::vector<std::wstring> more{playerText(), L"Name: " + nameText()};
    for (std::wstring& line : heroText()) {
        more.push_back(std::move(line));
    }

    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    int y = 10;
    constexpr int kLineHeight = 20;
    for (const auto& line : lines) {
        TextOutW(dc, 10, y, line, static_cast<int>(std::wcslen(line)));
        y += kLineHeight;
    }
    for (const auto& line : more) {
        TextOutW(dc, 10, y, line.c_str(), static_cast<int>(line.size()));
        y += kLineHeight;
    }
    EndPaint(window, &ps);
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TIMER:
        if (wParam == kTickTimer) {
            if (!frozen) {
                tick();
            }
            InvalidateRect(window, nullptr, TRUE);
        } else if (wParam == kMoveTimer) {
            hero.moveHero();
        } else if (wParam == kQuitTimer) {
            DestroyWindow(window);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == kKeyMoveHero) {
            hero.moveHero();
        } else if (wParam == kKeyLoadBank) {
            bank.load();
        } else if (wParam == kKeyUnloadBank) {
            bank.unloadAndTrap();
        } else if (wParam == kKeyDropLoose) {
            loose.reset();
        } else if (wParam == kKeyNextSlot) {
            hero.nextSlot();
        } else if (wParam == kKeyFight) {
            at<uint32_t>(kFighting) = at<uint32_t>(kFighting) != 0 ? 0 : 1;
        } else if (wParam == kKeyHammer) {
            if (hammer.running()) {
                hammer.stop();
            } else {
                hammer.start();
            }
        } else if (wParam == kKeyTakeLoose && !loose) {
            loose.emplace(kLooseRegion, kLooseRegionSize);
        }
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_PAINT:
        paint(window);
        return 0;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        hammer.stop();
        KillTimer(window, kTickTimer);
        KillTimer(window, kMoveTimer);
        KillTimer(window, kQuitTimer);
        PostQuitMessage(exitCode);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

void parseArguments() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr) {
        return;
    }
    for (int i = 1; i < count; ++i) {
        if (std::wcscmp(arguments[i], L"--frozen") == 0) {
            frozen = true;
        } else if (std::wcscmp(arguments[i], L"--fight") == 0) {
            fightFromStart = true;
        } else if (std::wcscmp(arguments[i], L"--hammer") == 0) {
            hammerFromStart = true;
        } else if (std::wcscmp(arguments[i], L"--stall-meter") == 0) {
            stallMeterFromStart = true;
        } else if (std::wcscmp(arguments[i], L"--idle-threads") == 0 && i + 1 < count) {
            idleThreadCount = static_cast<unsigned>(std::wcstoul(arguments[++i], nullptr, 10));
        } else if (std::wcscmp(arguments[i], L"--bank-later") == 0) {
            bankLater = true;
        } else if (std::wcscmp(arguments[i], L"--move-every") == 0 && i + 1 < count) {
            moveEveryMs = static_cast<UINT>(std::wcstoul(arguments[++i], nullptr, 10) * 1000);
        } else if (std::wcscmp(arguments[i], L"--quit-after") == 0 && i + 1 < count) {
            quitAfterMs = static_cast<UINT>(std::wcstoul(arguments[++i], nullptr, 10) * 1000);
        } else if (std::wcscmp(arguments[i], L"--exit-code") == 0 && i + 1 < count) {
            exitCode = static_cast<int>(std::wcstol(arguments[++i], nullptr, 10));
        }
    }
    LocalFree(arguments);
}

int fail(const char* what) {
    std::fprintf(stderr, "demogame: %s (error %lu)\n", what, static_cast<unsigned long>(GetLastError()));
    return 1;
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    parseArguments();

    FixedAllocation region(kRegionBase, kRegionSize);
    if (!region.ok(kRegionBase)) {
        return fail("cannot allocate the state region at its fixed address");
    }
    FixedAllocation readOnly(kReadOnlyPage, kReadOnlyPageSize);
    if (!readOnly.ok(kReadOnlyPage)) {
        return fail("cannot allocate the read-only page at its fixed address");
    }
    fillState();
    at<uint32_t>(kReadOnlyPage) = kReadOnlyValue;
    DWORD previous = 0;
    if (!VirtualProtect(reinterpret_cast<void*>(uintptr_t{kReadOnlyPage}), kReadOnlyPageSize, PAGE_READONLY,
                        &previous)) {
        return fail("cannot make the read-only page read-only");
    }
    FixedAllocation edge(kEdgeRegion, kEdgeRegionSize);
    if (!edge.ok(kEdgeRegion)) {
        return fail("cannot allocate the edge region at its fixed address");
    }
    loose.emplace(kLooseRegion, kLooseRegionSize);
    if (!loose->ok(kLooseRegion)) {
        return fail("cannot allocate the loose region at its fixed address");
    }
    std::string problem;
    if (!hero.create(problem)) {
        return fail(problem.c_str());
    }
    at<uint32_t>(kFighting) = fightFromStart ? 1 : 0;
    if (!hammer.prepare()) {
        return fail("cannot allocate the sparring dummy");
    }
    if (stallMeterFromStart) {
        stallMeter.start(); // before the others: a trainer stops it among the first and lets it go among the last
    }
    if (hammerFromStart) {
        hammer.start();
    }
    if (!idleThreads.start(idleThreadCount)) {
        return fail("cannot start the idle threads");
    }
    if (!bankLater) {
        // A module that cannot load is shown in the window; the game runs on without it.
        bank.load();
    }
    at<uint32_t>(kReady) = kReadyMagic;

    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = L"DemoGameWindow";
    if (RegisterClassW(&windowClass) == 0) {
        return fail("cannot register the window class");
    }
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Demo Game", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                  CW_USEDEFAULT, 600, 340, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        return fail("cannot create the window");
    }
    SetTimer(window, kTickTimer, kTickMs, nullptr);
    if (moveEveryMs != 0 && !frozen) {
        SetTimer(window, kMoveTimer, moveEveryMs, nullptr);
    }
    if (quitAfterMs != 0) {
        SetTimer(window, kQuitTimer, quitAfterMs, nullptr);
    }
    ShowWindow(window, showCommand);
    UpdateWindow(window);

    MSG message;
    BOOL got;
    while ((got = GetMessageW(&message, nullptr, 0, 0)) != 0 && got != -1) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
