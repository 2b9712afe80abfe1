// Message boxes as a modal layer of the main window, answered while the loop
// keeps running (timers and sockets go on, as under the Windows box).
#pragma once

#include "platform/dialog.h"
#include "platform/ui/ui.h"

class UiMessageBoxes final : public MessageBoxes {
public:
    explicit UiMessageBoxes(Ui& ui) : ui_(ui) {}
    // Pumps the loop until a button, Enter or Esc answers; the answer of a
    // box that the loop's end leaves open is Ok for an OK box, else Cancel.
    DialogAnswer ShowMessage(const std::string& title, const std::string& text,
                             DialogButtons buttons) override;
    // The box being shown, if any (for tests and the window's caption).
    Form* Current() const { return current_; }

private:
    Ui& ui_;
    Form* current_ = nullptr;
};
