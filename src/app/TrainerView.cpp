#include "app/TrainerView.h"

#include "app/Startup.h"
#include "model/CodePage.h"

#include <utility>

template <typename Change>
void TrainerView::change(Change&& work) {
    {
        std::lock_guard lock(mutex_);
        if (!work()) {
            return;
        }
        ++state_.version;
    }
    changed_.notify_all();
}

ViewState TrainerView::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

uint64_t TrainerView::waitForChange(uint64_t seen, std::chrono::milliseconds timeout, std::stop_token stop) const {
    // Made before the lock is taken: on a stop requested already it runs right
    // here. It takes the lock before it wakes the wait, so a stop that comes
    // between the check and the wait is not lost.
    const std::stop_callback onStop(stop, [this] {
        { std::lock_guard wake(mutex_); }
        changed_.notify_all();
    });
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return state_.version != seen || stop.stop_requested(); });
    return state_.version;
}

void TrainerView::setValue(std::string_view utf8) {
    change([&] {
        if (state_.value == utf8) {
            return false;
        }
        state_.value = utf8;
        return true;
    });
}

void TrainerView::insertItem(int row, std::string_view text, uint32_t key) {
    change([&] {
        if (row < 0 || row > static_cast<int>(state_.rows.size())) {
            return false;
        }
        ViewRow added;
        added.key = key;
        added.cells[0] = text;
        state_.rows.insert(state_.rows.begin() + row, std::move(added));
        return true;
    });
}

void TrainerView::setItem(int row, int column, std::string_view text, std::optional<int> image) {
    change([&] {
        if (row < 0 || row >= static_cast<int>(state_.rows.size()) || column < 0 || column > 2) {
            return false;
        }
        ViewRow& shown = state_.rows[static_cast<size_t>(row)];
        ViewRow before = shown;
        shown.cells[column] = text;
        if (image && *image >= 0 && *image < static_cast<int>(icons_.size())) {
            shown.reachable = icons_[static_cast<size_t>(*image)] == kIconReachable;
        }
        return !(shown == before);
    });
}

int TrainerView::nextSelected(int start) const {
    std::lock_guard lock(mutex_);
    return state_.selected > start && state_.selected < static_cast<int>(state_.rows.size()) ? state_.selected : -1;
}

void TrainerView::select(int row) {
    change([&] {
        if (row < 0 || row >= static_cast<int>(state_.rows.size()) || row == state_.selected) {
            return false;
        }
        state_.selected = row;
        return true;
    });
}

int TrainerView::appendRowIcon(int iconId, int) {
    std::lock_guard lock(mutex_);
    icons_.push_back(iconId);
    return static_cast<int>(icons_.size()) - 1;
}

void TrainerView::show(std::string_view text) {
    change([&] {
        if (state_.status == text) {
            return false;
        }
        state_.status = text;
        return true;
    });
}

void TrainerView::clear() {
    show(std::string_view());
}

std::string TrainerView::text() const {
    std::string utf8;
    {
        std::lock_guard lock(mutex_);
        utf8 = state_.value;
    }
    return codePage_.utf8ToAnsi(utf8);
}

void TrainerView::show(std::string_view text, std::string_view caption, MessageIcon) {
    change([&] {
        state_.notices.push_back({++notices_, std::string(caption), std::string(text)});
        if (state_.notices.size() > kKeptNotices) {
            state_.notices.pop_front();
        }
        return true;
    });
}

void TrainerView::setTitle(std::string_view text) {
    change([&] {
        if (state_.title == text) {
            return false;
        }
        state_.title = text;
        return true;
    });
}
