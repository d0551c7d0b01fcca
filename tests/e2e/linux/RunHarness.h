#pragma once

#include "e2e/Polling.h"
#include "common/linux/FileDescriptor.h"
#include "e2e/linux/LinuxProcess.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

// What the end-to-end tests of trainer-run work with: trainer-run of this
// build, and the demo game and the Windows runtime of the win64 build, which
// run under wine64 in the prefix and on the display that scripts/with-wine.sh gives.
struct RunPaths {
    std::filesystem::path trainerRun;
    std::filesystem::path demoGame;
    std::filesystem::path demoBank;
    std::filesystem::path windowsRuntime;
    std::filesystem::path examples;
    std::filesystem::path artifacts;
    std::filesystem::path wine;
    std::filesystem::path padShim; // a library that gives trainer-run a virtual game controller
};
[[nodiscard]] const RunPaths& runPaths();
// What is missing for the tests to run, or empty.
[[nodiscard]] std::string missingForRun();

// The demo game under wine64: a copy of demogame.exe (and demobank.dll beside
// it) under `name` in `folder`, started with `arguments`.
class WineGame {
public:
    [[nodiscard]] static std::optional<WineGame> start(const std::filesystem::path& folder, const std::string& name,
                                                       const std::vector<std::string>& arguments, std::string& error);
    // The game's process: the one Wine's loader became (its comm is the game's name, cut to 15 bytes).
    [[nodiscard]] pid_t id() const { return process_.id(); }
    // Whether it has put its values in place (its ready marker) within `timeout`.
    [[nodiscard]] bool ready(std::chrono::milliseconds timeout);
    [[nodiscard]] std::optional<uint32_t> u32(uint64_t address) const { return readU32(id(), address); }
    [[nodiscard]] std::optional<uint64_t> u64(uint64_t address) const { return readU64(id(), address); }
    [[nodiscard]] std::vector<uint8_t> bytes(uint64_t address, size_t size) const { return readProcess(id(), address, size); }
    // The hero object's value at `offset`, found through the address the game publishes.
    [[nodiscard]] std::optional<uint32_t> heroU32(uint32_t offset) const;
    SpawnedProcess& process() { return process_; }

private:
    SpawnedProcess process_;
};

// trainer-run of this build, with a control socket, its terminal view written to a file.
class RunningTrainer {
public:
    // Runs `trainer` with `arguments` after it (a "--" and a game's command, say);
    // in the terminal alone, or with its window on the display (`window`).
    [[nodiscard]] static std::optional<RunningTrainer> start(const std::filesystem::path& folder,
                                                             const std::filesystem::path& trainer,
                                                             const std::vector<std::string>& arguments,
                                                             const std::vector<std::string>& environment,
                                                             std::string& error, bool window = false);

    // One request and its answer; null when no answer came.
    [[nodiscard]] nlohmann::json request(const nlohmann::json& line);
    [[nodiscard]] nlohmann::json rows() { return request({{"op", "rows"}}); }
    [[nodiscard]] nlohmann::json press(int row) { return request({{"op", "press"}, {"row", row}}); }
    [[nodiscard]] nlohmann::json set(int row, const std::string& value) {
        return request({{"op", "set"}, {"row", row}, {"value", value}});
    }
    // Row `row` of a rows answer, once `check` holds for it within `timeout`; the last one seen otherwise.
    template <typename Check>
    nlohmann::json rowOnceItHolds(int row, Check&& check, std::chrono::milliseconds timeout = kPatience) {
        nlohmann::json last;
        (void)pollFor(timeout, [&] {
            const nlohmann::json answer = rows();
            if (!answer.contains("rows") || answer["rows"].size() <= static_cast<size_t>(row)) {
                return false;
            }
            last = answer["rows"][row];
            return static_cast<bool>(check(last));
        });
        return last;
    }
    // The game's process id once trainer-run is attached to one within `timeout`, else 0.
    [[nodiscard]] uint32_t attachedWithin(std::chrono::milliseconds timeout);
    // What the terminal view wrote so far.
    [[nodiscard]] std::string terminal() const;
    SpawnedProcess& process() { return process_; }

private:
    RunningTrainer() = default;
    bool connect();

    SpawnedProcess process_;
    std::filesystem::path socket_;
    std::filesystem::path log_;
    FileDescriptor fd_;
    std::string buffer_;
};

// The demo trainer (examples/demo-trainer.json) for a copy of the game named
// `gameName`, packed after the Windows runtime as trainer-pack builds it, in
// `folder`; `hotkeys` gives entries (by name) the author's hotkey of a description.
[[nodiscard]] std::filesystem::path packDemoTrainer(const std::filesystem::path& folder, const std::string& gameName,
                                                    std::string& error,
                                                    const std::map<std::string, std::string>& hotkeys = {});

// Rows of the demo trainer.
enum DemoRow : int {
    kDemoHealth = 1,     // Toggle 999 at the fixed health
    kDemoMoney = 2,      // SetValue at the fixed money
    kDemoLives = 3,      // SetValue through the player pointer
    kDemoNoDrain = 5,    // Swap of four NOPs at the fixed drain code
    kDemoHeroHealth = 8, // Toggle 999: [[demogame.exe+1000]+10]+8
    kDemoHeroGold = 9,   // SetValue 99999, author's hotkey LCTRL F5
    kDemoGems = 10,      // SetValue 500: three pointers
    kDemoHeroDrain = 11, // Swap of three NOPs found by a byte pattern
    kDemoBank = 12,      // SetValue: demobank.dll+1000
    kDemoGodMode = 14,   // Injection, author's hotkey LCTRL F6
    kDemoCaveGold = 15,  // SetValue 77777 at [hero]+C, the cave's slot
    kDemoFreezeGold = 17 // Freeze of the hero's gold
};

} // namespace e2e
