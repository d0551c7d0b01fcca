#include "trainer-pack/table/TableProgram.h"

#include "trainer-pack/table/TableText.h"

#include <map>

namespace {

// The quoted name after `call(` in a script: getAutoAttachList().add("game.exe").
std::optional<std::string> quotedArgument(std::string_view script, std::string_view call, size_t& at) {
    at = script.find(call);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    size_t i = at + call.size();
    while (i < script.size() && (script[i] == ' ' || script[i] == '\t')) {
        ++i;
    }
    if (i >= script.size() || (script[i] != '"' && script[i] != '\'')) {
        return std::nullopt;
    }
    const size_t close = script.find(script[i], i + 1);
    if (close == std::string_view::npos || close == i + 1 || close - i > 261) {
        return std::nullopt;
    }
    const std::string_view name = script.substr(i + 1, close - i - 1);
    if (name.find_first_of("\n\r") != std::string_view::npos) {
        return std::nullopt;
    }
    // A path names the program by its file name.
    const size_t slash = name.find_last_of("\\/");
    return std::string(name.substr(slash == std::string_view::npos ? 0 : slash + 1));
}

} // namespace

std::optional<std::string> attachedProgram(std::string_view luaScript) {
    size_t attachAt = 0;
    size_t openAt = 0;
    auto attach = quotedArgument(luaScript, "getAutoAttachList().add(", attachAt);
    auto open = quotedArgument(luaScript, "openProcess(", openAt);
    if (attach && open) {
        return attachAt < openAt ? attach : open;
    }
    return attach ? attach : open;
}

std::optional<NamedProgram> mostNamedProgram(const std::vector<std::string>& modules) {
    std::map<std::string, NamedProgram> counts; // by lower-case name; the spelling seen first
    for (const std::string& module : modules) {
        const std::string lower = lowered(module);
        if (lower.ends_with(".exe")) {
            NamedProgram& count = counts.try_emplace(lower, NamedProgram{module, 0}).first->second;
            ++count.times;
        }
    }
    std::optional<NamedProgram> most;
    bool tie = false;
    for (const auto& [lower, count] : counts) {
        if (!most || count.times > most->times) {
            most = count;
            tie = false;
        } else if (count.times == most->times) {
            tie = true;
        }
    }
    return tie ? std::nullopt : most;
}
