#include "trainer-pack/script/ScriptText.h"

#include "trainer-pack/table/TableText.h"

#include <optional>

namespace {

std::string trimmed(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && space(text.back())) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

class Splitter {
public:
    explicit Splitter(std::string_view script) : s_(script) {}

    std::variant<ScriptSections, std::string> split() {
        std::string current;
        size_t currentLine = 1;
        char quote = 0; // inside a text in quotes
        for (size_t i = 0; i < s_.size(); ++i) {
            const char c = s_[i];
            if (c == '\n') {
                endLine(current, currentLine);
                quote = 0;
                currentLine = ++line_;
                continue;
            }
            if (quote != 0) {
                quote = c == quote ? 0 : quote;
                current += c;
                continue;
            }
            if (c == '\'' || c == '"') {
                quote = c;
                current += c;
            } else if (c == '/' && i + 1 < s_.size() && s_[i + 1] == '/') {
                while (i + 1 < s_.size() && s_[i + 1] != '\n') {
                    ++i;
                }
            } else if (c == '/' && i + 1 < s_.size() && s_[i + 1] == '*') {
                i = skipBlock(i + 2, "*/", current, currentLine);
            } else if (c == '{' && i + 1 < s_.size() && s_[i + 1] == '$') {
                const size_t close = s_.find('}', i);
                const std::string directive = lowered(s_.substr(i + 2, close == std::string_view::npos ? 0 : close - i - 2));
                if (directive != "asm" && directive != "strict") {
                    return "it holds " + std::string(directive == "lua" ? "Lua code" : "code of another language") +
                           " ({$" + oneLine(directive, 20) + "}, line " + std::to_string(line_) +
                           "), which a trainer does not carry";
                }
                i = close == std::string_view::npos ? s_.size() : close;
            } else if (c == '{') {
                i = skipBlock(i + 1, "}", current, currentLine);
            } else {
                current += c;
            }
        }
        endLine(current, currentLine);
        if (!marked_) {
            sections_.enable = std::move(preamble_);
        }
        return std::move(sections_);
    }

private:
    // The position of the last character of `end` after `from`. A block over
    // several lines ends the statement before it: what follows it is another.
    size_t skipBlock(size_t from, std::string_view end, std::string& current, size_t& currentLine) {
        const size_t close = s_.find(end, from);
        const size_t stop = close == std::string_view::npos ? s_.size() : close + end.size();
        const size_t before = line_;
        for (size_t j = from; j < stop && j < s_.size(); ++j) {
            line_ += s_[j] == '\n' ? 1 : 0;
        }
        if (line_ != before) {
            endLine(current, currentLine);
            currentLine = line_;
        }
        return stop - 1;
    }

    void endLine(std::string& text, size_t line) {
        std::string statement = trimmed(text);
        text.clear();
        if (statement.empty()) {
            return;
        }
        const std::string lower = lowered(statement);
        if (lower == "[enable]" || lower == "[disable]") {
            if (!marked_) {
                sections_.enable = preamble_;
                sections_.disable = preamble_;
                marked_ = true;
            }
            inDisable_ = lower == "[disable]";
            return;
        }
        ScriptLine scriptLine{std::move(statement), line};
        if (!marked_) {
            preamble_.push_back(std::move(scriptLine));
        } else if (inDisable_) {
            sections_.disable.push_back(std::move(scriptLine));
        } else {
            sections_.enable.push_back(std::move(scriptLine));
        }
    }

    std::string_view s_;
    size_t line_ = 1;
    bool marked_ = false;
    bool inDisable_ = false;
    std::vector<ScriptLine> preamble_;
    ScriptSections sections_;
};

} // namespace

std::variant<ScriptSections, std::string> splitScript(std::string_view script) {
    if (script.size() > kMaxScriptBytes) {
        return "the script is longer than " + std::to_string(kMaxScriptBytes >> 20) + " MB";
    }
    return Splitter(script).split();
}
