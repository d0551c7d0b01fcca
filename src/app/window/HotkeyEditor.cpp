#include "app/window/HotkeyEditor.h"

#include "app/KeptBindings.h"
#include "input/KeyNames.h"
#include "model/Trainer.h"

HotkeyEditor::HotkeyEditor(Trainer& trainer, KeptBindings* kept, KeyboardApi& keyboard, MessageBoxes& boxes,
                           GamePads& pads, TickClock& clock, std::string caption)
    : trainer_(trainer), kept_(kept), poller_(keyboard, boxes, std::move(caption), binding_, *this),
      run_(poller_, pads, *this, clock) {}

HotkeyEditor::~HotkeyEditor() {
    run_.stop();
}

std::string HotkeyEditor::open(int row) {
    run_.stop();
    {
        std::lock_guard lock(trainer_.mutex);
        binding_ = row >= 0 && static_cast<size_t>(row) < trainer_.rowHotkeys.size()
                       ? trainer_.rowHotkeys[static_cast<size_t>(row)]
                       : HotkeyBinding{};
    }
    std::string text = bindingText(binding_);
    setKeysText(text);
    return text;
}

bool HotkeyEditor::start() {
    // No window of ours is a keyboard device's owner on Linux: the keys come from the whole display.
    return run_.start(NativeWindow{});
}

std::string HotkeyEditor::keysText() const {
    std::lock_guard lock(keysMutex_);
    return keysText_;
}

void HotkeyEditor::close(int row, bool ok) {
    run_.stop(); // the binding is the window's again only once no run writes it
    bool stored = false;
    {
        std::lock_guard lock(trainer_.mutex);
        if (ok && row >= 0 && static_cast<size_t>(row) < trainer_.rowHotkeys.size()) {
            trainer_.rowHotkeys[static_cast<size_t>(row)] = binding_;
            stored = true;
        }
    }
    if (stored && kept_ != nullptr) {
        // A file that cannot be written only means it is not kept, which the status line says.
        (void)kept_->remember(trainer_, row);
    }
    trainer_.refreshRow(row);
}

void HotkeyEditor::setKeysText(std::string_view text) {
    std::lock_guard lock(keysMutex_);
    keysText_ = text;
}
