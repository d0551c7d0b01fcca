#pragma once

#include "model/PackageFormat.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Builds a package: the executable's bytes, each payload in turn, then the
// trailer that locates them. It refuses what the reader would refuse, so a
// package it builds always reads back entry for entry.
class PackageWriter {
public:
    enum class AddResult : uint8_t {
        Added,
        TooManyEntries, // already kMaxPackageEntries entries
        NameTooLong,    // more than kMaxPackageNameBytes bytes
        NameHasZero,    // the reader would cut the name at the zero byte
        TooLarge,       // an offset or size would not fit the 32-bit fields
    };

    // `executable` may be empty: the package then starts at offset 0.
    explicit PackageWriter(std::span<const std::byte> executable = {});

    // Appends `payload` as the next entry; on any result but Added nothing changes.
    [[nodiscard]] AddResult add(std::string_view name, std::span<const std::byte> payload);
    // The records added so far, in index order.
    [[nodiscard]] const std::vector<PackageEntry>& records() const { return records_; }
    // The whole file: executable, payloads and trailer.
    [[nodiscard]] std::vector<std::byte> finish() const;

    // Appends a trailer holding `records` exactly as given (no checks; tests
    // use it to build damaged trailers).
    static void appendTrailer(std::vector<std::byte>& out, std::span<const PackageEntry> records);
    // As appendTrailer, with `count` written in place of the number of records.
    static void appendTrailer(std::vector<std::byte>& out, std::span<const PackageEntry> records, int32_t count);

private:
    std::vector<std::byte> bytes_;
    std::vector<PackageEntry> records_;
};
