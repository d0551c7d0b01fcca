/*
 * Works the trainer's window and the demo game together, one list row at a time. openTrainerFor
 * packs a description, starts the game before the trainer and returns once the title says that the
 * game was found; the row helpers rely on that state. A failed ASSERT leaves only the function it
 * stands in, so nested steps are wrapped in ASSERT_NO_FATAL_FAILURE and callers need to do the
 * same.
 */
#include "e2e/HeroSession.h"

#include "e2e/RemoteWindows.h"
#include "e2e/TrainerPackages.h"

#include <algorithm>
#include <thread>

namespace e2e {

void HeroSession::openHeroTrainer(const std::wstring& arguments) {
    openTrainerFor(heroTrainerDescription(), kHeroRowCount, arguments);
}

void HeroSession::openTrainerFor(const std::string& description, size_t rowCount, const std::wstring& arguments) {
    // waitImages accepts only a list of exactly this length, so the count must match the entries
    // in the description.
    rowCount_ = rowCount;
    std::string error;
    const std::vector<std::byte> trainer = packagedTrainer(runtime_, description, error);
    ASSERT_FALSE(trainer.empty()) << error;
    ASSERT_TRUE(writeFileBytes(folderPath("trainer.exe"), trainer));
    ASSERT_NO_FATAL_FAILURE(startGame(arguments));
    ASSERT_NO_FATAL_FAILURE(startTrainer());
    ASSERT_NO_FATAL_FAILURE(passInfoBox());
    const std::string found = waitTitle(foundTitlePrefix());
    ASSERT_TRUE(found.starts_with(foundTitlePrefix())) << found;
}

bool HeroSession::waitImages(std::initializer_list<int> which, int image) {
    const auto shown = waitRows([&](const std::vector<ListRow>& r) {
        // Checked before any row is indexed, since the list may still be empty or partly filled.
        if (r.size() != rowCount_) {
            return false;
        }
        return std::ranges::all_of(which, [&](int row) { return r[row].image == image; });
    });
    return shown.size() == rowCount_ &&
           std::ranges::all_of(which, [&](int row) { return shown[row].image == image; });
}

std::string HeroSession::waitState(int row, std::string_view expected) {
    const auto shown = waitRows([&](const std::vector<ListRow>& r) { return r[row].state == expected; });
    return shown.size() > static_cast<size_t>(row) ? shown[row].state : "(no rows)";
}

void HeroSession::setRow(int row, std::string_view value) {
    ASSERT_NO_FATAL_FAILURE(selectRow(row));
    // The trainer is another process and may follow the selection with a delay, so typing waits
    // until the button shows the caption for setting a value.
    ASSERT_EQ(waitButtonCaption(kSetValueCaption), kSetValueCaption);
    ASSERT_NO_FATAL_FAILURE(typeValue(value));
    ASSERT_NO_FATAL_FAILURE(clickSetValue());
}

void HeroSession::clickRow(int row) {
    ASSERT_NO_FATAL_FAILURE(selectRow(row));
    ASSERT_NO_FATAL_FAILURE(clickSetValue());
}

void HeroSession::restartGame(const std::wstring& arguments) {
    ASSERT_NO_FATAL_FAILURE(closeGame());
    // The title turns to searching only after the exit box is closed. Waiting for that title
    // before the new game starts also keeps the old found title from passing for the new
    // attachment.
    const auto box = waitForBox(trainer_.id(), kPatience);
    ASSERT_TRUE(box.has_value()) << "no exit box";
    ASSERT_TRUE(pressOk(*box, kPatience));
    ASSERT_EQ(waitTitle(searchingTitle()), searchingTitle());
    ASSERT_NO_FATAL_FAILURE(startGame(arguments));
    const std::string found = waitTitle(foundTitlePrefix());
    ASSERT_TRUE(found.starts_with(foundTitlePrefix())) << found;
}

std::vector<uint32_t> HeroSession::sampleHeroHealth(std::chrono::milliseconds span) const {
    std::vector<uint32_t> samples;
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
        // Each sample reads the hero pointer anew, so a hero that moves during the span is still
        // followed. A span of 800 ms gives about 16 samples at most.
        samples.push_back(heroHealth());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return samples;
}

} // namespace e2e
