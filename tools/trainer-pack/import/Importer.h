#pragma once

// The importer's state while it turns a table into a description, shared by
// TableImport.cpp (symbols, addresses, the target program, the notes and the
// summary) and ImportRows.cpp (the rows of each entry).

#include "trainer-pack/import/ImportMapping.h"
#include "trainer-pack/import/TableImport.h"
#include "trainer-pack/import/TableScripts.h"
#include "trainer-pack/table/CheatTable.h"
#include "model/AddressExpression.h"
#include "model/CodePage.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace table_import {

using Json = nlohmann::ordered_json;

struct Row {
    Json json;
    size_t entry = 0; // the table's entry it comes from
    bool heading = false;
};

class Importer {
public:
    Importer(const CheatTable& table, TableImport& out)
        : table_(table), out_(out), codePage_(codePageFor(1252)), addresses_(table.entries.size()),
          addressWhy_(table.entries.size()) {}

    void run(std::string_view title);

private:
    // -- symbols and addresses --------------------------------------------

    void symbols();
    void addresses();
    std::string targetProgram();

    // The address as the description writes it, or none when it names $process and there is no program.
    std::optional<std::string> placeText(AddressExpression address) const;

    // -- rows ---------------------------------------------------------------

    void entry(size_t i);
    void value(size_t i, const TypeMapping& type, const std::string& place);

    // A SetValue row per option of the entry's dropdown list, named "entry: option".
    Json optionRows(size_t i, const Json& row, uint8_t typeCode);
    void script(size_t i);

    // The rows that stay: a heading only with a row of an entry nested in it.
    std::vector<Row> keptRows();

    // -- lines ----------------------------------------------------------------

    void note(size_t i, const std::string& what) { notes_.push_back({i, entryLabel(table_.entries[i]) + ": " + what}); }
    void global(std::string what) { notes_.push_back({table_.entries.size(), std::move(what)}); }
    void leaveOut(size_t i, const std::string& reason, const std::string& why) {
        note(i, "left out: " + why);
        ++reasons_[reason];
        ++leftOut_;
    }

    void finishNotes();

    static constexpr std::string_view kProcessLeftOut =
        "its address names $process, the game's own module, and the table names no target program";

    const CheatTable& table_;
    TableImport& out_;
    std::unique_ptr<CodePage> codePage_; // for checking number texts, which are ASCII
    TableScripts scripts_;
    std::map<std::string, std::string> symbols_;
    std::map<std::string, std::string> missing_;
    std::vector<std::optional<AddressExpression>> addresses_;
    std::vector<std::string> addressWhy_;
    std::string program_;
    std::vector<Row> rows_;
    std::vector<std::pair<size_t, std::string>> notes_; // by entry index; the table's own lines last
    std::map<std::string, size_t> reasons_;
    size_t leftOut_ = 0;
    uint32_t nextGroupId_ = 1;
    bool injections_ = false;
};

} // namespace table_import
