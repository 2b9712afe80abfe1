/*
 * Shows a message box as a modal form and waits for its answer. ShowMessage puts a BoxForm on the
 * stack and shows it. It then pumps the event loop until a button's click handler or the form's
 * key handler sets the answer. Last, it unloads the box and gives activation back to the form that
 * had it. Build sizes the box from its text and centres it in the window.
 */
#include "platform/ui/message_boxes.h"

#include <algorithm>
#include <optional>

#include "platform/text.h"

namespace {
constexpr int BoxWidth = 320;
constexpr int ButtonWidth = 70;
constexpr int ButtonHeight = 24;

class BoxForm final : public Form {
public:
    BoxForm(Ui& ui, const std::string& title, const std::string& text, DialogButtons buttons)
        : Form(ui, "MessageBox", UiBand::Modal), title_(Utf8ToGbk(title)), text_(Utf8ToGbk(text)),
          buttons_(buttons) {}

    std::optional<DialogAnswer> answer;

protected:
    void Build() override {
        // Line estimate: one line, plus one per newline, plus one per 48 bytes. For 100 bytes with
        // no newline that is 1 + 0 + 2 = 3 lines, so the height is 60 + 42 + 24 = 126.
        int lines = 1 + static_cast<int>(std::count(text_.begin(), text_.end(), '\n')) +
                    static_cast<int>(text_.size()) / 48;
        int height = 60 + 14 * lines + ButtonHeight;
        SetBackColour({236, 233, 216, 255});
        auto& caption = Add<UiLabel>(nullptr, "Caption");
        caption.Move(0, 0, BoxWidth, 20);
        caption.backColour = {10, 36, 106, 255};
        caption.foreColour = UiWhite;
        caption.SetCaption(" " + title_);
        auto& body = Add<UiLabel>(nullptr, "Text");
        body.Move(12, 28, BoxWidth - 24, 14 * lines);
        body.SetCaption(text_);
        int count = buttons_ == DialogButtons::Ok ? 1 : 2;
        // Buttons are centred with a 10-pixel gap. One button starts at (320 - 70) / 2 = 125. Two
        // start at (320 - 140 - 10) / 2 = 85, and Cancel sits at 165.
        int left = (BoxWidth - count * ButtonWidth - (count - 1) * 10) / 2;
        AddButton("OkButton", Gbk(u8"确定"), left, height - ButtonHeight - 10, DialogAnswer::Ok);
        if (count == 2) {
            AddButton("CancelButton", Gbk(u8"取消"), left + ButtonWidth + 10,
                      height - ButtonHeight - 10, DialogAnswer::Cancel);
        }
        Ui& ui = GetUi();
        // The centring is done in whole pixels and then converted, since Move takes twips. A
        // window 800 wide gives (800 - 320) / 2 = 240 pixels, which is 3600 twips.
        Move(TwipsFromPixels((ui.WindowWidth() - BoxWidth) / 2),
             TwipsFromPixels((ui.WindowHeight() - height) / 2), TwipsFromPixels(BoxWidth),
             TwipsFromPixels(height));
        // Ui::KeyDown calls this form handler only when the box has no focused control. The modal
        // band makes Ui send keys here ahead of the active form. 13 and 27 are the codes the key
        // table gives Return and Escape.
        onKeyDown = [this](int key, int) {
            if (key == 13) {
                answer = DialogAnswer::Ok;
            } else if (key == 27) {
                answer = buttons_ == DialogButtons::Ok ? DialogAnswer::Ok : DialogAnswer::Cancel;
            }
        };
    }

private:
    void AddButton(const char* name, std::string caption, int left, int top, DialogAnswer a) {
        auto& b = Add<UiLabel>(nullptr, name);
        b.Move(left, top, ButtonWidth, ButtonHeight);
        b.backColour = {212, 208, 200, 255};
        b.align = UiTextAlign::Centre;
        b.SetCaption(std::move(caption));
        b.onClick = [this, a] { answer = a; };
    }

    std::string title_;
    std::string text_;
    DialogButtons buttons_;
};
} // namespace

DialogAnswer UiMessageBoxes::ShowMessage(const std::string& title, const std::string& text,
                                         DialogButtons buttons) {
    BoxForm box(ui_, title, text, buttons);
    Form* outer = current_;
    Form* wasActive = ui_.ActiveForm();
    current_ = &box;
    box.Show();
    ui_.UpdateTextInput();
    EventLoop& loop = ui_.Loop();
    while (!box.answer && !loop.QuitRequested()) {
        if (!loop.PumpEvents(WaitForever)) {
            break; // nothing could ever answer
        }
    }
    // Restored before the stack-held box is destroyed, so Current never points at a destroyed
    // form, and a nested box leaves the outer one current.
    current_ = outer;
    box.Unload();
    ui_.Activate(wasActive);
    if (box.answer) {
        return *box.answer;
    }
    return buttons == DialogButtons::Ok ? DialogAnswer::Ok : DialogAnswer::Cancel;
}
