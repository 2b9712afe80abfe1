/*
 * Keeps the toolkit's window-wide state and turns pointer, key and text input into calls on forms
 * and controls. FormsInOrder puts the visible forms in drawing order: the main form, then band,
 * then z-order. FormAt and ControlIn hit-test that order from the top. The result feeds the
 * capture, hover, tooltip and double-click state that MouseMove, MouseDown and MouseUp share. Keys
 * and text go to the focused control of the topmost modal form, or else of the active form.
 * Handlers run through Run and may unload forms, so most paths look the form or control up again
 * afterwards.
 */
#include "platform/ui/ui.h"

#include <algorithm>

#include "platform/text.h"

namespace {
enum { EventMove, EventDown, EventUp };

bool IsTextBox(const UiControl* c) {
    return dynamic_cast<const UiTextBox*>(c) != nullptr;
}

// Whether the control and every container of it are visible and enabled.
bool Reachable(const UiControl* c) {
    for (; c; c = c->Container()) {
        if (!c->Visible() || !c->Enabled()) {
            return false;
        }
    }
    return true;
}

// Walks children from the end of SortedChildren's order and descends into each hit, using that
// child's origin in window pixels. A form at (100, 50) with a child at (10, 10) tests
// grandchildren from (110, 60). Only visibility is checked here; callers test Reachable.
UiControl* ControlIn(const std::vector<UiControl*>& children, int x, int y, int ox, int oy) {
    auto sorted = SortedChildren(children);
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        UiControl* c = *it;
        if (!c->Visible()) {
            continue;
        }
        UiRect r = c->Bounds().Pixels();
        r.x += ox;
        r.y += oy;
        if (!r.Contains(x, y)) {
            continue;
        }
        if (UiControl* inner = ControlIn(c->children, x, y, r.x, r.y)) {
            return inner;
        }
        return c;
    }
    return nullptr;
}
} // namespace

Ui::Ui(EventLoop& loop, int windowWidth, int windowHeight)
    : loop_(loop), width_(windowWidth), height_(windowHeight) {
    // The tooltip timer turns itself off when it fires. It shows the hovered control's text 20
    // pixels below the pointer, but never while a button is held.
    tooltipTimer_ = loop_.AddTimer(TooltipDelayMs, [this] {
        loop_.SetTimerEnabled(tooltipTimer_, false);
        if (hover_ && !hover_->toolTipText.empty() && !capturing_) {
            tooltip_ = {true, hover_->toolTipText, pointerX_, pointerY_ + 20};
            Invalidate();
        }
    });
    // Repaired: without a window manager a minimise does nothing; the window
    // is hidden instead.
    minimiseCheck_ = loop_.AddTimer(MinimiseWaitMs, [this] {
        loop_.SetTimerEnabled(minimiseCheck_, false);
        if (port_ && state_ == UiWindowState::Minimised && !port_->IsMinimised()) {
            HideWindow();
        }
    });
}

Ui::~Ui() {
    loop_.RemoveTimer(tooltipTimer_);
    loop_.RemoveTimer(minimiseCheck_);
}

void Ui::SetMainForm(Form* form) {
    main_ = form;
    if (!active_) {
        active_ = form;
    }
    Invalidate();
}

void Ui::SetWindowPort(UiWindowPort* port) {
    port_ = port;
    UpdateTextInput();
}

void Ui::SetWindowSize(int width, int height) {
    width_ = width;
    height_ = height;
    Invalidate();
}

void Ui::Minimise() {
    if (port_) {
        port_->Minimise();
        loop_.SetTimerEnabled(minimiseCheck_, false);
        loop_.SetTimerEnabled(minimiseCheck_, true);
    }
    WindowStateChanged(UiWindowState::Minimised);
}

void Ui::Restore() {
    if (port_) {
        port_->Restore();
    }
    WindowStateChanged(UiWindowState::Normal);
}

void Ui::HideWindow() {
    if (port_) {
        port_->Hide();
    }
    WindowStateChanged(UiWindowState::Hidden);
}

void Ui::WindowStateChanged(UiWindowState state) {
    if (state == state_) {
        return;
    }
    // Minimised and hidden are both off the screen: between them no resize
    // is due (an iconified X window also reports itself unmapped).
    const bool resized = (state == UiWindowState::Normal) != (state_ == UiWindowState::Normal);
    state_ = state;
    Invalidate();
    if (!resized) {
        return;
    }
    if (onResize) {
        if (main_) {
            Run(*main_, [this] { onResize(); });
        } else {
            onResize();
        }
    }
}

