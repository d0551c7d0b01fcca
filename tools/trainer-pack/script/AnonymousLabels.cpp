#include "trainer-pack/script/AnonymousLabels.h"

#include "trainer-pack/script/ScriptCommands.h"
#include "trainer-pack/table/TableText.h"

#include <cctype>
#include <set>

namespace {

bool isWordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '@'; }

// The words of the lines in lower case, so that the new names are none of them.
std::set<std::string> wordsOf(const std::vector<ScriptLine>& lines) {
    std::set<std::string> words;
    for (const ScriptLine& line : lines) {
        for (size_t i = 0; i < line.text.size();) {
            size_t end = i;
            while (end < line.text.size() && isWordCharacter(line.text[end])) {
                ++end;
            }
            if (end > i) {
                words.insert(lowered(std::string_view(line.text).substr(i, end - i)));
                i = end;
            } else {
                ++i;
            }
        }
    }
    return words;
}

// Each @f or @b of a statement, outside quotes, replaced by what `name` gives for it.
template <typename Name>
std::string withReferences(const std::string& text, Name name) {
    std::string out;
    char quote = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote != 0) {
            quote = c == quote ? 0 : quote;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '@' && i + 1 < text.size() && (i == 0 || !isWordCharacter(text[i - 1])) &&
                   (i + 2 == text.size() || !isWordCharacter(text[i + 2]))) {
            const char which = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
            if (which == 'f' || which == 'b') {
                out += name(which == 'f');
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace

std::variant<std::vector<ScriptLine>, std::string> nameAnonymousLabels(std::vector<ScriptLine> lines) {
    const std::set<std::string> taken = wordsOf(lines);
    // The script's labels: what label( ) and the allocations declare (a place of the game is none).
    std::set<std::string> declared;
    for (const ScriptLine& line : lines) {
        if (const auto c = scriptCommand(line.text); c && (c->name == "label" || c->name == "alloc" || c->name == "globalalloc")) {
            for (size_t i = 0; i < c->args.size() && (i == 0 || c->name == "label"); ++i) {
                declared.insert(lowered(c->args[i]));
            }
        }
    }
    std::vector<std::string> names; // of every label, in order
    std::vector<size_t> placedOn;   // the index of the line that places each
    size_t number = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto place = scriptPlace(lines[i].text);
        if (place && place->place == "@@") {
            std::string name;
            while (name.empty() || taken.contains(name)) {
                name = "anon_" + std::to_string(++number);
            }
            names.push_back(name);
            placedOn.push_back(i);
            lines[i].text = name + ":" + (place->rest.empty() ? "" : " " + place->rest);
        } else if (place && declared.contains(lowered(place->place))) {
            names.push_back(place->place);
            placedOn.push_back(i);
        }
    }
    std::string problem;
    size_t next = 0; // the first @@ placed after the line
    for (size_t i = 0; i < lines.size() && problem.empty(); ++i) {
        while (next < placedOn.size() && placedOn[next] <= i) {
            ++next;
        }
        const auto name = [&](bool forward) -> std::string {
            if (forward ? next == names.size() : next == 0) {
                problem = std::string("its ") + (forward ? "@f" : "@b") + " on line " + std::to_string(lines[i].line) +
                          " has no label " + (forward ? "after" : "before") + " it";
                return {};
            }
            return names[forward ? next : next - 1];
        };
        const auto place = scriptPlace(lines[i].text);
        if (place && place->rest.empty()) {
            continue; // a label alone refers to nothing
        }
        lines[i].text = withReferences(lines[i].text, name);
    }
    if (!problem.empty()) {
        return problem;
    }
    return lines;
}
