#include "trainer-pack/import/TableImport.h"

#include "trainer-pack/description/InfoFields.h"
#include "trainer-pack/import/Importer.h"
#include "trainer-pack/table/TableAddress.h"
#include "trainer-pack/table/TableArithmetic.h"
#include "trainer-pack/table/TableProgram.h"
#include "trainer-pack/table/TableText.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>

namespace table_import {

namespace {

bool isBareNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    if (text.size() > 2 && text[0] == '0' && (text[1] | 0x20) == 'x') {
        text.remove_prefix(2);
    }
    return !text.empty() && std::ranges::all_of(text, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

bool replaceProcess(std::vector<AddressTerm>& terms, const std::string& program) {
    bool good = true;
    for (AddressTerm& t : terms) {
        if ((t.kind == AddressTerm::Kind::Module || t.kind == AddressTerm::Kind::Pattern) && t.module == kProcessModule) {
            good = good && !program.empty();
            t.module = program;
        }
        good = replaceProcess(t.inner, program) && good;
    }
    return good;
}

} // namespace

void Importer::run(std::string_view title) {
    symbols();
    addresses();
    const std::string program = targetProgram();
    program_ = program;
    for (size_t i = 0; i < table_.entries.size(); ++i) {
        entry(i);
    }
    Json entries = Json::array();
    for (Row& row : keptRows()) {
        entries.push_back(std::move(row.json));
    }
    out_.entries = entries.size();

    Json info = Json::object();
    for (const std::string_view field : kInfoFieldNames) {
        info[std::string(field)] = "";
    }
    info["trainerTitle"] = std::string(title);
    info["targetProgram"] = program;
    out_.description["info"] = std::move(info);
    if (injections_) {
        out_.description["architecture"] = scripts_.bits == 64 ? "x64" : "x86";
        out_.infos.push_back(scripts_.wideRegisters
                                 ? "info: the scripts' code is assembled for x64, since a script names a 64-bit register"
                                 : "info: the scripts' code is assembled for x86, since no script names a 64-bit "
                                   "register; for a 64-bit game write \"x64\" into \"architecture\"");
    }
    out_.description["entries"] = std::move(entries);
    finishNotes();
}

void Importer::symbols() {
    std::map<std::string, std::string> texts;
    for (const auto& [name, text] : table_.symbols) {
        if (isBareNumber(text)) {
            missing_[name] = "which the table saved as the bare number " + oneLine(text, 20) +
                             ", an address of a past session";
        } else {
            texts[name] = text;
        }
    }
    scripts_ = translateTableScripts(table_, texts);
    symbols_ = std::move(texts);
    for (const auto& [name, why] : scripts_.missing) {
        missing_[name] = why;
    }
    for (const auto& [name, text] : scripts_.places) {
        symbols_[name] = text;
        missing_.erase(name);
    }
    for (const auto& [name, spelling] : scripts_.slots) {
        missing_.erase(name);
        symbols_.erase(name);
    }
    for (const auto& [name, why] : missing_) {
        symbols_.erase(name);
    }
}

void Importer::addresses() {
    for (size_t i = 0; i < table_.entries.size(); ++i) {
        const TableEntry& entry = table_.entries[i];
        const std::string text = entry.address.value_or("");
        const auto folded = foldTableArithmetic(text);
        const auto* number = std::get_if<std::string>(&folded);
        if (!text.empty() && text[0] != '+' && text[0] != '-' && number != nullptr && *number == "0") {
            addressWhy_[i] = "its address is 0, a placeholder, not a place in the game";
            continue;
        }
        const std::vector<AddressTerm>* parent = nullptr;
        std::string parentMissing;
        if (entry.parent) {
            if (addresses_[*entry.parent]) {
                parent = &addresses_[*entry.parent]->terms;
            } else if (const std::string& why = addressWhy_[*entry.parent]; !why.empty() && why != "it has no address") {
                parentMissing = entryLabel(table_.entries[*entry.parent]) + ", whose address a trainer cannot carry: " + why;
            }
        }
        auto address = tableAddress({text, entry.offsets, parent, &symbols_, &scripts_.slots, &missing_, parentMissing});
        if (auto* expression = std::get_if<AddressExpression>(&address)) {
            addresses_[i] = std::move(*expression);
        } else {
            addressWhy_[i] = std::get<std::string>(address);
        }
    }
}

std::string Importer::targetProgram() {
    if (auto attached = attachedProgram(table_.luaScript)) {
        return *attached;
    }
    std::vector<std::string> modules = scripts_.modules;
    for (const auto& address : addresses_) {
        if (address) {
            for (std::string& module : modulesOf(*address)) {
                modules.push_back(std::move(module));
            }
        }
    }
    const auto most = mostNamedProgram(modules);
    if (!most) {
        global("info: no target program: the table names none, or more than one equally often; write the game's "
               "file name into \"targetProgram\"");
        return {};
    }
    out_.infos.push_back("info: target program \"" + most->name + "\" guessed: the table's addresses and scans name it " +
                         (most->times == 1 ? std::string("once") : std::to_string(most->times) + " times") +
                         ", more than any other program");
    return most->name;
}

std::optional<std::string> Importer::placeText(AddressExpression address) const {
    if (!replaceProcess(address.terms, program_)) {
        return std::nullopt;
    }
    uint32_t fixed = 0;
    if (isPlainAddress(address, fixed)) {
        char text[11];
        std::snprintf(text, sizeof text, "0x%08X", fixed);
        return text;
    }
    return formatAddressExpression(address);
}

void Importer::finishNotes() {
    std::ranges::stable_sort(notes_, {}, &std::pair<size_t, std::string>::first);
    for (auto& [entry, text] : notes_) {
        out_.notes.push_back(std::move(text));
    }
    if (leftOut_ == 0) {
        return;
    }
    out_.summary.push_back("summary: " + std::to_string(out_.entries) + (out_.entries == 1 ? " row" : " rows") +
                           " written, " + std::to_string(leftOut_) +
                           (leftOut_ == 1 ? " entry" : " entries") + " left out");
    std::vector<std::pair<std::string, size_t>> byCount(reasons_.begin(), reasons_.end());
    std::ranges::stable_sort(byCount, std::greater<>(), &std::pair<std::string, size_t>::second);
    for (const auto& [reason, count] : byCount) {
        out_.summary.push_back("summary: " + std::to_string(count) + " left out: " + reason);
    }
}

} // namespace table_import

TableImport importCheatTable(const CheatTable& table, std::string_view title) {
    TableImport imported;
    table_import::Importer(table, imported).run(title);
    return imported;
}

std::string descriptionFileText(const TableImport& imported, std::string_view tableName) {
    return "// Imported by trainer-pack from the cheat table " + oneLine(tableName, 200) +
           ": check the entries, fill in the info texts, then build.\n" +
           imported.description.dump(2, ' ', false, table_import::Json::error_handler_t::replace) + "\n";
}
