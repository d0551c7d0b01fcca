#include "e2e/linux/RunHarness.h"

#include "demogame/DemoGameLayout.h"
#include "e2e/TrainerPackages.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace e2e {

const RunPaths& runPaths() {
    static const RunPaths paths{E2E_TRAINER_RUN, E2E_WIN64_DIR "/examples/demogame/demogame.exe",
                                E2E_WIN64_DIR "/examples/demogame/demobank.dll", E2E_WIN64_DIR "/src/trainer.exe",
                                E2E_EXAMPLES_DIR, E2E_ARTIFACTS_DIR, E2E_WINE64, E2E_PAD_SHIM};
    return paths;
}

std::string missingForRun() {
    const RunPaths& p = runPaths();
    for (const auto& file : {p.demoGame, p.demoBank, p.windowsRuntime}) {
        if (!std::filesystem::exists(file)) {
            return file.string() + " is not built: build the win64 preset first";
        }
    }
    if (!std::filesystem::exists(p.wine)) {
        return p.wine.string() + " is not installed (scripts/install-deps.sh)";
    }
    if (std::getenv("WINEPREFIX") == nullptr || std::getenv("DISPLAY") == nullptr) {
        return "no Wine prefix or display: run under scripts/with-wine.sh";
    }
    return {};
}

std::optional<WineGame> WineGame::start(const std::filesystem::path& folder, const std::string& name,
                                        const std::vector<std::string>& arguments, std::string& error) {
    std::error_code copyError;
    std::filesystem::copy_file(runPaths().demoGame, folder / name, std::filesystem::copy_options::overwrite_existing,
                               copyError);
    std::filesystem::copy_file(runPaths().demoBank, folder / "demobank.dll",
                               std::filesystem::copy_options::overwrite_existing, copyError);
    if (copyError) {
        error = "cannot copy the demo game: " + copyError.message();
        return std::nullopt;
    }
    std::vector<std::string> argv{runPaths().wine.string(), name};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    WineGame game;
    game.process_ = SpawnedProcess::start(argv, folder, {}, folder / "game.log", error);
    if (!game.process_.started()) {
        return std::nullopt;
    }
    return game;
}

bool WineGame::ready(std::chrono::milliseconds timeout) {
    return pollFor(timeout, [&] { return u32(demogame::kReady) == demogame::kReadyMagic; });
}

std::optional<uint32_t> WineGame::heroU32(uint32_t offset) const {
    const auto hero = u64(demogame::kHeroAddress);
    return hero ? u32(*hero + offset) : std::nullopt;
}

std::optional<RunningTrainer> RunningTrainer::start(const std::filesystem::path& folder,
                                                    const std::filesystem::path& trainer,
                                                    const std::vector<std::string>& arguments,
                                                    const std::vector<std::string>& environment, std::string& error,
                                                    bool window) {
    RunningTrainer run;
    run.socket_ = folder / "control.sock";
    run.log_ = folder / "trainer-run.log";
    std::vector<std::string> argv{runPaths().trainerRun.string(), "--control", run.socket_.string(), trainer.string()};
    if (!window) {
        argv.insert(argv.begin() + 1, "--no-window");
    }
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> variables = environment;
    variables.push_back("LSAN_OPTIONS=suppressions=" E2E_LSAN_SUPPRESSIONS);
    run.process_ = SpawnedProcess::start(argv, folder, variables, run.log_, error);
    if (!run.process_.started()) {
        return std::nullopt;
    }
    if (!pollFor(kPatience, [&] { return run.connect() || !run.process_.running(); }) || !run.fd_) {
        error = "trainer-run opened no control socket:\n" + run.terminal();
        return std::nullopt;
    }
    return run;
}

bool RunningTrainer::connect() {
    FileDescriptor fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socket_.string().copy(address.sun_path, sizeof address.sun_path - 1);
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return false;
    }
    fd_ = std::move(fd);
    return true;
}

nlohmann::json RunningTrainer::request(const nlohmann::json& line) {
    const std::string text = line.dump() + "\n";
    if (!fd_ || send(fd_.get(), text.data(), text.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(text.size())) {
        return nullptr;
    }
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
        if (const size_t newline = buffer_.find('\n'); newline != std::string::npos) {
            const std::string answer = buffer_.substr(0, newline);
            buffer_.erase(0, newline + 1);
            return nlohmann::json::parse(answer, nullptr, false);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd wait{fd_.get(), POLLIN, 0};
        if (left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) <= 0) {
            return nullptr;
        }
        char chunk[65536];
        const ssize_t got = read(fd_.get(), chunk, sizeof chunk);
        if (got <= 0) {
            return nullptr;
        }
        buffer_.append(chunk, static_cast<size_t>(got));
    }
}

uint32_t RunningTrainer::attachedWithin(std::chrono::milliseconds timeout) {
    uint32_t attached = 0;
    (void)pollFor(timeout, [&] {
        const nlohmann::json answer = rows();
        attached = answer.is_object() && answer["attached"].is_number() ? answer["attached"].get<uint32_t>() : 0;
        return attached != 0;
    });
    return attached;
}

std::string RunningTrainer::terminal() const {
    std::ifstream in(log_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::filesystem::path packDemoTrainer(const std::filesystem::path& folder, const std::string& gameName,
                                      std::string& error, const std::map<std::string, std::string>& hotkeys) {
    std::ifstream in(runPaths().examples / "demo-trainer.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string json = text.str();
    for (size_t at = 0; (at = json.find("demogame.exe", at)) != std::string::npos; at += gameName.size()) {
        json.replace(at, std::string_view("demogame.exe").size(), gameName);
    }
    if (!hotkeys.empty()) {
        nlohmann::json description = nlohmann::json::parse(json, nullptr, true, /*ignore_comments=*/true);
        for (nlohmann::json& entry : description["entries"]) {
            if (const auto key = hotkeys.find(entry.value("name", "")); key != hotkeys.end()) {
                entry["hotkey"] = key->second;
            }
        }
        json = description.dump();
    }
    const auto trainer = packagedTrainer(readFileBytes(runPaths().windowsRuntime), json, error);
    const std::filesystem::path path = folder / "demo-trainer.exe";
    if (trainer.empty() || !writeFileBytes(path, trainer)) {
        error += "cannot pack the demo trainer";
        return {};
    }
    return path;
}

} // namespace e2e