void Ui::SetWindowFocused(bool focused) {
    focused_ = focused;
    UpdateTextInput();
    Invalidate();
}

bool Ui::MainWindowActive() const {
    return focused_ && state_ == UiWindowState::Normal &&
           (active_ == nullptr || active_ == main_) && ModalForm() == nullptr;
}

void Ui::Activate(Form* form) {
    // Tooltip-band forms never become active. A change of active form moves where text input goes,
    // hence UpdateTextInput.
    if (form && form->Band() == UiBand::Tooltip) {
        return;
    }
    if (active_ != form) {
        active_ = form;
        UpdateTextInput();
        Invalidate();
    }
}

Form* Ui::ModalForm() const {
    Form* top = nullptr;
    for (Form* f : FormsInOrder()) {
        if (f->Band() == UiBand::Modal) {
            top = f;
        }
    }
    return top;
}

void Ui::Register(Form* form) {
    forms_.push_back(form);
}

void Ui::Unregister(Form* form) {
    std::erase(forms_, form);
    if (main_ == form) {
        main_ = nullptr;
    }
    if (active_ == form) {
        // main_ is cleared first, so unregistering the active main form leaves no active form.
        active_ = main_;
    }
}

void Ui::Forget(Form* form) {
    // Clears every pointer Ui keeps into the form's controls, and any capture the form holds, so
    // none is used after the form goes.
    auto mine = [form](UiControl* c) { return c && &c->Owner() == form; };
    if (mine(hover_)) {
        hover_ = nullptr;
        tooltip_ = {};
    }
    if (mine(captured_) || capturedForm_ == form) {
        captured_ = nullptr;
        capturedForm_ = nullptr;
        capturing_ = false;
    }
    if (mine(lastClick_)) {
        lastClick_ = nullptr;
        dblClickPending_ = false;
    }
}

std::vector<Form*> Ui::FormsInOrder() const {
    std::vector<Form*> shown;
    for (Form* f : forms_) {
        if (f->Visible() || (f == main_ && f->Loaded())) {
            shown.push_back(f);
        }
    }
    // The main form comes first, so it is drawn under everything and hit last. Lower bands come
    // before higher ones, then forms go by ZOrder. Ties keep registration order, and the main-form
    // test is true only for main before non-main, which keeps the ordering strict.
    std::stable_sort(shown.begin(), shown.end(), [this](Form* a, Form* b) {
        if (a == main_ || b == main_) {
            return a == main_ && b != main_;
        }
        if (a->Band() != b->Band()) {
            return a->Band() < b->Band();
        }
        return a->ZOrder() < b->ZOrder();
    });
    return shown;
}

Form* Ui::FormAt(int x, int y) const {
    auto order = FormsInOrder();
    Form* modal = ModalForm();
    // Once a modal form exists, a hit on any other form, even one drawn above it, gives no form.
    // Reaching the modal form without a hit stops the scan, so forms beneath it are never hit.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Form* f = *it;
        if (f->Band() == UiBand::Tooltip) {
            continue;
        }
        if (f->PixelRect().Contains(x, y)) {
            // Under a modal form nothing else takes the pointer.
            return (modal && f != modal) ? nullptr : f;
        }
        if (f == modal) {
            return nullptr;
        }
    }
    return nullptr;
}

UiControl* Ui::ControlAt(int x, int y, Form** formOut) {
    Form* f = FormAt(x, y);
    if (formOut) {
        *formOut = f;
    }
    if (!f) {
        return nullptr;
    }
    UiRect r = f->PixelRect();
    // A null control with a form set means the pointer is over the form's background, and Deliver
    // then uses the form's handlers.
    return ControlIn(f->Children(), x, y, r.x, r.y);
}

void Ui::Deliver(UiControl* control, Form& form, int x, int y, int button, int shift, int kind) {
    UiRect base = control ? control->FormRect() : UiRect{};
    UiRect fr = form.PixelRect();
    // Coordinates are made relative to the control, or to the form. With the pointer at (130, 80),
    // the form at (100, 50) and the control at (10, 10), the result is (20, 20). A form has no up
    // handler here.
    UiMouse m{button, shift, static_cast<double>(x - fr.x - base.x),
              static_cast<double>(y - fr.y - base.y)};
    const std::function<void(const UiMouse&)>* handler = nullptr;
    if (control) {
        handler = kind == EventMove   ? &control->onMouseMove
                  : kind == EventDown ? &control->onMouseDown
                                      : &control->onMouseUp;
    } else {
        handler = kind == EventMove   ? &form.onMouseMove
                  : kind == EventDown ? &form.onMouseDown
                                      : nullptr;
    }
    if (handler && *handler) {
        auto h = *handler; // the handler may replace itself
        Run(form, [&] { h(m); });
    }
}

