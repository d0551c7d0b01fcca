// trainer-run's window on a display of its own size, beside the demo game:
// screenshots at a Deck's 1280x800 and at 1920x1080 scaled to 150 %, and the
// window driven by a virtual game controller alone.
#include "e2e/linux/RunE2e.h"
#include "input/linux/PrivateXServer.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <thread>

namespace e2e {
namespace {

// An Xvfb of the given size, on a display number it picks itself (tests run
// at once never take each other's), stopped with the test. It keeps its root
// window's properties when its last client goes (-noreset).
class SizedDisplay {
public:
    SizedDisplay(int width, int height, std::string& error)
        : server_({"-screen", "0", std::to_string(width) + "x" + std::to_string(height) + "x24", "-noreset"}) {
        error = server_.failure();
    }
    [[nodiscard]] const std::string& name() const { return server_.display(); }

private:
    PrivateXServer server_;
};

// A shell command on the test's display; its standard output.
std::string onDisplay(const std::string& display, const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(("DISPLAY=" + display + " " + command + " 2>/dev/null").c_str(), "r")) {
        char chunk[4096];
        for (size_t got; (got = fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
            output.append(chunk, got);
        }
        pclose(pipe);
    }
    return output;
}

// The first X window of process `pid` that is mapped, as xdotool names it ("12345"); empty when none within `timeout`.
std::string windowOf(const std::string& display, pid_t pid, std::chrono::milliseconds timeout) {
    std::string found;
    (void)pollFor(timeout, [&] {
        const std::string ids = onDisplay(display, "xdotool search --onlyvisible --pid " + std::to_string(pid));
        found = ids.substr(0, ids.find('\n'));
        return !found.empty();
    });
    return found;
}

class WindowTest : public RunE2eTest {
protected:
    // The demo game and trainer-run with its window, both on a display of `width` x `height`.
    // `dpi`: the desktop's Xft.dpi, as GNOME and KDE give it to X programs.
    void startBoth(int width, int height, const std::vector<std::string>& environment = {}, int dpi = 0) {
        std::string error;
        display.emplace(width, height, error);
        ASSERT_FALSE(display->name().empty()) << error;
        if (dpi != 0) {
            (void)onDisplay(display->name(), "xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER 'Xft.dpi:\t" +
                                                 std::to_string(dpi) + "\n'");
        }
        setenv("DISPLAY", display->name().c_str(), 1); // the game's Wine takes it from the test's environment
        game = WineGame::start(folder, gameName, {"--frozen"}, error);
        ASSERT_TRUE(game) << error;
        ASSERT_TRUE(game->ready(kPatience));
        const auto trainer = packDemoTrainer(folder, gameName, error);
        std::filesystem::create_directories(folder / "config"); // as a player's ~/.config is
        ASSERT_FALSE(trainer.empty()) << error;
        std::vector<std::string> variables = environment;
        variables.push_back("DISPLAY=" + display->name());
        variables.push_back("SDL_RENDER_DRIVER=software");
        variables.push_back("XDG_CONFIG_HOME=" + (folder / "config").string());
        variables.push_back("DBUS_SESSION_BUS_ADDRESS="); // no notification service: notices in the window
        run = RunningTrainer::start(folder, trainer, {}, variables, error, true);
        ASSERT_TRUE(run) << error;
        ASSERT_EQ(run->attachedWithin(kPatience), static_cast<uint32_t>(game->id())) << run->terminal();
        ours = windowOf(display->name(), run->process().id(), kPatience);
        ASSERT_FALSE(ours.empty()) << "trainer-run showed no window:\n" << run->terminal();
        gameWindow = windowOf(display->name(), game->id(), kPatience);
    }
    void focusOurs() {
        (void)onDisplay(display->name(), "xdotool windowfocus --sync " + ours);
        std::this_thread::sleep_for(300ms);
    }
    void key(const std::string& name) {
        (void)onDisplay(display->name(), "xdotool key " + name); // to the focused window: SDL ignores sent events
        std::this_thread::sleep_for(300ms);
    }
    // The screen as a PNG in the artifacts; false when it shows nothing but one colour.
    bool screenshot(const std::string& name) {
        std::filesystem::create_directories(runPaths().artifacts);
        const std::filesystem::path file = runPaths().artifacts / name;
        (void)onDisplay(display->name(), "import -window root " + file.string());
        const std::string deviation = onDisplay(display->name(), "convert " + file.string() + " -format '%[fx:standard_deviation]' info:");
        return std::filesystem::exists(file) && !deviation.empty() && std::stod(deviation) > 0.01;
    }

