/*
 * Builds the file names for a trainer's kept bindings. Both name functions go through nameOf,
 * which shortens the two texts, so different trainers can end up with the same readable part. The
 * current name therefore also carries a hash taken from the full, unshortened texts, which the
 * legacy name lacks.
 */
#include "model/KeptBindingsFileName.h"

#include "model/FileNamePart.h"

namespace {

// Each part of a file name, in characters: with the rest, at most 107
// characters (187 UTF-16 units), below the 255 of a name with room for the folder.
constexpr size_t kMaxNamePartChars = 40;

constexpr uint64_t kFnvOffsetBasis = 0xCBF29CE484222325u;
constexpr uint64_t kFnvPrime = 0x100000001B3u;

void hashBytes(uint64_t& hash, std::string_view bytes) {
    for (const char c : bytes) {
        // Without the unsigned cast, a byte from 0x80 up would sign-extend where char is signed
        // and change the upper bits of the hash.
        hash = (hash ^ static_cast<unsigned char>(c)) * kFnvPrime;
    }
}

// The length goes in first so that the border between the texts counts: "ab" then "c" hashes
// differently from "a" then "bc".
void hashText(uint64_t& hash, std::string_view text) {
    const auto length = static_cast<uint32_t>(text.size());
    const char prefix[4] = {static_cast<char>(length), static_cast<char>(length >> 8), static_cast<char>(length >> 16),
                            static_cast<char>(length >> 24)};
    hashBytes(hash, std::string_view(prefix, 4));
    hashBytes(hash, text);
}

std::string nameOf(std::string_view targetProgram, std::string_view trainerTitle, std::string_view end) {
    std::string name = fileNamePart(targetProgram, kMaxNamePartChars);
    name += " - ";
    name += fileNamePart(trainerTitle, kMaxNamePartChars);
    name += end;
    return name;
}

} // namespace

uint64_t keptBindingsNameHash(std::string_view targetProgram, std::string_view trainerTitle) {
    uint64_t hash = kFnvOffsetBasis;
    hashText(hash, targetProgram);
    hashText(hash, trainerTitle);
    return hash;
}

std::string keptBindingsFileName(std::string_view targetProgram, std::string_view trainerTitle) {
    uint64_t hash = keptBindingsNameHash(targetProgram, trainerTitle);
    char end[] = " [0123456789abcdef].json";
    // The 16 digits stand at indexes 2 to 17, after the space and bracket; the lowest four bits go
    // last.
    for (size_t i = 17; i >= 2; --i, hash >>= 4) {
        end[i] = "0123456789abcdef"[hash & 0xF];
    }
    return nameOf(targetProgram, trainerTitle, end);
}

std::string legacyKeptBindingsFileName(std::string_view targetProgram, std::string_view trainerTitle) {
    return nameOf(targetProgram, trainerTitle, ".json");
}