void Ui::UpdateHover(UiControl* control, int x, int y) {
    if (control != hover_) {
        hover_ = control;
        loop_.SetTimerEnabled(tooltipTimer_, false);
        if (tooltip_.visible) {
            tooltip_ = {};
            Invalidate();
        }
    }
    if (!hover_) {
        return;
    }
    if (tooltip_.visible) {
        // A handler may change the text under a shown tooltip.
        if (hover_->toolTipText.empty()) {
            tooltip_ = {};
        } else {
            tooltip_.text = hover_->toolTipText;
        }
        Invalidate();
    } else if (!hover_->toolTipText.empty()) {
        // Switched off and then on, so each move over a control with a tip restarts the delay.
        loop_.SetTimerEnabled(tooltipTimer_, false);
        loop_.SetTimerEnabled(tooltipTimer_, true);
    }
    (void)x;
    (void)y;
}

void Ui::UpdatePointer() {
    UiPointer p = UiPointer::Default;
    // While a button is held, the captured control's pointer stays even after the pointer leaves
    // it. The port is told only when the pointer changes.
    UiControl* c = capturing_ ? captured_ : hover_;
    if (c) {
        p = c->pointer;
    }
    if (p != pointer_) {
        pointer_ = p;
        if (port_) {
            port_->SetPointer(p);
        }
    }
}

void Ui::MouseMove(int x, int y, int buttons, int shift) {
    bool moved = x != pointerX_ || y != pointerY_;
    pointerX_ = x;
    pointerY_ = y;
    // Under capture, every move goes to the captured control, or to its form's background when the
    // control is null, wherever the pointer is. Hover is left as it was.
    if (capturing_) {
        if (capturedForm_) {
            Deliver(captured_, *capturedForm_, x, y, buttons, shift, EventMove);
        }
        UpdatePointer();
        return;
    }
    Form* form = nullptr;
    UiControl* c = ControlAt(x, y, &form);
    // An unreachable control hides its whole form from the move, so neither the control's handler
    // nor the form's is called.
    if (c && !Reachable(c)) {
        c = nullptr;
        form = nullptr;
    }
    if (form) {
        Deliver(c, *form, x, y, buttons, shift, EventMove);
        // The handler may have unloaded the form under the pointer.
        c = ControlAt(x, y, &form);
        if (c && !Reachable(c)) {
            c = nullptr;
        }
    }
    if (moved || c != hover_ || tooltip_.visible) {
        UpdateHover(c, x, y);
    }
    UpdatePointer();
}

void Ui::MouseDown(int x, int y, int button, int shift) {
    // A press at a new position first moves there with no buttons, so hover and pointer match the
    // press.
    if (x != pointerX_ || y != pointerY_) {
        MouseMove(x, y, 0, shift);
    }
    loop_.SetTimerEnabled(tooltipTimer_, false);
    if (tooltip_.visible) {
        tooltip_ = {};
        Invalidate();
    }
    if (capturing_) {
        return; // a second button while one is held
    }
    Form* form = nullptr;
    UiControl* c = ControlAt(x, y, &form);
    if (!form) {
        return;
    }
    if (c && !Reachable(c)) {
        return; // a disabled control takes the press and does nothing
    }
    Activate(form);
    if (c && c->TakesFocus()) {
        form->SetFocus(c);
    }
    // SetFocus handlers may have unloaded the form.
    c = ControlAt(x, y, &form);
    if (!form) {
        return;
    }
    captured_ = c;
    capturedForm_ = form;
    capturing_ = true;
    std::uint32_t now = loop_.Now();
    // A double click is a left press on the last clicked control within DoubleClickMs of that
    // click's release. It replaces the down handler and clears lastClick_, so a third press starts
    // over. MouseUp then skips the click.
    dblClickPending_ =
        button == MouseLeft && c && c == lastClick_ && ElapsedMs(lastClickAt_, now) < DoubleClickMs;
    if (dblClickPending_) {
        lastClick_ = nullptr;
        if (c->onDblClick) {
            auto h = c->onDblClick;
            Run(*form, [&] { h(); });
        }
        return;
    }
    Deliver(c, *form, x, y, button, shift, EventDown);
    // The capture is checked again because the down handler may have ended it. The row is taken
    // from y relative to the list's top and selected as a user choice.
    if (auto* list = dynamic_cast<UiListBox*>(capturing_ ? captured_ : nullptr)) {
        UiRect r = list->FormRect();
        UiRect fr = capturedForm_->PixelRect();
        int row = list->RowAt(y - fr.y - r.y);
        if (row >= 0) {
            Run(*capturedForm_, [&] { list->SelectByUser(row); });
        }
    }
}

