#include "model/DisplayTexts.h"

#include "model/CodePage.h"
#include "model/Trainer.h"

#include <algorithm>

namespace {

size_t indexOf(std::string InfoStrings::*field) {
    return static_cast<size_t>(std::ranges::find(kInfoFieldMembers, field) - std::begin(kInfoFieldMembers));
}

std::string decoded(const Trainer& trainer, std::string_view ansi) {
    return trainer.codePage != nullptr ? trainer.codePage->ansiToUtf8(ansi) : std::string(ansi);
}

} // namespace

void DisplayTexts::setName(uint32_t key, std::string utf8) {
    if (key >= names_.size()) {
        names_.resize(size_t{key} + 1);
    }
    names_[key] = std::move(utf8);
}

const std::string* DisplayTexts::name(uint32_t key) const {
    return key < names_.size() && names_[key] ? &*names_[key] : nullptr;
}

const std::string* DisplayTexts::info(std::string InfoStrings::*field) const {
    const size_t index = indexOf(field);
    return index < info_.size() && info_[index] ? &*info_[index] : nullptr;
}

std::string shownName(const Trainer& trainer, uint32_t key, std::string_view ansi) {
    if (trainer.displayTexts) {
        if (const std::string* utf8 = trainer.displayTexts->name(key)) {
            return *utf8;
        }
    }
    return decoded(trainer, ansi);
}

std::string shownInfo(const Trainer& trainer, std::string InfoStrings::*field) {
    if (trainer.displayTexts) {
        if (const std::string* utf8 = trainer.displayTexts->info(field)) {
            return *utf8;
        }
    }
    return decoded(trainer, trainer.info.*field);
}
