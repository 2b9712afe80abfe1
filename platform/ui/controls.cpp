/*
 * Implements the form controls. Each keeps its bounds, asks the owning form's Ui to redraw after a
 * visible change, and paints itself into the pixel rectangle the form works out for it. Z-order
 * comes from the form's counter, so a control made or raised later draws above earlier ones in its
 * layer. Picture boxes keep painted pictures until Cls, and list boxes keep the selection and the
 * scroll position in step. Text boxes edit GBK bytes one character at a time, and timers pass loop
 * ticks through the Ui to their handler.
 */
#include "platform/ui/controls.h"

#include <algorithm>

#include "platform/text.h"
#include "platform/ui/form.h"
#include "platform/ui/ui.h"

UiControl::UiControl(Form& form, UiControl* container, std::string name, bool windowed)
    : form_(form), container_(container), name_(std::move(name)), windowed_(windowed),
      z_(form.NextZ()) {}

void UiControl::Invalidate() const {
    form_.GetUi().Invalidate();
}

void UiControl::Move(double left, double top) {
    bounds_.left = left;
    bounds_.top = top;
    Invalidate();
}

void UiControl::Move(double left, double top, double width, double height) {
    bounds_ = {left, top, width, height};
    Invalidate();
}

void UiControl::Resize(double width, double height) {
    bounds_.width = width;
    bounds_.height = height;
    Invalidate();
}

void UiControl::SetVisible(bool on) {
    if (visible_ != on) {
        visible_ = on;
        // Hiding the focused control clears the form's focus, so keys do not go to a control that
        // cannot be seen.
        if (!on && form_.Focus() == this) {
            form_.SetFocus(nullptr);
        }
        Invalidate();
    }
}

void UiControl::SetEnabled(bool on) {
    enabled_ = on;
    Invalidate();
}

void UiControl::BringToFront() {
    z_ = form_.NextZ();
    Invalidate();
}

// Adds only each container's left and top offsets, all the way up the chain, then converts the sum
// to pixels once.
UiRect UiControl::FormRect() const {
    UiBounds b = bounds_;
    for (const UiControl* c = container_; c; c = c->container_) {
        b.left += c->bounds_.left;
        b.top += c->bounds_.top;
    }
    return b.Pixels();
}

std::vector<UiControl*> SortedChildren(const std::vector<UiControl*>& children) {
    std::vector<UiControl*> sorted = children;
    std::stable_sort(sorted.begin(), sorted.end(), [](const UiControl* a, const UiControl* b) {
        // Non-windowed controls always sort before windowed ones, whatever their z. Within each
        // group, order follows z.
        if (a->Windowed() != b->Windowed()) {
            return !a->Windowed();
        }
        return a->ZOrder() < b->ZOrder();
    });
    return sorted;
}

namespace {
UiRect WholePicture(const Image& p) {
    return {0, 0, p.w, p.h};
}
} // namespace

UiImage::UiImage(Form& form, UiControl* container, std::string name)
    : UiControl(form, container, std::move(name), false) {}

void UiImage::SetPicture(UiPicture picture) {
    picture_ = std::move(picture);
    // Without stretch the control takes the picture's own size. With stretch it keeps its bounds,
    // and Paint scales the picture to fill them.
    if (picture_ && !stretch) {
        Resize(picture_->w, picture_->h);
    }
    Invalidate();
}

void UiImage::Paint(UiCanvas& canvas, const UiRect& rect) {
    if (!picture_) {
        return;
    }
    UiRect dst = stretch ? rect : UiRect{rect.x, rect.y, picture_->w, picture_->h};
    canvas.DrawPicture(picture_, WholePicture(*picture_), dst);
}

UiPictureBox::UiPictureBox(Form& form, UiControl* container, std::string name)
    : UiControl(form, container, std::move(name), true) {}

void UiPictureBox::SetPicture(UiPicture picture) {
    picture_ = std::move(picture);
    Invalidate();
}

void UiPictureBox::SetBackColour(UiColour colour) {
    back_ = colour;
    Invalidate();
}

void UiPictureBox::PaintPicture(UiPicture picture, UiBounds dst, UiRect src) {
    if (picture) {
        painted_.push_back({std::move(picture), src, dst});
        Invalidate();
    }
}

void UiPictureBox::Cls() {
    painted_.clear();
    Invalidate();
}

