#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Where a trainer keeps the player's bindings, named after its target program
// and title (UTF-8, as the trainer's info strings decode).

// FNV-1a, 64 bits, of the program and the title exactly as they are (case
// kept, nothing made fit for a file name), each as its length in bytes (4
// bytes, little-endian) and then its bytes. Fixed for good: it names files
// that later versions must find again.
[[nodiscard]] uint64_t keptBindingsNameHash(std::string_view targetProgram, std::string_view trainerTitle);

// "<program> - <title> [<hash>].json": both texts fit for a file name
// (FileNamePart.h) and cut to 40 characters, so that the name stays far below
// the systems' limits, and the hash as 16 lower-case hexadecimal digits, so
// that two trainers whose texts read the same once cut or made fit (or
// differ in case only, to a system that ignores it) still have files of their own.
[[nodiscard]] std::string keptBindingsFileName(std::string_view targetProgram, std::string_view trainerTitle);

// The name of earlier versions, without the hash: "<program> - <title>.json".
// Trainers whose texts agreed once cut or made fit shared it.
[[nodiscard]] std::string legacyKeptBindingsFileName(std::string_view targetProgram, std::string_view trainerTitle);
