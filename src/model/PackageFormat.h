#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The package appended to the trainer's executable: the payloads, then one
// directory record per entry (offset, size, name, name length; all integers
// 32-bit little-endian), then the entry count, then the marker. The name
// length stands after the name so that a reader walking back from the end
// meets every length before its field.

inline constexpr std::string_view kPackageMarker = "!ZELQ_SFX!";
inline constexpr int32_t kMaxPackageEntries = 256;
inline constexpr int32_t kMaxPackageNameBytes = 1000;
// Marker plus entry count.
inline constexpr uint64_t kPackageTailBytes = 14;
// Offset, size and name length around each record's name.
inline constexpr uint64_t kPackageRecordFixedBytes = 12;

struct PackageEntry {
    std::string name;
    int32_t size = 0;
    int32_t offset = 0;
};

// Status codes of the reader; every code but PackageOk is a failure.
enum PackageStatus : int32_t {
    PackageNoExe = 1000,        // the file cannot be opened
    PackageNoMarker = 1001,     // the last 10 bytes are not the marker
    PackageOk = 1002,
    PackageEmpty = 1004,        // the trailer holds no entries
    PackageNoDest = 1005,       // the destination file cannot be created
    PackageReopenFailed = 1006, // the executable cannot be opened again for the copy
    PackageDamaged = 1007,      // a trailer field out of range, or a payload shorter than its size
    PackageNoEntry = 1008,      // the index names no entry of the directory
    PackageWriteFailed = 1009,  // the destination refused bytes
};
