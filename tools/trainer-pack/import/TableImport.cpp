#include "trainer-pack/import/TableImport.h"

#include "trainer-pack/description/InfoFields.h"
#include "trainer-pack/description/TrainerDescription.h"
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
    title_ = title;
    symbols();
    addresses();
    const std::string program = targetProgram();
    program_ = program;
    for (size_t i = 0; i < table_.entries.size(); ++i) {
        entry(i);
    }
    Json info = Json::object();
    for (const std::string_view field : kInfoFieldNames) {
        info[std::string(field)] = "";
    }
    info["trainerTitle"] = std::string(title);
    info["targetProgram"] = program;
    out_.description["info"] = std::move(info);
    if (injections_) {
        out_.description["architecture"] = scripts_.bits == 64 ? "x64" : "x86";
        const auto scripts = [](size_t n) { return n == 1 ? std::string("a script") : std::to_string(n) + " scripts"; };
        switch (scripts_.source) {
        case ArchitectureSource::Given:
            break;
        case ArchitectureSource::WideRegister:
            out_.infos.push_back(scripts_.narrowScripts == 0
                                     ? "info: the scripts' code is assembled for x64, since a script names a 64-bit register"
                                     : "info: the scripts' code is assembled for x64, since " +
                                           scripts(scripts_.wideScripts) + " name a 64-bit register and only " +
                                           std::to_string(scripts_.narrowScripts) + " push or pop 32-bit ones");
            break;
        case ArchitectureSource::NarrowCode:
            out_.infos.push_back("info: the scripts' code is assembled for x86, since " + scripts(scripts_.narrowScripts) +
                                 " push or pop 32-bit registers and only " + std::to_string(scripts_.wideScripts) +
                                 " name a 64-bit one; for a 64-bit game import again with --architecture x64 (or "
                                 "write \"x64\" into \"architecture\")");
            break;
        case ArchitectureSource::HighAddress:
            out_.infos.push_back("info: the scripts' code is assembled for x64, since the table names an address above 4 GiB");
            break;
        case ArchitectureSource::Guessed:
            out_.infos.push_back("info: the scripts' code is assembled for x86, a guess: no script names a 64-bit register "
                                 "and nothing else in the table tells; for a 64-bit game import again with "
                                 "--architecture x64 (or write \"x64\" into \"architecture\")");
            break;
        }
    }
    // What is written builds: each row build refuses goes, with the rows of its
    // entry, and so then does what named it, until build takes the rest.
    std::vector<bool> refused(rows_.size(), false);
    std::vector<size_t> kept;
    for (bool again = true; again;) {
        kept = keptRows(refused);
        Json entries = Json::array();
        for (const size_t r : kept) {
            entries.push_back(rows_[r].json);
        }
        out_.description["entries"] = std::move(entries);
        again = false;
        for (const auto& [index, problem] : buildProblems()) {
            const size_t entry = rows_[kept[index]].entry;
            if (refused[kept[index]]) {
                continue;
            }
            for (size_t r = 0; r < rows_.size(); ++r) {
                refused[r] = refused[r] || rows_[r].entry == entry;
            }
            leaveOut(entry, "a row that build refuses", "build refuses its row: " + problem);
            again = true;
        }
    }
    leaveOutEmptyHeadings(refused);
    out_.entries = kept.size();
    finishNotes();
}

std::vector<std::pair<size_t, std::string>> Importer::buildProblems() {
    const auto codePage = codePageFor(kBuildCodePage);
    // As the file is written: a table's text that is no UTF-8 gets the replacement character.
    const DescriptionResult built = parseDescription(
        out_.description.dump(-1, ' ', false, Json::error_handler_t::replace), kBuildCodePage, *codePage);
    std::vector<std::pair<size_t, std::string>> problems;
    for (const std::string& error : built.errors) {
        const size_t field = error.find(": field \"");
        if (!error.starts_with("entries[") || field == std::string::npos) {
            global("info: build refuses the description: " + error);
            continue;
        }
        const size_t index = std::stoul(error.substr(8));
        if (index < out_.description["entries"].size()) {
            problems.emplace_back(index, error.substr(field + 2));
        }
    }
    return problems;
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
    scripts_ = translateTableScripts(table_, texts, bits_);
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
    std::string program = guessedProgram();
    const auto codePage = codePageFor(kBuildCodePage);
    if (!program.empty() && codePage->ansiToUtf8(codePage->utf8ToAnsi(program)) != program) {
        global("info: no target program: the archive cannot hold the name \"" + program + "\" in code page " +
               std::to_string(kBuildCodePage) + "; write the game's file name into \"targetProgram\"");
        return {};
    }
    return program;
}

