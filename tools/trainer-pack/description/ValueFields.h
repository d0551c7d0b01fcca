#pragma once

#include "trainer-pack/description/DescriptionFields.h"
#include "model/BitField.h"
#include "model/ConfirmedAdress.h"

#include <optional>
#include <string>

// What an entry's value is beyond the archive's types, for the trainer
// extension: a bit field ("bitStart", "bitLength"), an add ("kind": "Add"
// with its "amount") and the pointer type ("valueType": "Pointer").

namespace description_entry {

struct ValueExtras {
    std::optional<BitField> bits;
    bool add = false;
    std::optional<std::string> amount; // an add's, as written
    bool pointer = false;

    [[nodiscard]] bool any() const { return bits || add || pointer; }
};

// Reads "bitStart", "bitLength" and "amount" of `entry`, whose record has its
// kind, group role, indirection and type already, and checks what goes with
// what: a field lies in an integer type and goes with SetValue, Toggle, Freeze
// and Add; an amount goes with an Add alone and fits its type; none of them
// goes with `indirect`, and an add is not switched on.
void readValueFields(FieldReader& reader, const DescriptionJson& entry, const std::string& where,
                     const ConfirmedAdress& record, bool freeze, ValueExtras& extras);

// Why `text` is no Pointer value (hexadecimal digits, with or without 0x or H, at most 16), or none.
[[nodiscard]] std::optional<std::string> pointerTextProblem(std::string_view text);

// Why the record's value, read as its integer type, does not fit the field, or none.
[[nodiscard]] std::optional<std::string> fieldValueProblem(const ConfirmedAdress& record, const BitField& bits);

} // namespace description_entry
