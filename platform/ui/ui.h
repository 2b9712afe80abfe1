// The form toolkit's root: the main window, its layers, input routing, tooltips and painting.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "platform/ui/form.h"

enum class UiWindowState { Normal, Minimised, Hidden };

// What the toolkit asks of the OS window; a test leaves it unset.
class UiWindowPort {
public:
    virtual ~UiWindowPort() = default;
    virtual void Minimise() = 0;
    virtual void Restore() = 0;
    virtual void Hide() = 0;
    // Whether the window system shows the window minimised.
    virtual bool IsMinimised() const = 0;
    // IME and text events, on only while a text box has the focus.
    virtual void SetTextInput(bool on, const UiRect& where) = 0;
    virtual void SetPointer(UiPointer pointer) = 0;
};

struct UiTooltip {
    bool visible = false;
    std::string text; // GBK
    int x = 0;
    int y = 0;
};

class Ui {
public:
    Ui(EventLoop& loop, int windowWidth, int windowHeight);
    ~Ui();
    Ui(const Ui&) = delete;
    Ui& operator=(const Ui&) = delete;

    EventLoop& Loop() const { return loop_; }

    // The main window.
    void SetMainForm(Form* form);
    Form* MainForm() const { return main_; }
    void SetWindowPort(UiWindowPort* port);
    int WindowWidth() const { return width_; }
    int WindowHeight() const { return height_; }
    void SetWindowSize(int width, int height);
    UiWindowState WindowState() const { return state_; }
    // Minimise and Restore change the state at once and run onResize; the
    // window system's own changes come in through WindowStateChanged. A
    // window that the window system has not minimised 500 ms later is hidden.
    // onResize runs once when the window leaves or regains the normal state,
    // not between minimised and hidden.
    void Minimise();
    void Restore();
    // Takes the window off the screen where minimising does not work.
    void HideWindow();
    void WindowStateChanged(UiWindowState state);
    std::function<void()> onResize;
    void SetWindowFocused(bool focused);
    bool WindowFocused() const { return focused_; }
    // The game keys are read only while this holds: the window has the focus,
    // is not minimised, and no other form is active.
    bool MainWindowActive() const;
    Form* ActiveForm() const { return active_; }
    void Activate(Form* form);
    // The visible modal form on top, if any.
    Form* ModalForm() const;

    // Input, in window pixels.
    void MouseMove(int x, int y, int buttons, int shift);
    void MouseDown(int x, int y, int button, int shift);
    void MouseUp(int x, int y, int button, int shift);
    void KeyDown(int keyCode, int shift);
    void TextInput(const std::string& utf8);
    void TextEditing(const std::string& utf8);
    // True where a press lets the window manager move the window (a control
    // with dragsWindow); its MouseDown handler still runs, on the next turn.
    bool HitTestDrag(int x, int y);

    const UiTooltip& Tooltip() const { return tooltip_; }
    UiPointer CurrentPointer() const { return pointer_; }
    // The control under the pointer, if any.
    UiControl* Hovered() const { return hover_; }
    // The control at a window point, or nothing over a form's own surface.
    UiControl* ControlAt(int x, int y, Form** formOut = nullptr);

    void Invalidate() { dirty_ = true; }
    bool Dirty() const { return dirty_; }
    void Paint(UiCanvas& canvas);

    // Runs a handler of form: an Unload of the form inside it waits until it returns.
    template <class F> void Run(Form& form, F&& fn) {
        ++form.handlerDepth;
        fn();
        form.FinishHandler();
    }

    // Forms register themselves; visible ones in drawing order.
    void Register(Form* form);
    void Unregister(Form* form);
    void Forget(Form* form);
    std::vector<Form*> FormsInOrder() const;
    void UpdateTextInput();
    std::uint64_t NextFormZ() { return ++formZ_; }

    static constexpr std::uint32_t DoubleClickMs = 500;
    static constexpr std::uint32_t TooltipDelayMs = 500;
    static constexpr std::uint32_t MinimiseWaitMs = 500;

private:
    Form* FormAt(int x, int y) const;
    void Deliver(UiControl* control, Form& form, int x, int y, int button, int shift, int kind);
    void UpdateHover(UiControl* control, int x, int y);
    void UpdatePointer();
    void KeyPress(int code);

    EventLoop& loop_;
    int width_;
    int height_;
    Form* main_ = nullptr;
    UiWindowPort* port_ = nullptr;
    UiWindowState state_ = UiWindowState::Normal;
    bool focused_ = true;
    Form* active_ = nullptr;
    std::vector<Form*> forms_;
    bool dirty_ = true;
    int pointerX_ = -1;
    int pointerY_ = -1;
    UiControl* hover_ = nullptr;
    UiControl* captured_ = nullptr;
    Form* capturedForm_ = nullptr;
    bool capturing_ = false;
    UiControl* lastClick_ = nullptr;
    std::uint32_t lastClickAt_ = 0;
    bool dblClickPending_ = false;
    UiTooltip tooltip_;
    TimerId tooltipTimer_ = 0;
    TimerId minimiseCheck_ = 0;
    UiPointer pointer_ = UiPointer::Default;
    std::uint64_t formZ_ = 0;
};
