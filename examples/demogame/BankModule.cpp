/*
 * Loads demobank.dll from the executable's folder while its preferred base is held by a
 * reservation, and publishes where it landed at fixed addresses in the state region. That region
 * must be mapped before a load or an unload, as both write to it directly. A load fills the
 * members only once the module has passed its check, so a failed one leaves the object unloaded
 * with a reason in problem_. An unload fills the freed range with a trap block, and the next load
 * has to find another place.
 */
#include "BankModule.h"

#include "DemoGameLayout.h"
#include "GameMemory.h"

#include <cstring>
#include <cwchar>

namespace demogame {

namespace {

constexpr uint64_t kPreferredBase = sizeof(void*) == 8 ? kBankPreferredBase64 : uint64_t{kBankPreferredBase32};
// Windows hands out address space in 64 KiB steps. Holding the first step is enough, since an
// image needs its whole range free to load at its preferred base.
constexpr SIZE_T kReservedBytes = 0x10000;

// The separator stays on the end, so that a file name can be appended directly.
std::wstring moduleFolder() {
    wchar_t path[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    const size_t slash = folder.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash + 1);
}

std::wstring withError(const wchar_t* what, DWORD error) {
    wchar_t text[128];
    std::swprintf(text, std::size(text), L"%ls (error %lu)", what, static_cast<unsigned long>(error));
    return text;
}

} // namespace

BankModule::~BankModule() {
    if (module_ != nullptr) {
        FreeLibrary(module_);
    }
    for (void* trap : traps_) {
        VirtualFree(trap, 0, MEM_RELEASE);
    }
    if (reserved_ != nullptr) {
        VirtualFree(reserved_, 0, MEM_RELEASE);
    }
}

bool BankModule::load() {
    if (module_ != nullptr) {
        return true;
    }
    // Kept across unloads, so a later load finds the base still taken.
    if (reserved_ == nullptr) {
        reserved_ = VirtualAlloc(reinterpret_cast<void*>(static_cast<uintptr_t>(kPreferredBase)), kReservedBytes,
                                 MEM_RESERVE, PAGE_NOACCESS);
    }
    // The name is plain ASCII, so widening it char by char is correct; the - 1 leaves out the
    // terminating zero.
    const std::wstring path = moduleFolder() + std::wstring(std::begin(kBankModule), std::end(kBankModule) - 1);
    HMODULE module = LoadLibraryW(path.c_str());
    if (module == nullptr) {
        problem_ = withError(L"cannot load demobank.dll", GetLastError());
        return false;
    }
    auto* balance = static_cast<volatile uint32_t*>(reinterpret_cast<void*>(GetProcAddress(module, "demoBankBalance")));
    // With the module at 0x1B0000000, the export has to lie at 0x1B0001000.
    if (balance == nullptr || addressOf(balance) - reinterpret_cast<uintptr_t>(module) != kBankBalanceOffset) {
        FreeLibrary(module);
        problem_ = L"demobank.dll holds its balance elsewhere than the layout says";
        return false;
    }
    module_ = module;
    balance_ = balance;
    problem_.clear();
    at<uint64_t>(kBankBase) = base();
    return true;
}

void BankModule::unloadAndTrap() {
    if (module_ == nullptr) {
        return;
    }
    // Taken now because base() reads module_, which is cleared below.
    const uint64_t oldBase = base();
    // The image's size, from its headers, before they go.
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module_);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(reinterpret_cast<const uint8_t*>(module_) + dos->e_lfanew);
    const SIZE_T imageSize = nt->OptionalHeader.SizeOfImage;
    FreeLibrary(module_);
    module_ = nullptr;
    balance_ = nullptr;
    at<uint64_t>(kBankBase) = 0;
    // The exact old base is asked for, so this fails if anything else, or a remaining reference to
    // the module, still occupies the range.
    void* trap = VirtualAlloc(reinterpret_cast<void*>(static_cast<uintptr_t>(oldBase)), imageSize,
                              MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (trap == nullptr) {
        problem_ = withError(L"cannot take the module's old range", GetLastError());
        return;
    }
    // Filled before its address is published, so a reader that sees the address finds the trap
    // bytes in place.
    std::memset(trap, kTrapByte, imageSize);
    traps_.push_back(trap);
    at<uint64_t>(kBankTrap) = reinterpret_cast<uintptr_t>(trap);
    at<uint32_t>(kBankTrapSize) = static_cast<uint32_t>(imageSize);
}

} // namespace demogame
