// Any bytes as a cheat table: the importer reports the table damaged, or
// writes a description that build reads; the only faults build may find in it
// are texts that the code page cannot hold where the trainer needs its bytes
// (the program's name, a text value). Names and info texts of any script
// build: the extension carries them.
#include "trainer-pack/table/CheatTable.h"
#include "trainer-pack/import/TableImport.h"
#include "trainer-pack/description/TrainerDescription.h"
#include "model/CodePage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto codePage = codePageFor(1252);
    const auto read = readCheatTable(std::string_view(reinterpret_cast<const char*>(data), size));
    if (const auto* problem = std::get_if<std::string>(&read)) {
        if (problem->empty()) {
            __builtin_trap(); // a damaged table always says what is wrong
        }
        return 0;
    }
    const CheatTable& table = std::get<CheatTable>(read);
    const TableImport imported = importCheatTable(table, "fuzz");
    const std::string text = descriptionFileText(imported, "fuzz.CT");
    const auto result = parseDescription(text, 1252, *codePage);
    for (const std::string& error : result.errors) {
        if (error.find("cannot hold") == std::string::npos) {
            __builtin_trap();
        }
    }
    if (result.description && result.description->entries.size() != imported.entries) {
        __builtin_trap();
    }
    return 0;
}
