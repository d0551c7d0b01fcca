#pragma once

#include "common/win32/WindowsApi.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace demogame {

// demobank.dll, the game's own module (DemoGameLayout.h). Before loading it
// the game reserves the module's preferred base, so that it never loads
// there: a trainer has to ask where it is, as for any module of a game
// started with address space layout randomisation.
class BankModule {
public:
    BankModule() = default;
    ~BankModule();
    BankModule(const BankModule&) = delete;
    BankModule& operator=(const BankModule&) = delete;

    // Loads the module from the executable's folder and publishes its base;
    // true when it is loaded (also when it was already). On failure
    // problem() says why, and the game runs on without it.
    bool load();
    // Unloads the module and takes its old range with a trap block of
    // kTrapByte, so that it loads elsewhere next time; published at kBankTrap.
    void unloadAndTrap();

    [[nodiscard]] bool loaded() const { return module_ != nullptr; }
    [[nodiscard]] uint64_t base() const { return reinterpret_cast<uintptr_t>(module_); }
    // The balance the module holds; loaded() must be true.
    [[nodiscard]] uint32_t balance() const { return *balance_; }
    [[nodiscard]] const std::wstring& problem() const { return problem_; }

private:
    void* reserved_ = nullptr; // the module's preferred base, kept from it
    HMODULE module_ = nullptr;
    std::vector<void*> traps_; // old ranges of the module, kept until the game ends
    volatile uint32_t* balance_ = nullptr;
    std::wstring problem_;
};

} // namespace demogame