void UiPictureBox::Paint(UiCanvas& canvas, const UiRect& rect) {
    // The order is background, then the fixed picture at its own size, then the kept layer, then
    // onPaint. A back colour with alpha 0 paints nothing.
    if (seeThrough) {
        canvas.FillRect(rect, {0, 0, 0, 0});
    } else if (back_.a != 0) {
        canvas.FillRect(rect, back_);
    }
    if (picture_) {
        canvas.DrawPicture(picture_, WholePicture(*picture_),
                           {rect.x, rect.y, picture_->w, picture_->h});
    }
    for (const auto& p : painted_) {
        UiRect d = p.dst.Pixels();
        // Kept pictures are placed relative to the box's corner, so they move with the box.
        canvas.DrawPicture(p.picture, p.src, {rect.x + d.x, rect.y + d.y, d.w, d.h});
    }
    if (onPaint) {
        onPaint(canvas, rect);
    }
}

UiLabel::UiLabel(Form& form, UiControl* container, std::string name)
    : UiControl(form, container, std::move(name), false) {}

void UiLabel::SetCaption(std::string gbk) {
    // An equal caption is skipped, which saves a redraw.
    if (caption_ != gbk) {
        caption_ = std::move(gbk);
        Invalidate();
    }
}

void UiLabel::Paint(UiCanvas& canvas, const UiRect& rect) {
    if (backColour.a != 0) {
        canvas.FillRect(rect, backColour);
    }
    if (!caption_.empty()) {
        canvas.DrawText(caption_, rect, font, foreColour, align, wordWrap);
    }
}

UiListBox::UiListBox(Form& form, UiControl* container, std::string name)
    : UiControl(form, container, std::move(name), true) {}

void UiListBox::AddItem(std::string gbk) {
    items_.push_back(std::move(gbk));
    Invalidate();
}

void UiListBox::Clear() {
    items_.clear();
    listIndex_ = -1;
    topIndex_ = 0;
    Invalidate();
}

void UiListBox::SetListIndex(int index) {
    // Out-of-range indexes are ignored. An index of -1 clears the selection and leaves the scroll
    // position alone.
    if (index < -1 || index >= ListCount()) {
        return;
    }
    listIndex_ = index;
    if (index >= 0) {
        int rows = std::max(1, VisibleRows());
        // Scrolls only as far as needed to show the row. With 5 visible rows, top 0 and index 7,
        // the top becomes 7-5+1 = 3, so rows 3 to 7 show.
        if (index < topIndex_) {
            topIndex_ = index;
        } else if (index >= topIndex_ + rows) {
            topIndex_ = index - rows + 1;
        }
    }
    Invalidate();
}

void UiListBox::SetTopIndex(int index) {
    // Keeps the last page full. With 10 items and 4 rows, last is 6, so a request for 9 becomes 6.
    // With fewer items than rows, the top is 0.
    int last = std::max(0, ListCount() - std::max(1, VisibleRows()));
    topIndex_ = std::clamp(index, 0, std::max(0, std::min(last, ListCount() - 1)));
    Invalidate();
}

int UiListBox::VisibleRows() const {
    // Counts whole rows only, and never fewer than one: a height that rounds to 40, with 13-pixel
    // rows, gives 3.
    return std::max(1, RoundHalfEven(Height()) / rowHeight_);
}

int UiListBox::RowAt(double y) const {
    // y is measured from the list's top. A row past the last item gives -1.
    int row = topIndex_ + static_cast<int>(y) / rowHeight_;
    return row < ListCount() ? row : -1;
}

void UiListBox::SelectByUser(int index) {
    if (index < 0 || index >= ListCount()) {
        return;
    }
    // changed is worked out before SetListIndex, so clicking the row that is already selected
    // fires no Click.
    bool changed = index != listIndex_;
    SetListIndex(index);
    if (changed && onClick) {
        onClick();
    }
}

void UiListBox::Paint(UiCanvas& canvas, const UiRect& rect) {
    canvas.FillRect(rect, backColour);
    int rows = VisibleRows();
    for (int i = 0; i < rows && topIndex_ + i < ListCount(); ++i) {
        int index = topIndex_ + i;
        UiRect line{rect.x + 2, rect.y + i * rowHeight_, rect.w - 4, rowHeight_};
        UiColour fore = foreColour;
        if (index == listIndex_) {
            canvas.FillRect({rect.x, line.y, rect.w, rowHeight_}, {0, 0, 128, 255});
            fore = UiWhite;
        }
        canvas.DrawText(Item(index), line, font, fore, UiTextAlign::Left, false);
    }
}

