// The controls of a form: images, picture boxes, labels, list boxes, text boxes, timers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "platform/ui/canvas.h"

class Form;
class Ui;

enum class UiPointer { Default, Arrow, Hand, Move };

enum : int { MouseLeft = 1, MouseRight = 2, MouseMiddle = 4 };
enum : int { ShiftKey = 1, CtrlKey = 2, AltKey = 4 };

// A pointer event in the control's own pixels.
struct UiMouse {
    int button = 0; // the pressed button of Down and Up; the held buttons of Move
    int shift = 0;
    double x = 0;
    double y = 0;
};

class UiControl {
public:
    UiControl(Form& form, UiControl* container, std::string name, bool windowed);
    virtual ~UiControl() = default;
    UiControl(const UiControl&) = delete;
    UiControl& operator=(const UiControl&) = delete;

    Form& Owner() const { return form_; }
    UiControl* Container() const { return container_; }
    const std::string& Name() const { return name_; }
    bool Windowed() const { return windowed_; }

    const UiBounds& Bounds() const { return bounds_; }
    void Move(double left, double top);
    void Move(double left, double top, double width, double height);
    void Resize(double width, double height);
    double Left() const { return bounds_.left; }
    double Top() const { return bounds_.top; }
    double Width() const { return bounds_.width; }
    double Height() const { return bounds_.height; }

    bool Visible() const { return visible_; }
    void SetVisible(bool on);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Raises the control to the top of its layer (windowed controls stay above the others).
    void BringToFront();
    std::uint64_t ZOrder() const { return z_; }

    UiPointer pointer = UiPointer::Default;
    std::string toolTipText; // GBK

    std::function<void(const UiMouse&)> onMouseDown;
    std::function<void(const UiMouse&)> onMouseUp;
    std::function<void(const UiMouse&)> onMouseMove;
    std::function<void()> onClick;
    std::function<void()> onDblClick;
    std::function<void(int keyCode, int shift)> onKeyDown;
    // The character code; set it to 0 to refuse the character.
    std::function<void(int& keyAscii)> onKeyPress;
    std::function<void()> onGotFocus;
    std::function<void()> onLostFocus;

    // Set on the title strip: a press there lets the window manager move the window.
    bool dragsWindow = false;

    virtual bool TakesFocus() const { return false; }
    // The control's rectangle in form pixels.
    UiRect FormRect() const;
    virtual void Paint(UiCanvas& canvas, const UiRect& rect) = 0;

    std::vector<UiControl*> children; // in creation order; see SortedChildren

protected:
    void Invalidate() const;

private:
    Form& form_;
    UiControl* container_;
    std::string name_;
    bool windowed_;
    UiBounds bounds_;
    bool visible_ = true;
    bool enabled_ = true;
    std::uint64_t z_ = 0;
};

// The children in drawing order: images and labels first, then windowed
// controls, each by z-order.
std::vector<UiControl*> SortedChildren(const std::vector<UiControl*>& children);

// A picture, stretched or at its own size; draws nothing without one.
class UiImage : public UiControl {
public:
    UiImage(Form& form, UiControl* container, std::string name);
    void SetPicture(UiPicture picture);
    const UiPicture& Picture() const { return picture_; }
    bool stretch = false;
    void Paint(UiCanvas& canvas, const UiRect& rect) override;

private:
    UiPicture picture_;
};

// Pictures painted on a surface and kept until Cls.
struct UiPaintedPicture {
    UiPicture picture;
    UiRect src;
    UiBounds dst;
};

