#include "trainer-pack/table/CheatTable.h"

#include "trainer-pack/table/TableText.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cctype>
#include <utility>

namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

std::string trimmed(std::string_view text) {
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && space(text.back())) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

// The element's text, trimmed; none when the element is absent.
std::optional<std::string> childText(const XMLElement& parent, const char* name) {
    const XMLElement* child = parent.FirstChildElement(name);
    if (child == nullptr) {
        return std::nullopt;
    }
    const char* text = child->GetText();
    return trimmed(text != nullptr ? text : "");
}

// All the text of an element, its text and CDATA sections together, untrimmed.
std::optional<std::string> wholeText(const XMLElement& parent, const char* name) {
    const XMLElement* child = parent.FirstChildElement(name);
    if (child == nullptr) {
        return std::nullopt;
    }
    std::string text;
    for (const tinyxml2::XMLNode* node = child->FirstChild(); node != nullptr; node = node->NextSibling()) {
        if (const tinyxml2::XMLText* part = node->ToText()) {
            text += part->Value();
        }
    }
    return text;
}

bool childFlag(const XMLElement& parent, const char* name) { return childText(parent, name).value_or("0") == "1"; }

// Descriptions are written in quotes: "Health".
std::string unquoted(std::string text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        return text.substr(1, text.size() - 2);
    }
    return text;
}

std::vector<TableHotkey> readHotkeys(const XMLElement& entry) {
    std::vector<TableHotkey> hotkeys;
    const XMLElement* list = entry.FirstChildElement("Hotkeys");
    for (const XMLElement* h = list != nullptr ? list->FirstChildElement("Hotkey") : nullptr; h != nullptr;
         h = h->NextSiblingElement("Hotkey")) {
        TableHotkey hotkey;
        hotkey.action = childText(*h, "Action").value_or("");
        hotkey.value = childText(*h, "Value");
        const XMLElement* keys = h->FirstChildElement("Keys");
        for (const XMLElement* k = keys != nullptr ? keys->FirstChildElement("Key") : nullptr; k != nullptr;
             k = k->NextSiblingElement("Key")) {
            hotkey.keys.push_back(trimmed(k->GetText() != nullptr ? k->GetText() : ""));
        }
        hotkeys.push_back(std::move(hotkey));
    }
    return hotkeys;
}

TableEntry readEntry(const XMLElement& element, size_t depth, std::optional<size_t> parent) {
    TableEntry entry;
    entry.depth = depth;
    entry.parent = parent;
    entry.id = childText(element, "ID").value_or("");
    entry.description = unquoted(childText(element, "Description").value_or(""));
    entry.groupHeader = childFlag(element, "GroupHeader");
    entry.variableType = childText(element, "VariableType");
    entry.customType = childText(element, "CustomType").value_or("");
    entry.address = childText(element, "Address");
    if (const XMLElement* offsets = element.FirstChildElement("Offsets")) {
        for (const XMLElement* o = offsets->FirstChildElement("Offset"); o != nullptr;
             o = o->NextSiblingElement("Offset")) {
            entry.offsets.push_back(trimmed(o->GetText() != nullptr ? o->GetText() : ""));
        }
    }
    entry.unicode = childFlag(element, "Unicode");
    entry.showAsHex = childFlag(element, "ShowAsHex");
    if (const XMLElement* state = element.FirstChildElement("LastState")) {
        if (const char* value = state->Attribute("Value")) {
            entry.lastValue = trimmed(value);
        }
    }
    entry.hotkeys = readHotkeys(element);
    entry.script = wholeText(element, "AssemblerScript");
    entry.dropDownList = wholeText(element, "DropDownList").value_or("");
    entry.dropDownLink = unquoted(childText(element, "DropDownListLink").value_or(""));
    return entry;
}

