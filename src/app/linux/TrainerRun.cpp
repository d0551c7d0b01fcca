#include "app/linux/TrainerRun.h"

#include "app/RunOptions.h"
#include "app/linux/ControlSocket.h"
#include "app/linux/Launcher.h"
#include "app/linux/LinuxRuntime.h"
#include "app/linux/SignalWait.h"
#include "app/linux/window/WindowRun.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <variant>
#include <vector>

namespace {

constexpr int kUsage = 2;
constexpr int kNotStarted = 1;
constexpr int kCommandNotStarted = 127;

// Descriptors 0 to 2 open (on /dev/null where the program was started
// without them), so that no socket or file of ours ever takes their place.
void keepStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) < 0) {
            const int null = open("/dev/null", O_RDWR);
            if (null > 2) {
                close(null);
            }
        }
    }
}

void say(const std::string& text) {
    std::fprintf(stderr, "trainer-run: %s\n", text.c_str());
}

// Alone: runs until it is asked to end.
int waitForEnd(SignalWait& signals) {
    for (;;) {
        const auto arrived = signals.next(std::chrono::milliseconds(1000));
        if (arrived && arrived->signal != SIGCHLD) {
            return 0;
        }
    }
}

} // namespace

int runTrainer(int argc, char** argv) {
    keepStandardDescriptors();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const auto read = readRunOptions(arguments);
    if (const auto* problem = std::get_if<std::string>(&read)) {
        say(*problem);
        std::fputs(runUsage().c_str(), stderr);
        return kUsage;
    }
    const RunOptions& options = std::get<RunOptions>(read);
    if (options.help) {
        std::fputs(runUsage().c_str(), stdout);
        return 0;
    }

    // A terminal view whose reader has gone (trainer-run | head) must not end
    // the program that a game's launch depends on: the write only fails.
    std::signal(SIGPIPE, SIG_IGN);
    // Before any thread starts: every thread inherits the mask.
    SignalWait signals;
    if (!signals.valid()) {
        say("cannot follow signals; a game started from here would not be passed them");
    }
    const bool launcher = !options.command.empty();
    // The game's launch must never fail for the trainer's sake: with a command,
    // whatever goes wrong with the trainer is said and the game runs all the same.
    std::unique_ptr<ControlSocket> control;
    if (options.control) {
        auto made = ControlSocket::listen(*options.control);
        if (auto* problem = std::get_if<std::string>(&made)) {
            say(*problem);
            if (!launcher) {
                return kNotStarted;
            }
        } else {
            control = std::move(std::get<std::unique_ptr<ControlSocket>>(made));
        }
    }
    Launcher launch(signals);
    if (launcher) {
        if (const auto problem = launch.start(options.command)) {
            say(*problem);
            return kCommandNotStarted;
        }
    }

    LinuxRuntime runtime(options.trainer, stdout);
    std::unique_ptr<WindowRun> window;
    if (WindowRun::wanted(options.noWindow)) {
        window = std::make_unique<WindowRun>(runtime); // before the hotkey thread starts
    }
    const bool started = runtime.start();
    if (!started) {
        say("the trainer " + options.trainer + " did not start" + (launcher ? "; the game runs without it" : ""));
        if (!launcher) {
            return kNotStarted;
        }
    }
    if (window && started) {
        (void)window->open([launcher] {
            if (launcher) {
                say("the window is closed; the trainer stays with the game until it ends");
            } else {
                kill(getpid(), SIGTERM); // alone, closing the window ends trainer-run as an end request does
            }
        });
    }
    if (control && started) {
        control->serve([&runtime](std::string_view line) { return runtime.control.answer(line); });
    }
    const int code = launcher ? launch.run([&runtime] { return runtime.attachedGame(); }) : waitForEnd(signals);
    if (window) {
        window->close(); // it uses the trainer: gone before the threads stop
    }
    control.reset(); // no request may come in while the threads stop
    runtime.stop();
    return code;
}