void Ui::MouseUp(int x, int y, int button, int shift) {
    if (!capturing_) {
        return;
    }
    pointerX_ = x;
    pointerY_ = y;
    UiControl* c = captured_;
    Form* form = capturedForm_;
    // Capture is cleared before the up handler runs, so that handler sees no capture.
    capturing_ = false;
    captured_ = nullptr;
    capturedForm_ = nullptr;
    if (!form) {
        return;
    }
    bool dbl = dblClickPending_;
    dblClickPending_ = false;
    Deliver(c, *form, x, y, button, shift, EventUp);
    if (!form->Loaded()) {
        UpdatePointer();
        return; // the up handler unloaded its form
    }
    if (!c || dbl || button != MouseLeft) {
        UpdatePointer();
        return;
    }
    Form* now = nullptr;
    UiControl* under = ControlAt(x, y, &now);
    // A click needs a left release over the pressed control that is not part of a double click.
    // The control is remembered for double-click timing. List boxes skip onClick because their
    // selection was made on the press.
    if (under == c) {
        lastClick_ = c;
        lastClickAt_ = loop_.Now();
        if (c->onClick && !dynamic_cast<UiListBox*>(c)) {
            auto h = c->onClick;
            Run(*form, [&] { h(); });
        }
    }
    UpdatePointer();
}

void Ui::KeyPress(int code) {
    Form* form = ModalForm() ? ModalForm() : active_;
    if (!form) {
        return;
    }
    UiControl* c = form->Focus();
    if (c && c->onKeyPress) {
        auto h = c->onKeyPress;
        Run(*form, [&] { h(code); });
    }
    // The handler may have moved the focus or unloaded the form.
    if (code != 0 && form->Loaded() && form->Focus() == c && IsTextBox(c)) {
        static_cast<UiTextBox*>(c)->ApplyKeyPress(code);
    }
}

void Ui::KeyDown(int keyCode, int shift) {
    Form* form = ModalForm() ? ModalForm() : active_;
    if (!form) {
        return;
    }
    UiControl* c = form->Focus();
    // A focused control's handler is used instead of the form's. If the focused control has no
    // handler, none runs.
    auto handler = c ? c->onKeyDown : form->onKeyDown;
    if (handler) {
        Run(*form, [&] { handler(keyCode, shift); });
    }
    if (auto* list = dynamic_cast<UiListBox*>(form->Loaded() ? form->Focus() : nullptr)) {
        // Up (38) and Down (40) move the focused list by one, clamped to its rows. From index -1
        // either key gives 0. With 5 rows at index 4, Down gives min(4, 5) = 4, so nothing
        // changes. With 0 rows at -1, Down gives min(-1, 0) = -1.
        int to = list->ListIndex();
        if (keyCode == 38) {
            to = std::max(0, to - 1);
        } else if (keyCode == 40) {
            to = std::min(list->ListCount() - 1, to + 1);
        }
        if (to != list->ListIndex()) {
            Run(*form, [&] { list->SelectByUser(to); });
        }
    }
    int code = 0;
    // Backspace, Return and Escape go on as key presses with their own codes. Ctrl with a letter
    // and without Alt gives 1 to 26; for example, Ctrl+C is 67 - 65 + 1 = 3.
    if (keyCode == 8 || keyCode == 13 || keyCode == 27) {
        code = keyCode;
    } else if ((shift & CtrlKey) && !(shift & AltKey) && keyCode >= 'A' && keyCode <= 'Z') {
        code = keyCode - 'A' + 1;
    }
    if (code != 0) {
        KeyPress(code);
    }
}

