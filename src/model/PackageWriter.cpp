/*
 * Collects an executable and its payloads in one growing buffer and notes where each payload
 * starts. add checks the limits before it changes anything, and finish puts the trailer behind a
 * copy of the buffer. The records keep the order of the add calls, which sets the index of each
 * entry.
 */
#include "model/PackageWriter.h"

#include <limits>

namespace {

void appendI32(std::vector<std::byte>& out, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::byte>((v >> shift) & 0xFFu));
    }
}

// Offsets and sizes are stored as signed 32-bit values, and the reader rejects negative ones, so
// this is the largest usable value.
constexpr size_t kMaxField = static_cast<size_t>(std::numeric_limits<int32_t>::max());

} // namespace

PackageWriter::PackageWriter(std::span<const std::byte> executable) : bytes_(executable.begin(), executable.end()) {}

PackageWriter::AddResult PackageWriter::add(std::string_view name, std::span<const std::byte> payload) {
    if (records_.size() >= static_cast<size_t>(kMaxPackageEntries)) {
        return AddResult::TooManyEntries;
    }
    if (name.size() > static_cast<size_t>(kMaxPackageNameBytes)) {
        return AddResult::NameTooLong;
    }
    if (name.find('\0') != std::string_view::npos) {
        return AddResult::NameHasZero;
    }
    if (bytes_.size() > kMaxField || payload.size() > kMaxField) {
        return AddResult::TooLarge;
    }
    // The record comes before the payload because the buffer's current size is the payload's
    // offset: after a 100-byte executable, payloads of 10 and 5 bytes get offsets 100 and 110.
    records_.push_back({std::string(name), static_cast<int32_t>(payload.size()), static_cast<int32_t>(bytes_.size())});
    bytes_.insert(bytes_.end(), payload.begin(), payload.end());
    return AddResult::Added;
}

// Works on a copy, so entries can still be added and finish called again.
std::vector<std::byte> PackageWriter::finish() const {
    std::vector<std::byte> out = bytes_;
    appendTrailer(out, records_);
    return out;
}

void PackageWriter::appendTrailer(std::vector<std::byte>& out, std::span<const PackageEntry> records) {
    appendTrailer(out, records, static_cast<int32_t>(records.size()));
}

void PackageWriter::appendTrailer(std::vector<std::byte>& out, std::span<const PackageEntry> records, int32_t count) {
    for (const PackageEntry& r : records) {
        appendI32(out, r.offset);
        appendI32(out, r.size);
        const auto name = std::as_bytes(std::span(r.name.data(), r.name.size()));
        out.insert(out.end(), name.begin(), name.end());
        appendI32(out, static_cast<int32_t>(r.name.size()));
    }
    appendI32(out, count);
    const auto marker = std::as_bytes(std::span(kPackageMarker.data(), kPackageMarker.size()));
    out.insert(out.end(), marker.begin(), marker.end());
}
