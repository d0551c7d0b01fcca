#include "trainer-pack/CommandLine.h"

#include "trainer-pack/common/Utf8Path.h"

#include <charconv>

namespace {

[[noreturn]] void usageError(const std::string& message) {
    throw CommandFailure{ExitCode::Usage, message + " (see trainer-pack --help)"};
}

unsigned codePageNumber(const std::string& text) {
    unsigned v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) {
        usageError("--codepage takes a number, not \"" + text + "\"");
    }
    return v;
}

uint32_t processId(const std::string& text) {
    uint32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v == 0) {
        usageError("--resolve takes a process id (a number from 1), not \"" + text + "\"");
    }
    return v;
}

} // namespace

std::string usageText() {
    return "usage:\n"
           "  trainer-pack build TRAINER.json [--runtime RUNTIME.exe] -o OUT [--codepage N]\n"
           "      packs the description into a trainer archive; with --runtime, appends it\n"
           "      as package entry 0 to a copy of the runtime. Entries whose address is an\n"
           "      expression (game.exe+1A2B3C, [[game.exe+10]+8]+4, aob(game.exe, 8B ?? 05))\n"
           "      go into the trainer extension, package entry 1 \"trainer-ext.json\"; without\n"
           "      --runtime such a trainer is written as a package with no runtime in front\n"
           "  trainer-pack inspect FILE [--json] [--codepage N] [--resolve PID]\n"
           "      shows a packaged trainer or a bare archive as the runtime loads it, with\n"
           "      the address expressions of its extension; --resolve PID also shows what\n"
           "      each expression gives in the running process PID (Windows build only:\n"
           "      run trainer-pack.exe, under Wine too)\n"
           "  trainer-pack extract FILE -o ARCHIVE\n"
           "      writes package entry 0 (the trainer archive)\n"
           "  trainer-pack import TABLE.CT -o TRAINER.json\n"
           "      turns a memory scanner's cheat table into a description for build: its\n"
           "      values, pointers and hotkeys; what a trainer cannot carry (scripts, custom\n"
           "      types, other hotkey actions) is left out, one line each on standard error\n"
           "options:\n"
           "  --codepage N   single-byte code page of the archive's texts (default 1251)\n"
           "exit codes: 0 done, 1 bad description, archive, package or trainer extension,\n"
           "            2 bad command line, 3 a file (or the process of --resolve) cannot be\n"
           "            read or written, 4 trainer-pack itself failed, 5 import wrote the\n"
           "            description but left something out (see standard error)\n";
}

CommandLine parseCommandLine(std::span<const std::string> args) {
    CommandLine line;
    if (args.empty()) {
        usageError("no command given");
    }
    const std::string& command = args[0];
    if (command == "-h" || command == "--help" || command == "help") {
        return line;
    }
    if (command == "build") {
        line.command = CommandLine::Command::Build;
    } else if (command == "inspect") {
        line.command = CommandLine::Command::Inspect;
    } else if (command == "extract") {
        line.command = CommandLine::Command::Extract;
    } else if (command == "import") {
        line.command = CommandLine::Command::Import;
    } else {
        usageError("unknown command \"" + command + "\"");
    }

    bool haveInput = false;
    bool haveCodePage = false;
    for (size_t i = 1; i < args.size(); ++i) {
        std::string arg = args[i];
        std::optional<std::string> inlineValue;
        if (arg.starts_with("--") && arg.find('=') != std::string::npos) {
            inlineValue = arg.substr(arg.find('=') + 1);
            arg.resize(arg.find('='));
        }
        const auto value = [&]() -> std::string {
            if (inlineValue) {
                return *inlineValue;
            }
            if (i + 1 >= args.size()) {
                usageError(arg + " needs a value");
            }
            return args[++i];
        };
        if (arg == "-h" || arg == "--help") {
            line.command = CommandLine::Command::Help;
            return line;
        }
        if (arg == "-o" || arg == "--output") {
            line.output = pathFromUtf8(value());
        } else if (arg == "--runtime") {
            line.runtime = pathFromUtf8(value());
        } else if (arg == "--codepage") {
            line.codePage = codePageNumber(value());
            haveCodePage = true;
        } else if (arg == "--json" && !inlineValue) {
            line.json = true;
        } else if (arg == "--resolve") {
            line.resolveProcess = processId(value());
        } else if (arg.starts_with("-") && arg != "-") {
            usageError("unknown option " + arg);
        } else if (haveInput) {
            usageError("more than one input file: \"" + args[i] + "\"");
        } else {
            line.input = pathFromUtf8(arg);
            haveInput = true;
        }
    }

    if (!haveInput) {
        usageError(command + " needs an input file");
    }
    const bool build = line.command == CommandLine::Command::Build;
    const bool inspect = line.command == CommandLine::Command::Inspect;
    if (!inspect && !line.output) {
        usageError(command + " needs -o OUTPUT");
    }
    if (inspect && line.output) {
        usageError("inspect writes to standard output; -o is for build and extract");
    }
    if (!build && line.runtime) {
        usageError("--runtime is for build");
    }
    if (!inspect && line.json) {
        usageError("--json is for inspect");
    }
    if (!inspect && line.resolveProcess) {
        usageError("--resolve is for inspect");
    }
    if (line.command == CommandLine::Command::Extract && haveCodePage) {
        usageError("extract copies bytes; --codepage is for build and inspect");
    }
    if (line.command == CommandLine::Command::Import && haveCodePage) {
        usageError("import writes UTF-8; --codepage is for build and inspect");
    }
    return line;
}
