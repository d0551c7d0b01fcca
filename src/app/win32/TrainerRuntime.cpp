#include "app/win32/TrainerRuntime.h"

#include "app/win32/StopWhilePumping.h"
#include "app/win32/WatcherParts.h"
#include "engine/HotkeyThread.h"
#include "engine/PassesThread.h"
#include "model/SystemPaths.h"
#include "process/win32/ThreadHoldPriming.h"

namespace {

// The executable's base name: the caption of the keyboard's failure boxes.
std::string moduleBaseName(FileSystem& files) {
    return modulePath(files).stem().utf8();
}

} // namespace

TrainerRuntime::TrainerRuntime()
    : appName(moduleBaseName(*files)), hotkeyPoller(keyboard, unownedBoxes, appName, trainer, clock) {
    trainer.codePage = codePage.get();
}

TrainerRuntime::~TrainerRuntime() {
    stopBackground();
}

void TrainerRuntime::startBackground(HWND dialog, Win32MessageBoxes& dialogBoxes, UiQueue& queue) {
    // Before any game is attached, on the thread that lives longest: the one
    // wait it may cost falls at start, never on a hold of the game.
    (void)primeThreadHolds();
    // The poller reports its own failures; the hotkey thread runs either way (for the controllers).
    (void)hotkeyPoller.open(reinterpret_cast<NativeWindow>(dialog), false, false);
    hotkeyThread_ = std::make_unique<HotkeyThread>(hotkeyPoller, hotkeyPads, clock);
    passesThread_ = std::make_unique<PassesThread>(trainer, clock);
    watcherBoxes_ = &dialogBoxes;
    watcher_ = std::make_unique<WatcherParts>(trainer, dialog, dialogBoxes, queue);
}

void TrainerRuntime::stopBackground() {
    if (!watcher_ && !hotkeyThread_ && !passesThread_) {
        return; // not started, or stopped already: the boxes below may be gone with their window
    }
    if (watcher_) {
        watcher_->requestStop();
    }
    if (hotkeyThread_) {
        hotkeyThread_->requestStop();
    }
    if (passesThread_) {
        passesThread_->requestStop();
    }
    stopWhilePumping(
        [this] {
            watcher_.reset();
            hotkeyThread_.reset();
            passesThread_.reset();
        },
        [boxes = watcherBoxes_] {
            if (boxes != nullptr) {
                boxes->closeBoxes(); // the watcher's exit box, if it is up
            }
        });
    watcherBoxes_ = nullptr;
}
