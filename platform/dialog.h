// Message boxes: OK or OK and Cancel under a title, modal, answering the button.
#pragma once

#include <deque>
#include <string>
#include <vector>

enum class DialogButtons { Ok, OkCancel };
enum class DialogAnswer { Ok, Cancel };

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Title and text are UTF-8. Blocks until the user answers.
    virtual DialogAnswer ShowMessage(const std::string& title, const std::string& text,
                                     DialogButtons buttons) = 0;
};

// The system's message box. When none can be shown, the text goes to stderr
// and the answer is Ok for an OK box and Cancel otherwise.
class SdlMessageBoxes final : public MessageBoxes {
public:
    DialogAnswer ShowMessage(const std::string& title, const std::string& text,
                             DialogButtons buttons) override;
};

// Records every box and answers from answers in order, then Ok.
class RecordingMessageBoxes final : public MessageBoxes {
public:
    struct Shown {
        std::string title;
        std::string text;
        DialogButtons buttons;
        bool operator==(const Shown&) const = default;
    };
    std::vector<Shown> shown;
    std::deque<DialogAnswer> answers;

    DialogAnswer ShowMessage(const std::string& title, const std::string& text,
                             DialogButtons buttons) override;
};
