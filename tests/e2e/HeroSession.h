#pragma once

#include "demogame/DemoGameLayout.h"
#include "e2e/HeroTrainer.h"
#include "e2e/TrainerSession.h"

#include <chrono>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

// The hero trainer (HeroTrainer.h) beside the demo game, worked row by row.
class HeroSession : public TrainerSession {
protected:
    // The hero trainer, with its extension, beside the game started with `arguments`.
    void openHeroTrainer(const std::wstring& arguments = L"");
    // The same for another description of `rowCount` rows.
    void openTrainerFor(const std::string& description, size_t rowCount, const std::wstring& arguments = L"");
    // Waits until every row in `which` shows `image`; true when they did.
    bool waitImages(std::initializer_list<int> which, int image);
    std::string waitState(int row, std::string_view expected);
    void setRow(int row, std::string_view value);
    void clickRow(int row);
    // The game ends and starts again (with `arguments`); the trainer, past its exit box, attaches to the new one.
    void restartGame(const std::wstring& arguments = L"");

    [[nodiscard]] uint64_t hero() const { return gameQword(demogame::kHeroAddress); }
    [[nodiscard]] uint32_t heroHealth() const { return gameDword(hero() + demogame::kHeroHealthOffset); }
    // The hero's health over `span`, every 50 ms.
    [[nodiscard]] std::vector<uint32_t> sampleHeroHealth(std::chrono::milliseconds span) const;

private:
    size_t rowCount_ = kHeroRowCount;
};

} // namespace e2e
