#pragma once

class Trainer;

// Carries out the action of list row `row`: set value, toggle, swap, or a
// group head acting for its members. Runs on the user-interface thread (the
// set-value button) and on the hotkey thread (a row hotkey).
void applyRowAction(Trainer& trainer, int row);

// Gives the first selected row, or row 0 if none, the selected state; decided
// on the list's own thread whichever thread calls it.
void ensureSelection(Trainer& trainer);