std::string xmlProblem(const XMLDocument& document) {
    using tinyxml2::XMLError;
    std::string what;
    switch (document.ErrorID()) {
    case XMLError::XML_ERROR_EMPTY_DOCUMENT:
        return "not valid XML: the file holds no element";
    case XMLError::XML_ELEMENT_DEPTH_EXCEEDED:
        what = "elements nested deeper than " + std::to_string(TINYXML2_MAX_ELEMENT_DEPTH) + " levels";
        break;
    case XMLError::XML_ERROR_MISMATCHED_ELEMENT:
        what = "the element that starts here ends with another's end tag";
        break;
    case XMLError::XML_ERROR_PARSING:
        what = "an element that is never closed, or other text that is not XML";
        break;
    case XMLError::XML_ERROR_PARSING_ELEMENT:
        what = "a malformed element";
        break;
    case XMLError::XML_ERROR_PARSING_ATTRIBUTE:
        what = "a malformed attribute";
        break;
    case XMLError::XML_ERROR_PARSING_TEXT:
        what = "malformed text";
        break;
    case XMLError::XML_ERROR_PARSING_CDATA:
        what = "a malformed CDATA section";
        break;
    case XMLError::XML_ERROR_PARSING_COMMENT:
        what = "a malformed comment";
        break;
    case XMLError::XML_ERROR_PARSING_DECLARATION:
        what = "a malformed declaration";
        break;
    case XMLError::XML_ERROR_PARSING_UNKNOWN:
        what = "a malformed <! > section";
        break;
    default:
        what = document.ErrorName();
        break;
    }
    return "not valid XML: line " + std::to_string(document.ErrorLineNum()) + ": " + what;
}

// One list of entries still to read: the next sibling, its depth and its parent.
struct Pending {
    const XMLElement* next;
    size_t depth;
    std::optional<size_t> parent;
};

} // namespace

std::string entryLabel(const TableEntry& entry) {
    std::string label = "entry \"" + oneLine(entry.description) + "\"";
    if (!entry.id.empty()) {
        label += " (ID " + oneLine(entry.id, 20) + ")";
    }
    return label;
}

std::variant<CheatTable, std::string> readCheatTable(std::string_view xml) {
    if (xml.size() > kMaxTableBytes) {
        return "larger than " + std::to_string(kMaxTableBytes >> 20) + " MB";
    }
    // tinyxml2 knows only the five predefined entities and character
    // references: a DOCTYPE's entity declarations are skipped, never expanded,
    // so that nested-entity bombs stay the few bytes they are.
    XMLDocument document(/*processEntities=*/true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        return xmlProblem(document);
    }
    const XMLElement* root = document.RootElement();
    if (root == nullptr || std::string_view(root->Name()) != "CheatTable") {
        return "not a cheat table: the root element is <" + std::string(root != nullptr ? root->Name() : "") +
               ">, not <CheatTable>";
    }

    CheatTable table;
    // Nested entries are read with a stack of our own, not by recursion: the
    // depth of a table is the table's to choose.
    std::vector<Pending> stack;
    if (const XMLElement* top = root->FirstChildElement("CheatEntries")) {
        stack.push_back({top->FirstChildElement("CheatEntry"), 0, std::nullopt});
    }
    while (!stack.empty()) {
        Pending& pending = stack.back();
        const XMLElement* element = pending.next;
        if (element == nullptr) {
            stack.pop_back();
            continue;
        }
        pending.next = element->NextSiblingElement("CheatEntry");
        if (table.entries.size() == kMaxTableEntries) {
            return "more than " + std::to_string(kMaxTableEntries) + " entries";
        }
        const size_t depth = pending.depth;
        table.entries.push_back(readEntry(*element, depth, pending.parent));
        if (const XMLElement* children = element->FirstChildElement("CheatEntries")) {
            stack.push_back({children->FirstChildElement("CheatEntry"), depth + 1, table.entries.size() - 1});
        }
    }

    if (const XMLElement* symbols = root->FirstChildElement("UserdefinedSymbols")) {
        for (const XMLElement* s = symbols->FirstChildElement("SymbolEntry"); s != nullptr;
             s = s->NextSiblingElement("SymbolEntry")) {
            const auto name = childText(*s, "Name");
            const auto address = childText(*s, "Address");
            if (name && address && !name->empty()) {
                table.symbols.emplace(lowered(*name), *address);
            }
        }
    }
    table.luaScript = childText(*root, "LuaScript").value_or("");
    return table;
}
