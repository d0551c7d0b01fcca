#pragma once

#include "model/AddressExpression.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The bytes a script tells of places in the game's code: what its [DISABLE]
// section writes back, what an assert( ) checks, the fixed bytes of the
// pattern a scan finds. A place is an expression: its numbers are the offset
// from the rest (hurt+5 is 5 bytes into what `hurt` finds), so bytes told of
// `hurt+5` answer for `hurt+7`. Bytes told first stand: add the surest first.
class KnownBytes {
public:
    void add(const AddressExpression& at, const std::vector<uint8_t>& bytes);
    // The fixed bytes of `pattern` at `at`.
    void add(const AddressExpression& at, const BytePattern& pattern);
    // The fixed bytes of the pattern that `scan` (an aob( ) term alone) finds, where it finds them.
    void addPattern(const AddressExpression& scan);
    // Bytes that only fill what nothing else told, and disagree with nothing.
    void addTentative(const AddressExpression& at, const std::vector<uint8_t>& bytes);

    // The `length` bytes at `at`, when every one is known.
    [[nodiscard]] std::optional<std::vector<uint8_t>> get(const AddressExpression& at, size_t length) const;
    // The known bytes from `at` on, up to the first unknown one, at most `most`.
    [[nodiscard]] std::vector<uint8_t> from(const AddressExpression& at, size_t most) const;
    // Whether two sources told different bytes of the `length` bytes at `at`:
    // a script that writes back other bytes than its scan found there.
    [[nodiscard]] bool disagree(const AddressExpression& at, size_t length) const;

private:
    struct Place {
        std::string base; // the expression without its numbers
        uint64_t offset = 0;
    };
    static Place placeOf(const AddressExpression& at);
    void put(const Place& place, uint64_t offset, uint8_t byte);

    std::map<std::string, std::map<uint64_t, uint8_t>> bytes_;
    std::map<std::string, std::map<uint64_t, bool>> disagreements_; // where a later source told another byte
};