void Ui::TextInput(const std::string& utf8) {
    Form* form = ModalForm() ? ModalForm() : active_;
    if (form && IsTextBox(form->Focus())) {
        static_cast<UiTextBox*>(form->Focus())->SetComposition({});
    }
    std::size_t i = 0;
    while (i < utf8.size()) {
        auto lead = static_cast<unsigned char>(utf8[i]);
        // The sequence length comes from the lead byte. A stray continuation byte counts as one
        // byte, and a cut-off sequence at the end takes what remains.
        std::size_t n = lead < 0x80    ? 1
                        : lead >= 0xF0 ? 4
                        : lead >= 0xE0 ? 3
                        : lead >= 0xC0 ? 2
                                       : 1;
        std::string ch = utf8.substr(i, n);
        i += n;
        TextConversion gbk = ConvertUtf8ToGbk(ch);
        if (!gbk.exact || gbk.text.empty()) {
            continue; // a character that GBK lacks is refused
        }
        // A two-byte GBK result is packed high byte first, so bytes 0xB0 0xA1 become 0xB0A1.
        // Single-byte codes below 32 are dropped.
        int code = static_cast<unsigned char>(gbk.text[0]);
        if (gbk.text.size() == 2) {
            code = (code << 8) | static_cast<unsigned char>(gbk.text[1]);
        }
        if (code >= 32) {
            KeyPress(code);
        }
    }
}

void Ui::TextEditing(const std::string& utf8) {
    Form* form = ModalForm() ? ModalForm() : active_;
    if (form && IsTextBox(form->Focus())) {
        static_cast<UiTextBox*>(form->Focus())->SetComposition(Utf8ToGbk(utf8));
    }
}

// Returns true when the press falls on a reachable control marked dragsWindow, so the window
// manager can take the drag. The press handler is posted to run later with mouse coordinates taken
// now. It runs only if a dragsWindow control with a handler is still under that point.
bool Ui::HitTestDrag(int x, int y) {
    Form* form = nullptr;
    UiControl* c = ControlAt(x, y, &form);
    if (!c || !form || !c->dragsWindow || !Reachable(c)) {
        return false;
    }
    // The window manager takes the press; its handler still runs.
    UiRect r = c->FormRect();
    UiRect fr = form->PixelRect();
    UiMouse m{MouseLeft, 0, static_cast<double>(x - fr.x - r.x),
              static_cast<double>(y - fr.y - r.y)};
    loop_.Post([this, x, y, m] {
        Form* f = nullptr;
        UiControl* now = ControlAt(x, y, &f);
        if (now && f && now->dragsWindow && now->onMouseDown) {
            auto h = now->onMouseDown;
            Run(*f, [&] { h(m); });
        }
    });
    return true;
}

void Ui::UpdateTextInput() {
    if (!port_) {
        return;
    }
    Form* form = ModalForm() ? ModalForm() : active_;
    UiControl* c = form && form->Loaded() ? form->Focus() : nullptr;
    // Text input is on only when the window has focus and the focus of the modal or active form is
    // a reachable text box. Its rectangle is given in window pixels.
    bool on = focused_ && IsTextBox(c) && Reachable(c);
    UiRect where{};
    if (on) {
        where = c->FormRect();
        UiRect fr = form->PixelRect();
        where.x += fr.x;
        where.y += fr.y;
    }
    port_->SetTextInput(on, where);
}

void Ui::Paint(UiCanvas& canvas) {
    dirty_ = false;
    for (Form* f : FormsInOrder()) {
        f->Paint(canvas);
    }
    if (tooltip_.visible) {
        UiFont font{9, false};
        int w = canvas.TextWidth(tooltip_.text, font) + 6;
        int h = canvas.LineHeight(font) + 4;
        // The tooltip is kept inside the window. With width_ 800 and a box 106 wide, x 750 becomes
        // min(750, 694) = 694, and a box wider than the window starts at 0.
        int x = std::min(tooltip_.x, std::max(0, width_ - w));
        int y = std::min(tooltip_.y, std::max(0, height_ - h));
        UiRect box{x, y, w, h};
        canvas.SetClip({0, 0, width_, height_});
        canvas.FillRect(box, UiBlack);
        canvas.FillRect({x + 1, y + 1, w - 2, h - 2}, {255, 255, 225, 255});
        canvas.DrawText(tooltip_.text, {x + 3, y + 2, w - 6, h - 4}, font, UiBlack,
                        UiTextAlign::Left, false);
    }
}
