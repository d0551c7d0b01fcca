#pragma once

#include <string_view>

class ConfirmedAdress;
class Trainer;
struct ExtendedEntry;

// The value `entry` holds plus `amount` (a decimal text that the extension
// checked: whole for integers), stopping at the ends instead of wrapping, as
// a player expects of money or ammunition: an integer counts from 0 to the
// largest number of its type (of its bit field; of the game's pointers, whose
// size `pointerBytes` gives, for a pointer), a real stops at the largest
// finite number of its type. A NaN stays one.
void addToValue(ConfirmedAdress& entry, std::string_view amount, unsigned pointerBytes);

// The action of an add's row: reads the value the game holds into `entry`,
// adds the amount and writes the sum back. When the read or the write fails,
// the entry is marked unreachable (a failed read writes nothing). Call under the model's lock.
void addToEntry(Trainer& trainer, const ExtendedEntry& extended, ConfirmedAdress& entry);
