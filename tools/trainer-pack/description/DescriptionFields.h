#pragma once

#include "trainer-pack/description/EntryNames.h"
#include "trainer-pack/description/TrainerDescription.h"
#include "model/AddressExpression.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

class CodePage;

// Where an entry's value lies, as its "address" field says: a fixed address
// the archive holds, or an address expression (the archive then holds 0).
struct EntryPlace {
    uint32_t archiveAddress = 0;
    std::optional<std::string> expressionText; // as written
    std::optional<AddressExpression> expression;
};

using DescriptionJson = nlohmann::ordered_json;

// Reads the typed fields of a description's JSON objects into the archive's
// types. Every problem goes into the result's errors, naming the place
// ("entries[3] \"Health\"") and the field; a getter then gives none.
class FieldReader {
public:
    FieldReader(unsigned codePageNumber, const CodePage& codePage, DescriptionResult& result)
        : codePageNumber_(codePageNumber), codePage_(codePage), result_(result) {}

    void error(const std::string& where, std::string_view field, const std::string& message);
    void warning(const std::string& where, std::string_view field, const std::string& message);
    // Reports every field of `object` that is not in `known`.
    void rejectUnknownFields(const std::string& where, const DescriptionJson& object,
                             std::span<const std::string_view> known);

    // A string, converted to the code page; it must hold no character the code page lacks.
    [[nodiscard]] std::optional<std::string> text(const std::string& where, std::string_view field,
                                                  const DescriptionJson& value);
    // A text the trainer shows (an entry's name, an info text), converted to
    // the code page as far as it goes ('?' for what it lacks); when it lacks
    // any, `utf8` gets the text as written, for the trainer extension (a name
    // with its control characters as spaces: a row shows one line).
    [[nodiscard]] std::optional<std::string> shownText(const std::string& where, std::string_view field,
                                                       const DescriptionJson& value, std::optional<std::string>& utf8,
                                                       bool name);
    [[nodiscard]] std::optional<bool> flag(const std::string& where, std::string_view field,
                                           const DescriptionJson& value);
    // A whole number from 0 to 0xFFFFFFFF.
    [[nodiscard]] std::optional<uint32_t> number(const std::string& where, std::string_view field,
                                                 const DescriptionJson& value);
    // An entry's place: a number (decimal), or a text that is an address
    // expression; one that is a single number of at most 32 bits ("0x00401000",
    // "401000") is a fixed address. Expressions may name the symbols given
    // to knowSymbols.
    [[nodiscard]] std::optional<EntryPlace> place(const std::string& where, std::string_view field,
                                                  const DescriptionJson& value);
    // An author's hotkey: key names joined with '+' ("LCTRL+F1").
    [[nodiscard]] std::optional<HotkeyBinding> hotkey(const std::string& where, std::string_view field,
                                                      const DescriptionJson& value);
    // A code by its name, e.g. "Dword"; `what` names the kind of name in the message.
    [[nodiscard]] std::optional<uint8_t> code(const std::string& where, std::string_view field,
                                              const DescriptionJson& value, std::span<const CodeName> names,
                                              std::string_view what);
    // Why a text value cannot be stored in the OEM code page, or none.
    [[nodiscard]] std::optional<std::string> oemProblem(std::string_view ansi) const;

    [[nodiscard]] const CodePage& codePage() const { return codePage_; }
    // The slots that the description's injections declare.
    void knowSymbols(std::set<std::string, std::less<>> symbols) { symbols_ = std::move(symbols); }
    [[nodiscard]] const std::set<std::string, std::less<>>& symbols() const { return symbols_; }

private:
    [[nodiscard]] std::string unrepresentable(std::string_view utf8) const;

    unsigned codePageNumber_;
    const CodePage& codePage_;
    DescriptionResult& result_;
    std::set<std::string, std::less<>> symbols_;
};

// The 1-based column, in characters, of the 1-based byte column `byteColumn` of UTF-8 `text`.
[[nodiscard]] size_t characterColumn(std::string_view text, size_t byteColumn);
