#include "app/RunOptions.h"
#include "app/BindingsFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <variant>
#include <vector>

namespace {

using Args = std::vector<std::string>;

RunOptions accepted(const Args& args) {
    auto read = readRunOptions(args);
    EXPECT_TRUE(std::holds_alternative<RunOptions>(read)) << std::get<std::string>(read);
    return std::holds_alternative<RunOptions>(read) ? std::get<RunOptions>(read) : RunOptions{};
}

TEST(RunOptionsTest, TheTrainerAloneOrWithTheGamesCommand) {
    const RunOptions alone = accepted({"My Trainer.exe"});
    EXPECT_EQ(alone.trainer, "My Trainer.exe");
    EXPECT_TRUE(alone.command.empty());
    EXPECT_FALSE(alone.noWindow);
    EXPECT_FALSE(alone.control);

    // Steam's %command% may hold options of its own, "--" among them: they are the command's.
    const RunOptions wrapper =
        accepted({"--control", "/run/t.sock", "T.exe", "--no-window", "--", "proton", "run", "--", "-x"});
    EXPECT_EQ(wrapper.trainer, "T.exe");
    EXPECT_TRUE(wrapper.noWindow);
    EXPECT_EQ(wrapper.control, "/run/t.sock");
    EXPECT_EQ(wrapper.command, (Args{"proton", "run", "--", "-x"}));
}

TEST(RunOptionsTest, RefusesWhatItCannotRun) {
    const std::pair<Args, const char*> cases[] = {
        {{}, "no trainer given"},
        {{"--no-window"}, "no trainer given"},
        {{"T.exe", "--"}, "no command after"},
        {{"T.exe", "--control"}, "--control needs"},
        {{"T.exe", "--control", ""}, "--control needs"},
        {{"--control", "a", "--control", "b", "T.exe"}, "--control given twice"},
        {{"T.exe", "--window-size"}, "unknown option --window-size"},
        {{"T.exe", "game.exe"}, "one trainer at a time"},
    };
    for (const auto& [args, problem] : cases) {
        const auto read = readRunOptions(args);
        ASSERT_TRUE(std::holds_alternative<std::string>(read)) << problem;
        EXPECT_NE(std::get<std::string>(read).find(problem), std::string::npos) << std::get<std::string>(read);
    }
    EXPECT_TRUE(accepted({"--help"}).help);
}

TEST(BindingsFolderTest, XdgConfigHomeElseDotConfig) {
    struct Case {
        std::map<std::string, std::string> environment;
        const char* folder;
    };
    const Case cases[] = {
        {{{"XDG_CONFIG_HOME", "/cfg"}, {"HOME", "/home/p"}}, "/cfg/trainer-bindings/"},
        {{{"XDG_CONFIG_HOME", "/cfg/"}}, "/cfg/trainer-bindings/"},
        {{{"HOME", "/home/p"}}, "/home/p/.config/trainer-bindings/"},
        {{{"XDG_CONFIG_HOME", ""}, {"HOME", "/home/p/"}}, "/home/p/.config/trainer-bindings/"},
        {{{"XDG_CONFIG_HOME", "cfg"}, {"HOME", "/home/p"}}, "/home/p/.config/trainer-bindings/"}, // relative: ignored
        {{{"HOME", ""}}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        const std::string folder = keptBindingsFolder([&](const char* name) -> const char* {
            const auto it = c.environment.find(name);
            return it == c.environment.end() ? nullptr : it->second.c_str();
        });
        EXPECT_EQ(folder, c.folder);
    }
}

} // namespace
