#pragma once

#include "trainer-pack/inspect/Inspection.h"
#include "trainer-pack/inspect/PlaceReport.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// What inspect found in one file: the package directory, if the file is a
// package, and the archive as the runtime loaded it.
struct InspectedFile {
    std::string path; // UTF-8
    unsigned codePage = 1251;
    std::optional<std::vector<PackageEntryView>> package;
    int32_t extensionEntry = -1; // the package entry the runtime reads the trainer extension from; -1: none
    Inspection archive;
    std::optional<Resolution> resolution; // inspect --resolve
};

// For people: one block per entry.
void printInspection(const InspectedFile& file, std::ostream& out);
// For machines: one JSON object, the same facts.
void printInspectionJson(const InspectedFile& file, std::ostream& out);

// "64 00 00 00"
[[nodiscard]] std::string hexBytes(const std::vector<uint8_t>& bytes);
// The decoded value of an entry as the text output shows it ("100", "4294967295 (-1)", "1.5"); empty when none.
[[nodiscard]] std::string valueText(const InspectedEntry& entry);
