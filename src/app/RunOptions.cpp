#include "app/RunOptions.h"

std::string runUsage() {
    return "usage: trainer-run [--no-window] [--control PATH] TRAINER.exe [-- COMMAND [ARGUMENT...]]\n"
           "  Runs a trainer made for Windows beside a game that runs under Wine or Proton.\n"
           "  -- COMMAND    start the game's command and wait for it; in Steam's launch options:\n"
           "                trainer-run /path/to/MyTrainer.exe -- %command%\n"
           "  --control PATH  take requests of one JSON object per line on a Unix socket at PATH\n"
           "  --no-window   show the trainer in the terminal\n";
}

std::variant<RunOptions, std::string> readRunOptions(const std::vector<std::string>& arguments) {
    RunOptions options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--") {
            options.command.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1, arguments.end());
            if (options.command.empty()) {
                return std::string("no command after \"--\"");
            }
            break;
        }
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            return options;
        }
        if (argument == "--no-window") {
            options.noWindow = true;
        } else if (argument == "--control") {
            if (i + 1 == arguments.size() || arguments[i + 1].empty()) {
                return std::string("--control needs the socket's path");
            }
            if (options.control) {
                return std::string("--control given twice");
            }
            options.control = arguments[++i];
        } else if (argument.starts_with("-") && argument != "-") {
            return "unknown option " + argument;
        } else if (!options.trainer.empty()) {
            return "one trainer at a time: " + options.trainer + " and " + argument +
                   " (a game's command goes after \"--\")";
        } else {
            options.trainer = argument;
        }
    }
    if (options.trainer.empty()) {
        return std::string("no trainer given");
    }
    return options;
}