// A windowed container with a background colour or picture and a kept
// drawing layer.
class UiPictureBox : public UiControl {
public:
    UiPictureBox(Form& form, UiControl* container, std::string name);
    void SetPicture(UiPicture picture);
    const UiPicture& Picture() const { return picture_; }
    void SetBackColour(UiColour colour);
    UiColour BackColour() const { return back_; }
    void PaintPicture(UiPicture picture, UiBounds dst, UiRect src);
    void Cls();
    const std::vector<UiPaintedPicture>& Painted() const { return painted_; }
    // Clears its rectangle to transparent so that a surface beneath shows.
    bool seeThrough = false;
    // Drawn after the picture and the kept layer, before the children.
    std::function<void(UiCanvas&, const UiRect&)> onPaint;
    bool TakesFocus() const override { return true; }
    void Paint(UiCanvas& canvas, const UiRect& rect) override;

private:
    UiPicture picture_;
    UiColour back_{0, 0, 0, 0};
    std::vector<UiPaintedPicture> painted_;
};

class UiLabel : public UiControl {
public:
    UiLabel(Form& form, UiControl* container, std::string name);
    void SetCaption(std::string gbk);
    const std::string& Caption() const { return caption_; }
    UiFont font;
    UiColour foreColour = UiBlack;
    UiColour backColour{0, 0, 0, 0}; // transparent unless alpha is set
    UiTextAlign align = UiTextAlign::Left;
    bool wordWrap = true;
    void Paint(UiCanvas& canvas, const UiRect& rect) override;

private:
    std::string caption_;
};

class UiListBox : public UiControl {
public:
    UiListBox(Form& form, UiControl* container, std::string name);
    void AddItem(std::string gbk);
    void Clear();
    int ListCount() const { return static_cast<int>(items_.size()); }
    const std::vector<std::string>& Items() const { return items_; }
    const std::string& Item(int index) const { return items_.at(static_cast<std::size_t>(index)); }
    int ListIndex() const { return listIndex_; }
    // Selection by code: fires no Click.
    void SetListIndex(int index);
    int TopIndex() const { return topIndex_; }
    void SetTopIndex(int index);
    int RowHeight() const { return rowHeight_; }
    int VisibleRows() const;
    UiFont font;
    UiColour foreColour = UiBlack;
    UiColour backColour = UiWhite;
    bool TakesFocus() const override { return true; }
    void Paint(UiCanvas& canvas, const UiRect& rect) override;

    // Pointer and key handling of the toolkit; fire Click on a change by the user.
    void SelectByUser(int index);
    int RowAt(double y) const;

private:
    std::vector<std::string> items_;
    int listIndex_ = -1;
    int topIndex_ = 0;
    int rowHeight_ = 13;
};

// One line of GBK text with a caret at its end, placed by align (text wider
// than the box starts at its left edge).
class UiTextBox : public UiControl {
public:
    UiTextBox(Form& form, UiControl* container, std::string name);
    void SetText(std::string gbk);
    const std::string& Text() const { return text_; }
    // The IME's text being composed (GBK), shown but not yet part of the text.
    const std::string& Composition() const { return composition_; }
    void SetComposition(std::string gbk);
    std::size_t maxLength = 0; // 0 = no limit, in bytes
    UiFont font;
    UiColour foreColour = UiBlack;
    UiColour backColour = UiWhite;
    UiTextAlign align = UiTextAlign::Left;
    bool TakesFocus() const override { return true; }
    void Paint(UiCanvas& canvas, const UiRect& rect) override;

    // Applies an accepted KeyPress: 8 erases the last character, codes of 32
    // and above are inserted (two-byte codes as lead and trail byte).
    void ApplyKeyPress(int keyAscii);

private:
    std::string text_;
    std::string composition_;
};

// The toolkit's timer: an interval and a switch, on the form's event loop;
// removed with the form.
class UiTimer {
public:
    UiTimer(Form& form, std::string name, std::uint32_t intervalMs);
    ~UiTimer();
    UiTimer(const UiTimer&) = delete;
    UiTimer& operator=(const UiTimer&) = delete;
    void SetEnabled(bool on);
    bool Enabled() const;
    void SetInterval(std::uint32_t ms);
    std::uint32_t Interval() const { return interval_; }
    const std::string& Name() const { return name_; }
    std::function<void()> onTimer;

private:
    Form& form_;
    std::string name_;
    std::uint32_t interval_;
    TimerId id_;
};
