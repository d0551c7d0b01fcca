#include "process/linux/WineGame.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr const char* kWine = "/usr/lib/wine/wine64";

} // namespace

fs::path WineGame::builtGame() {
    const fs::path game = TRAINER_WIN64_DEMOGAME;
    return fs::exists(game) && fs::exists(game.parent_path() / "demobank.dll") ? game : fs::path();
}

WineGame::WineGame(const std::string& name, std::vector<std::string> arguments)
    : name_(name), arguments_(std::move(arguments)) {
    char pattern[] = "/tmp/linux-wine-game.XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        throw std::runtime_error("no folder for the game");
    }
    folder_ = pattern;
    const fs::path built = builtGame();
    fs::copy_file(built, folder_ / name_);
    fs::copy_file(built.parent_path() / "demobank.dll", folder_ / "demobank.dll");
}

WineGame::~WineGame() {
    for (pid_t pid : {adopted_, reaped_ ? -1 : started_}) {
        if (pid > 0) {
            static_cast<void>(::kill(pid, SIGKILL));
        }
    }
    if (!reaped_ && started_ > 0) {
        static_cast<void>(waitStarted());
    }
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

void WineGame::spawn(std::vector<std::string> argv) {
    std::vector<char*> pointers;
    for (std::string& argument : argv) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    // Wine looks for the program in the folder it starts in, and the game for demobank.dll beside itself.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder_.c_str());
    const int spawned = ::posix_spawn(&started_, kWine, &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw std::runtime_error("cannot start wine64");
    }
}

void WineGame::start() {
    std::vector<std::string> argv = {kWine, name_};
    argv.insert(argv.end(), arguments_.begin(), arguments_.end());
    spawn(std::move(argv));
}

void WineGame::startThroughLauncher() {
    std::vector<std::string> argv = {kWine, "start", "/unix", path().string()};
    argv.insert(argv.end(), arguments_.begin(), arguments_.end());
    spawn(std::move(argv));
}

int WineGame::waitStarted() {
    int status = 0;
    while (::waitpid(started_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    return status;
}
