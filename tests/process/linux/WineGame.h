#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

// A copy of the demo game (built by the win64 preset) under a name of the
// test's choosing, in a folder of its own, started under wine64 in the
// prefix that WINEPREFIX names (scripts/with-wine.sh makes one). The process
// started is the game itself, or the launcher that starts it. The
// destructor ends what it started, by its id, and removes the folder.
class WineGame {
public:
    // Where the win64 build's demo game lies; empty when it is not built.
    [[nodiscard]] static std::filesystem::path builtGame();

    // `name`: the copy's file name; `arguments`: the game's (--frozen ...).
    WineGame(const std::string& name, std::vector<std::string> arguments);
    ~WineGame();
    WineGame(const WineGame&) = delete;
    WineGame& operator=(const WineGame&) = delete;

    // Starts the copy directly: wine64 <name> <arguments>.
    void start();
    // Starts it through Wine's start.exe, a launcher that starts the game
    // by its Windows path and exits at once.
    void startThroughLauncher();

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] std::filesystem::path path() const { return folder_ / name_; }
    // The process started (the game, or the launcher).
    [[nodiscard]] pid_t started() const { return started_; }
    // Waits for the launcher (or game) started to end; its waitpid status.
    int waitStarted();
    // Remembers a game found by the test (the launcher's game), to end it at the end.
    void adopt(pid_t game) { adopted_ = game; }

private:
    void spawn(std::vector<std::string> argv);

    std::filesystem::path folder_;
    std::string name_;
    std::vector<std::string> arguments_;
    pid_t started_ = -1;
    bool reaped_ = false;
    pid_t adopted_ = -1;
};