std::string Importer::guessedProgram() {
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
    const auto times = [](const NamedProgram& p) {
        return p.times == 1 ? std::string("once") : std::to_string(p.times) + " times";
    };
    if (const auto most = mostNamedProgram(modules)) {
        out_.infos.push_back("info: target program \"" + most->name + "\" guessed: the table's addresses and scans name it " +
                             times(*most) + ", more than any other program");
        return most->name;
    }
    const bool tie = std::ranges::any_of(modules, [](const std::string& m) { return lowered(m).ends_with(".exe"); });
    // Only a table that names no program in its places says which it is elsewhere.
    for (const TableEntry& entry : tie ? std::vector<TableEntry>{} : table_.entries) {
        if (auto attached = isScriptEntry(entry) ? attachedProgram(entry.script.value_or("")) : std::nullopt) {
            out_.infos.push_back("info: target program \"" + *attached + "\" guessed: " + entryLabel(entry) +
                                 " attaches to it");
            return *attached;
        }
    }
    if (const auto most = tie ? std::nullopt : mostNamedProgram(mentionedPrograms(table_))) {
        out_.infos.push_back("info: target program \"" + most->name + "\" guessed: the table's texts name it " +
                             times(*most) + ", more than any other program");
        return most->name;
    }
    const auto codePage = codePageFor(kBuildCodePage);
    const std::string fromName = std::string(title_) + ".exe";
    // A file name the archive cannot hold is no guess worth saying (one in another script, say).
    if (!tie && !title_.empty() && codePage->ansiToUtf8(codePage->utf8ToAnsi(fromName)) == fromName) {
        out_.infos.push_back("info: target program \"" + fromName +
                             "\" guessed from the table's file name, as nothing in it names one: check it");
        return fromName;
    }
    global("info: no target program: the table names none, or more than one equally often; write the game's "
           "file name into \"targetProgram\"");
    return {};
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
    size_t values = 0, valuesCarried = 0, scripts = 0, scriptsCarried = 0;
    for (size_t i = 0; i < table_.entries.size(); ++i) {
        if (table_.entries[i].groupHeader && !isScriptEntry(table_.entries[i])) {
            continue;
        }
        const bool carried = !leftOutEntries_.contains(i);
        (isScriptEntry(table_.entries[i]) ? scripts : values) += 1;
        (isScriptEntry(table_.entries[i]) ? scriptsCarried : valuesCarried) += carried ? 1 : 0;
    }
    out_.summary.push_back("summary: " + std::to_string(valuesCarried) + " of " + std::to_string(values) +
                           " value entries carried, " + std::to_string(scriptsCarried) + " of " +
                           std::to_string(scripts) + " scripts carried");
    std::vector<std::pair<std::string, size_t>> byCount(reasons_.begin(), reasons_.end());
    std::ranges::stable_sort(byCount, std::greater<>(), &std::pair<std::string, size_t>::second);
    for (const auto& [reason, count] : byCount) {
        out_.summary.push_back("summary: " + std::to_string(count) + " left out: " + reason);
    }
}

} // namespace table_import

TableImport importCheatTable(const CheatTable& table, std::string_view title, std::optional<uint8_t> bits) {
    TableImport imported;
    table_import::Importer(table, imported, bits).run(title);
    return imported;
}

std::string descriptionFileText(const TableImport& imported, std::string_view tableName) {
    return "// Imported by trainer-pack from the cheat table " + oneLine(tableName, 200) +
           ": check the entries, fill in the info texts, then build.\n" +
           imported.description.dump(2, ' ', false, table_import::Json::error_handler_t::replace) + "\n";
}
