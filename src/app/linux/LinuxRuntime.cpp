#include "app/linux/LinuxRuntime.h"

#include "app/BindingsFolder.h"
#include "app/Startup.h"
#include "app/linux/LinuxStartupHost.h"
#include "app/linux/LinuxWatcher.h"
#include "app/linux/TerminalThread.h"
#include "engine/EntryActions.h"
#include "engine/HotkeyThread.h"
#include "engine/PassesThread.h"
#include "model/PackageReader.h"
#include "process/TrainerTarget.h"

#include <cstdlib>
#include <filesystem>

namespace {

FilePath absolute(const std::string& path) {
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    return FilePath::fromUtf8(error ? path : full.string());
}

FilePath bindingsFolder() {
    return FilePath::fromUtf8(keptBindingsFolder([](const char* name) { return std::getenv(name); }));
}

} // namespace

LinuxRuntime::LinuxRuntime(const std::string& trainerPath, std::FILE* out)
    : files(*system, absolute(trainerPath)), hotkeyPoller(keyboard, keyboardNotices, "trainer-run", trainer, clock),
      keptBindings(*system, bindingsFolder()), out_(out) {
    trainer.codePage = codePage.get();
}

LinuxRuntime::~LinuxRuntime() {
    stop();
}

bool LinuxRuntime::start() {
    // The view stands for every window of the main dialog.
    trainer.valueBox = &view;
    trainer.statusLine = &view;
    keptBindings.reportTo(&view);
    PackageReader package(files, view);
    LinuxStartupHost host(view, [this] { startBackground(); });
    StartupContext context{trainer, view, view, view, files, package, host, *codePage, &keptBindings};
    const bool started = startTrainer(context);
    if (started) {
        ensureSelection(trainer);
    }
    // The view keeps what the start-up said, a failure too: the terminal's first lines show it.
    terminal_ = std::make_unique<TerminalThread>(trainer, view, out_);
    return started;
}

void LinuxRuntime::startBackground() {
    // The poller says its own failures (no display and no keyboard to read); the
    // hotkey thread runs either way, for the game controllers.
    (void)hotkeyPoller.open(0, false, false);
    hotkeyThread_ = std::make_unique<HotkeyThread>(hotkeyPoller, hotkeyPads, clock);
    passesThread_ = std::make_unique<PassesThread>(trainer, clock);
    watcher_ = std::make_unique<LinuxWatcher>(trainer, view,
                                              PermissionAdvice{files.modulePath().utf8(), system->modulePath().utf8()});
}

void LinuxRuntime::stop() {
    if (watcher_) {
        watcher_->requestStop();
    }
    if (hotkeyThread_) {
        hotkeyThread_->requestStop();
    }
    if (passesThread_) {
        passesThread_->requestStop();
    }
    watcher_.reset();
    hotkeyThread_.reset();
    passesThread_.reset();
    hotkeyPoller.close();
    terminal_.reset(); // last: it writes what the others changed last
    trainer.list = nullptr;
    trainer.ownerWindow = nullptr;
    trainer.valueBox = nullptr;
    trainer.statusLine = nullptr;
    keptBindings.reportTo(nullptr);
}

uint32_t LinuxRuntime::attachedGame() const {
    return processIdOf(trainer);
}