    std::optional<SizedDisplay> display;
    std::optional<WineGame> game;
    std::optional<RunningTrainer> run;
    std::string ours;
    std::string gameWindow;
};

TEST_F(WindowTest, BesideTheGameOnADecksScreen) {
    ASSERT_NO_FATAL_FAILURE(startBoth(1280, 800));
    focusOurs();
    key("Return"); // the trainer's information box, as the Windows runtime shows it at start
    (void)onDisplay(display->name(), "xdotool windowmove " + gameWindow + " 0 0");
    (void)onDisplay(display->name(), "xdotool windowmove " + ours + " 460 240");
    (void)onDisplay(display->name(), "xdotool mousemove 0 0"); // no row under the pointer
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(screenshot("window-1280x800.png"));
    // It fits the screen whole.
    const std::string geometry = onDisplay(display->name(), "xdotool getwindowgeometry --shell " + ours);
    ASSERT_NE(geometry.find("WIDTH="), std::string::npos)
        << "[" << ours << "] " << onDisplay(display->name(), "xdotool search --pid " + std::to_string(run->process().id()))
        << " / " << onDisplay(display->name(), "xwininfo -root -tree");
    const int width = std::stoi(geometry.substr(geometry.find("WIDTH=") + 6));
    const int height = std::stoi(geometry.substr(geometry.find("HEIGHT=") + 7));
    EXPECT_LE(width, 1280);
    EXPECT_LE(height, 800);
}

TEST_F(WindowTest, BesideTheGameOnAFullHdScreenScaledTo150Percent) {
    ASSERT_NO_FATAL_FAILURE(startBoth(1920, 1080, {}, 144));
    focusOurs();
    key("Return");
    (void)onDisplay(display->name(), "xdotool windowmove " + gameWindow + " 0 0");
    (void)onDisplay(display->name(), "xdotool windowmove " + ours + " 640 200");
    (void)onDisplay(display->name(), "xdotool mousemove 0 0"); // no row under the pointer
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(screenshot("window-1920x1080-150.png"));
    const std::string geometry = onDisplay(display->name(), "xdotool getwindowgeometry --shell " + ours);
    ASSERT_NE(geometry.find("WIDTH="), std::string::npos) << geometry;
    EXPECT_EQ(std::stoi(geometry.substr(geometry.find("WIDTH=") + 6)), 1140); // 760 at 100 %
}

// A virtual game controller put into trainer-run (LD_PRELOAD); its buttons follow lines written to a FIFO.
class WindowPadTest : public WindowTest {
protected:
    void startWithPad() {
        const std::filesystem::path fifo = folder / "pad";
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        ASSERT_NO_FATAL_FAILURE(startBoth(1280, 800,
                                          {"LD_PRELOAD=" + runPaths().padShim.string(),
                                           "TRAINER_RUN_TEST_PAD=" + fifo.string(),
                                           "ASAN_OPTIONS=verify_asan_link_order=0"}));
        // Read and write: the open returns whether or not trainer-run has opened its end.
        pad.open(fifo, std::ios::in | std::ios::out);
        ASSERT_TRUE(pad.is_open());
        focusOurs();
        std::this_thread::sleep_for(500ms);
        tap("a"); // the information box shown at start, closed with A
    }
    void hold(const std::string& buttons) {
        pad << "down " << buttons << "\n" << std::flush;
        std::this_thread::sleep_for(150ms);
    }
    void release(const std::string& buttons) {
        pad << "up " << buttons << "\n" << std::flush;
        std::this_thread::sleep_for(150ms);
    }
    void tap(const std::string& button) {
        hold(button);
        release(button);
    }
    // Down the list from the first row to `row`.
    void moveTo(int row) {
        for (int i = 0; i < row; ++i) {
            tap("dpdown");
        }
    }
    nlohmann::json godMode() { return run->rows()["rows"][kDemoGodMode]; }

    std::fstream pad;
};

TEST_F(WindowPadTest, AnAPressSwitchesGodModeOnAndOff) {
    ASSERT_NO_FATAL_FAILURE(startWithPad());
    moveTo(kDemoGodMode);
    tap("a");
    EXPECT_EQ(run->rowOnceItHolds(kDemoGodMode, [](const nlohmann::json& r) { return r["active"] == true; })["active"],
              true)
        << run->terminal();
    EXPECT_EQ(godMode()["reachable"], true);
    std::this_thread::sleep_for(1s);
    tap("a");
    EXPECT_EQ(run->rowOnceItHolds(kDemoGodMode, [](const nlohmann::json& r) { return r["active"] == false; })["active"],
              false);
}

TEST_F(WindowPadTest, AChordCapturedFromTheControllerSwitchesItsRow) {
    ASSERT_NO_FATAL_FAILURE(startWithPad());
    moveTo(kDemoGodMode);
    const std::string authors = godMode()["hotkey"];
    tap("rightshoulder"); // the hotkey dialog for the selected row
    tap("a");             // Edit now: a run of three seconds
    hold("leftshoulder");
    hold("y");
    std::this_thread::sleep_for(3500ms); // held until the run is over
    release("y");
    release("leftshoulder"); // letting the chord go presses nothing
    EXPECT_EQ(godMode()["hotkey"], authors) << "taken before OK";
    tap("a"); // OK
    EXPECT_EQ(run->rowOnceItHolds(kDemoGodMode, [&](const nlohmann::json& r) { return r["hotkey"] != authors; })["hotkey"],
              "PAD_LB PAD_Y ")
        << run->terminal();
    const bool before = godMode()["active"];
    std::this_thread::sleep_for(1100ms); // past the row's guard since the run's own presses
    hold("leftshoulder");
    hold("y");
    release("y leftshoulder");
    EXPECT_EQ(run->rowOnceItHolds(kDemoGodMode, [&](const nlohmann::json& r) { return r["active"] != before; })["active"],
              !before)
        << run->terminal();
    // Kept for the next start, in the player's folder.
    EXPECT_FALSE(std::filesystem::is_empty(folder / "config" / "trainer-bindings"));
}

} // namespace
} // namespace e2e
