#include "process/ProcessWatcher.h"

#include "model/CodePage.h"
#include "model/DisplayTexts.h"
#include "model/Trainer.h"
#include "model/WindowServices.h"
#include "process/TargetSearch.h"
#include "process/PlaceResolver.h"
#include "process/TargetProcess.h"
#include "process/TrainerTarget.h"
#include "process/WalkPause.h"
#include "process/WatcherWindow.h"

#include <optional>
#include <string>
#include <utility>

ProcessWatcher::ProcessWatcher(WatcherServices services) : services_(services) {}

void ProcessWatcher::run(std::stop_token stop) {
    // The startup sequence shows the searching title before this thread starts.
    shownTitle_ = titleText(kSearchingTitle);
    while (!stop.stop_requested()) {
        state_ = WatcherState::Searching;
        std::shared_ptr<TargetProcess> target = search(stop);
        if (!target) {
            return;
        }

        state_ = WatcherState::Attached;
        if (target->waitForExit(stop) == TargetWait::Stopped) {
            return;
        }

        state_ = WatcherState::Closed;
        // Memory operations find no target from here on; the handle closes when
        // the last one still using it is done.
        services_.trainer.clearTarget();
        target.reset();
        showExitBox(stop);
        if (stop.stop_requested()) {
            return;
        }
        setTitle(kSearchingTitle);
    }
}

std::shared_ptr<TargetProcess> ProcessWatcher::search(std::stop_token stop) {
    // A fresh search on every search (the Windows walk probes the version and loads its libraries again).
    const std::unique_ptr<TargetSearch> finder = services_.searches.start();
    for (;;) {
        // A walk that cannot be made is simply tried again after the pause.
        finder->walk();
        std::shared_ptr<TargetProcess> target = finder->takeTarget();
        const std::optional<MissedTarget> missed = finder->takeMissed();
        if (target) {
            // Module bases and byte patterns of the address expressions, looked up
            // once the target is open; the sensing passes retry what is missing.
            // A stop ends a long pattern search.
            (void)refreshPlaces(services_.trainer, stop, RefreshWait::Wait);
            setTitle(std::string(kFoundTitle) + services_.searches.describeSystem());
        } else if (missed) {
            showMissed(*missed);
        } else {
            setTitle(kSearchingTitle); // back from a missed target that has gone
        }
        if (!services_.pause.pause(kWalkInterval, stop)) {
            return nullptr;
        }
        if (target) {
            return target;
        }
    }
}

void ProcessWatcher::showMissed(const MissedTarget& missed) {
    std::string ansi = " - ";
    ansi += services_.trainer.info.targetProgram; // the walk's name for it, byte for byte
    if (missed.reason == MissedTarget::Reason::TooWide) {
        const std::string bits = std::to_string(missed.pointerBytes * 8);
        ansi += " is a " + bits + "-bit game: use the " + bits + "-bit trainer";
        setTitle(ansi);
        return;
    }
    ansi += kRefusedTitle;
    const SystemError& refusal = missed.refusal;
    std::string reason = refusal.text.empty() ? "system error " + std::to_string(refusal.code) : refusal.text;
    if (refusal.code == kAccessDenied) {
        reason += kRunAsAdministrator; // it runs elevated (or is protected, where nothing helps)
    }
    setTitle(ansi, reason);
}

void ProcessWatcher::showExitBox(std::stop_token stop) {
    // Registered before the box opens, so a stop at any moment closes it.
    struct CloseBoxes {
        BoxCloser* closer;
        void operator()() const {
            if (closer != nullptr) {
                closer->closeBoxes();
            }
        }
    };
    const std::stop_callback closeOnStop(stop, CloseBoxes{services_.boxCloser});
    if (!stop.stop_requested()) {
        services_.boxes.show(kExitText, kExitCaption, MessageIcon::Error);
    }
}

void ProcessWatcher::setTitle(std::string_view ansiSuffix, std::string_view utf8Tail) {
    std::string text = titleText(ansiSuffix, utf8Tail);
    if (text == shownTitle_) {
        return;
    }
    services_.title.setTitle(text);
    shownTitle_ = std::move(text);
}

std::string ProcessWatcher::titleText(std::string_view ansiSuffix, std::string_view utf8Tail) const {
    std::string text = shownInfo(services_.trainer, &InfoStrings::trainerTitle);
    const CodePage* codePage = services_.trainer.codePage;
    text += codePage != nullptr ? codePage->ansiToUtf8(ansiSuffix) : std::string(ansiSuffix); // the system description is ANSI
    text += utf8Tail;
    return text;
}
