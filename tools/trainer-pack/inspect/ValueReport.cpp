#include "trainer-pack/inspect/ValueReport.h"

#include "trainer-pack/description/EntryNames.h"
#include "trainer-pack/inspect/ExpressionJson.h"

void printValueKinds(const InspectedEntry& e, std::ostream& out) {
    if (e.bits) {
        const unsigned last = e.bits->start + e.bits->length - 1u;
        out << "  bit field: bit" << (e.bits->length == 1 ? " " : "s ") << unsigned{e.bits->start}
            << (e.bits->length == 1 ? std::string() : " to " + std::to_string(last)) << " of the "
            << nameOfCode(valueTypeNames(), e.valueType) << "; its value is the field's number, 0 to "
            << e.bits->largest() << " (only the bits of the field are written)\n";
    }
    if (e.amount) {
        out << "  Add: adds " << *e.amount
            << " to the value the game holds, stopping at the ends of its type (the archive holds an Inert entry)\n";
    }
    if (e.pointer) {
        out << "  Pointer: as wide as the game's pointers, 4 or 8 bytes (the archive holds a Qword)";
        uint64_t address = 0;
        for (size_t i = e.bytes.size(); i-- > 0;) {
            address = address << 8 | e.bytes[i];
        }
        out << " = " << hexText(address);
        out << "\n";
    }
}

void addValueKindsJson(const InspectedEntry& e, nlohmann::ordered_json& out) {
    out["bits"] = e.bits ? nlohmann::ordered_json{{"start", e.bits->start}, {"length", e.bits->length}}
                         : nlohmann::ordered_json(nullptr);
    out["amount"] = e.amount ? nlohmann::ordered_json(*e.amount) : nlohmann::ordered_json(nullptr);
    out["pointer"] = e.pointer;
}
