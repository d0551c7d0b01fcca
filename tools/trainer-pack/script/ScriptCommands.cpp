#include "trainer-pack/script/ScriptCommands.h"

#include "trainer-pack/table/TableText.h"

#include <algorithm>

namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }
bool isSpace(char c) { return c == ' ' || c == '\t'; }

std::string trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

} // namespace

bool isScriptName(std::string_view word) {
    return !word.empty() && isLetter(word[0]) && std::ranges::all_of(word, [](char c) { return isLetter(c) || isDigit(c); });
}

std::optional<ScriptCommand> scriptCommand(std::string_view line) {
    const std::string text = trimmed(line);
    size_t end = 0;
    while (end < text.size() && (isLetter(text[end]) || isDigit(text[end]))) {
        ++end;
    }
    size_t open = end;
    while (open < text.size() && isSpace(text[open])) {
        ++open;
    }
    if (end == 0 || !isLetter(text[0]) || open >= text.size() || text[open] != '(' || text.back() != ')') {
        return std::nullopt;
    }
    ScriptCommand command{lowered(std::string_view(text).substr(0, end)), {}};
    std::string current;
    int depth = 0;
    char quote = 0;
    for (size_t i = open + 1; i + 1 < text.size(); ++i) {
        const char c = text[i];
        if (quote != 0) {
            quote = c == quote ? 0 : quote;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(' || c == '[') {
            ++depth;
        } else if (c == ')' || c == ']') {
            if (--depth < 0) {
                return std::nullopt; // `a(b) + c(d)`: no command
            }
        } else if (c == ',' && depth == 0) {
            command.args.push_back(trimmed(current));
            current.clear();
            continue;
        }
        current += c;
    }
    if (depth != 0) {
        return std::nullopt;
    }
    if (!trimmed(current).empty() || !command.args.empty()) {
        command.args.push_back(trimmed(current));
    }
    return command;
}

std::optional<ScriptPlace> scriptPlace(std::string_view line) {
    char quote = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quote != 0) {
            quote = c == quote ? 0 : quote;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ',' || c == '[') {
            return std::nullopt; // an instruction's operands come first: mov eax, fs:[30]
        } else if (c == ':') {
            std::string place = trimmed(line.substr(0, i));
            const size_t lastWord = place.find_last_of(" \t");
            const std::string last = lowered(lastWord == std::string::npos ? place : place.substr(lastWord + 1));
            constexpr std::string_view kSegments[] = {"cs", "ds", "es", "fs", "gs", "ss"};
            if (place.empty() || std::ranges::find(kSegments, last) != std::end(kSegments)) {
                return std::nullopt; // push fs:[0]
            }
            return ScriptPlace{std::move(place), trimmed(line.substr(i + 1))};
        }
    }
    return std::nullopt;
}

ScriptWords firstWord(std::string_view statement) {
    const std::string text = trimmed(statement);
    size_t end = 0;
    while (end < text.size() && !isSpace(text[end])) {
        ++end;
    }
    return {lowered(std::string_view(text).substr(0, end)), trimmed(std::string_view(text).substr(end))};
}

std::vector<std::string> dataValues(std::string_view values) {
    std::vector<std::string> out;
    std::string current;
    const auto finish = [&] {
        if (!current.empty()) {
            out.push_back(std::move(current));
            current.clear();
        }
    };
    for (size_t i = 0; i < values.size(); ++i) {
        const char c = values[i];
        if (c == '\'' || c == '"') {
            const size_t close = values.find(c, i + 1);
            const size_t end = close == std::string_view::npos ? values.size() : close + 1;
            current.append(values.substr(i, end - i));
            i = end - 1;
        } else if (c == '(') { // (float) 2.5 is one value
            const size_t close = values.find(')', i);
            const size_t end = close == std::string_view::npos ? values.size() : close + 1;
            current.append(values.substr(i, end - i));
            i = end - 1;
            while (i + 1 < values.size() && isSpace(values[i + 1])) {
                ++i;
            }
        } else if (c == ',' || isSpace(c)) {
            finish();
        } else {
            current += c;
        }
    }
    finish();
    return out;
}

std::optional<std::string> patternText(std::string_view bytes) {
    std::string out;
    const auto add = [&](std::string_view pair) {
        out += out.empty() ? "" : " ";
        out += pair;
    };
    size_t i = 0;
    while (i < bytes.size()) {
        if (isSpace(bytes[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < bytes.size() && !isSpace(bytes[end])) {
            ++end;
        }
        std::string token(bytes.substr(i, end - i));
        i = end;
        std::ranges::replace_if(token, [](char c) { return c == '*' || c == 'x' || c == 'X'; }, '?');
        if (token == "?") {
            add("??");
            continue;
        }
        if (token.size() % 2 != 0) {
            return std::nullopt;
        }
        for (size_t j = 0; j < token.size(); j += 2) {
            const char hi = token[j];
            const char lo = token[j + 1];
            const bool wild = hi == '?' && lo == '?';
            if (!wild && !(isHexDigit(hi) && isHexDigit(lo))) {
                return std::nullopt;
            }
            add(token.substr(j, 2));
        }
    }
    if (out.empty()) {
        return std::nullopt;
    }
    return out;
}

std::map<std::string, std::string> registeredNames(std::string_view script) {
    std::map<std::string, std::string> names;
    size_t start = 0;
    while (start <= script.size()) {
        const size_t end = std::min(script.find('\n', start), script.size());
        if (const auto c = scriptCommand(script.substr(start, end - start));
            c && (c->name == "registersymbol" || c->name == "globalalloc")) {
            for (size_t i = 0; i < c->args.size() && (i == 0 || c->name == "registersymbol"); ++i) {
                if (isScriptName(c->args[i])) {
                    names.emplace(lowered(c->args[i]), c->args[i]);
                }
            }
        }
        start = end + 1;
    }
    return names;
}
