#pragma once

#include "input/CapturePoller.h"
#include "input/CaptureThread.h"
#include "input/CaptureView.h"
#include "model/EntryTypes.h"

#include <mutex>
#include <string>

class GamePads;
class KeptBindings;
class KeyboardApi;
class MessageBoxes;
class TickClock;
class Trainer;

// The hotkey dialog's work without its drawing: a row's binding copied to be
// edited, capture runs on their own thread over the keyboard and the game
// controllers (CaptureThread, as in the Windows runtime), and the binding
// given back to the row with OK and kept for the next start. The window's
// thread calls every method; the run's thread only tells the key box's text.
class HotkeyEditor final : private CaptureView {
public:
    HotkeyEditor(Trainer& trainer, KeptBindings* kept, KeyboardApi& keyboard, MessageBoxes& boxes, GamePads& pads,
                 TickClock& clock, std::string caption);
    ~HotkeyEditor() override;
    HotkeyEditor(const HotkeyEditor&) = delete;
    HotkeyEditor& operator=(const HotkeyEditor&) = delete;

    // Row `row`'s binding becomes the one edited; the key box's text ("LCTRL F1 ").
    std::string open(int row);
    // "Edit now": a run of CaptureThread::kRunLengthMs; false while one goes on.
    bool start();
    [[nodiscard]] bool running() const { return run_.running(); }
    [[nodiscard]] std::string keysText() const;
    // The dialog's end. A run still going is stopped first; with `ok` the
    // edited binding becomes row `row`'s and is kept; the row is shown again either way.
    void close(int row, bool ok);

private:
    void showButtons(bool) override {} // the window asks running() instead
    void setKeysText(std::string_view text) override;

    Trainer& trainer_;
    KeptBindings* kept_;
    HotkeyBinding binding_;
    mutable std::mutex keysMutex_; // guards keysText_; a leaf lock
    std::string keysText_;
    CapturePoller poller_;
    CaptureThread run_; // last: stopped before the poller and binding it writes go
};