UiTextBox::UiTextBox(Form& form, UiControl* container, std::string name)
    : UiControl(form, container, std::move(name), true) {}

void UiTextBox::SetText(std::string gbk) {
    text_ = std::move(gbk);
    Invalidate();
}

void UiTextBox::SetComposition(std::string gbk) {
    composition_ = std::move(gbk);
    Invalidate();
}

void UiTextBox::ApplyKeyPress(int keyAscii) {
    if (keyAscii == 8) {
        // Scans forward from the start, because a trail byte can look like a lead or an ASCII
        // byte. With 'a', 0xB0, 0xA1, last ends at 1, so only 'a' is kept.
        if (!text_.empty()) {
            std::size_t pos = 0;
            std::size_t last = 0;
            while (pos < text_.size()) {
                last = pos;
                pos += GbkCharSize(text_, pos);
            }
            text_.resize(last);
        }
    } else if (keyAscii >= 0x100) {
        // The high byte goes first: 0xB0A1 appends 0xB0 and then 0xA1. The pair is added whole or
        // not at all when maxLength applies.
        std::string ch{static_cast<char>((keyAscii >> 8) & 0xFF),
                       static_cast<char>(keyAscii & 0xFF)};
        if (maxLength == 0 || text_.size() + 2 <= maxLength) {
            text_ += ch;
        }
    } else if (keyAscii >= 32) {
        if (maxLength == 0 || text_.size() + 1 <= maxLength) {
            text_ += static_cast<char>(keyAscii);
        }
    } else {
        // Other control codes change nothing and skip the redraw.
        return;
    }
    Invalidate();
}

void UiTextBox::Paint(UiCanvas& canvas, const UiRect& rect) {
    canvas.FillRect(rect, backColour);
    UiRect inner{rect.x + 2, rect.y + 2, rect.w - 4, rect.h - 4};
    // The composition is drawn straight after the text, so alignment uses their combined width.
    // With an inner width of 100, a width of 40 and Centre alignment, spare is 60 and the text
    // starts 30 pixels in. Text wider than the box starts at its left edge.
    std::string shown = text_ + composition_;
    int width = canvas.TextWidth(shown, font);
    int spare = std::max(0, inner.w - width);
    int left = inner.x + (align == UiTextAlign::Centre  ? spare / 2
                          : align == UiTextAlign::Right ? spare
                                                        : 0);
    if (!shown.empty()) {
        canvas.DrawText(shown, {left, inner.y, inner.x + inner.w - left, inner.h}, font, foreColour,
                        UiTextAlign::Left, false);
    }
    if (!composition_.empty()) {
        // A one-pixel line at the inner bottom underlines just the composition.
        int x = left + canvas.TextWidth(text_, font);
        int w = canvas.TextWidth(composition_, font);
        canvas.FillRect({x, inner.y + inner.h - 1, w, 1}, foreColour);
    }
    // The caret appears only when this box has the focus and its form is the active one. It sits
    // after the text and the composition.
    if (Owner().Focus() == this && Owner().GetUi().ActiveForm() == &Owner()) {
        canvas.FillRect({left + width, inner.y, 1, canvas.LineHeight(font)}, foreColour);
    }
}

UiTimer::UiTimer(Form& form, std::string name, std::uint32_t intervalMs)
    : form_(form), name_(std::move(name)), interval_(intervalMs) {
    // onTimer is checked at every tick, so it can be set after construction. The callback captures
    // this, which is why the destructor removes the timer from the loop.
    id_ = form_.GetUi().Loop().AddTimer(intervalMs, [this] {
        if (onTimer) {
            form_.GetUi().Run(form_, [this] { onTimer(); });
        }
    });
}

UiTimer::~UiTimer() {
    form_.GetUi().Loop().RemoveTimer(id_);
}

void UiTimer::SetEnabled(bool on) {
    form_.GetUi().Loop().SetTimerEnabled(id_, on);
}

bool UiTimer::Enabled() const {
    return form_.GetUi().Loop().TimerEnabled(id_);
}

void UiTimer::SetInterval(std::uint32_t ms) {
    interval_ = ms;
    form_.GetUi().Loop().SetTimerInterval(id_, ms);
}
