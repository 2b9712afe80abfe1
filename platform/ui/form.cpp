/*
 * Runs a form's life cycle and draws it. Almost every use goes through Touch, which builds the
 * controls once and then runs OnLoad. Unload tears everything down again, but while handlerDepth
 * shows one of the form's handlers running, it only hides the form and waits, so that handler's
 * controls stay alive. The form owns its controls and timers, while roots_ and each control's
 * children hold borrowed pointers to them, used for painting. Positions are kept in twips, except
 * that the main form reports the window's own size.
 */
#include "platform/ui/form.h"

#include <algorithm>

#include "platform/ui/ui.h"

Form::Form(Ui& ui, std::string name, UiBand band)
    : ui_(ui), name_(std::move(name)), band_(band), designBand_(band) {
    ui_.Register(this);
}

Form::~Form() {
    ui_.Forget(this);
    ui_.Unregister(this);
}

void Form::Touch() {
    // loading_ stops re-entry, since Build calls Add, which touches the form again. OnLoad runs
    // after loaded_ is set, so any touches inside it do nothing.
    if (loaded_ || loading_) {
        return;
    }
    loading_ = true;
    Build();
    loading_ = false;
    loaded_ = true;
    ui_.Invalidate();
    ui_.Run(*this, [this] { OnLoad(); });
}

void Form::Unload() {
    if (!loaded_) {
        return;
    }
    if (handlerDepth > 0) {
        // The form's own handler is still running: hide it now, remove it when
        // the handler returns.
        unloadPending_ = true;
        Hide();
        return;
    }
    DoUnload();
}

void Form::FinishHandler() {
    --handlerDepth;
    // The pending unload happens only when the outermost handler finishes.
    if (handlerDepth == 0 && unloadPending_) {
        unloadPending_ = false;
        DoUnload();
    }
}

void Form::DoUnload() {
    // OnUnload counts as a handler, so an Unload called inside it only hides the form and marks it
    // pending. The next line then clears that mark.
    ++handlerDepth;
    OnUnload();
    --handlerDepth;
    unloadPending_ = false;
    visible_ = false;
    ui_.Forget(this);
    // Focus and the borrowed root pointers are cleared before the owning list frees the controls.
    // Clearing timers_ runs each timer's destructor, which removes it from the loop.
    focus_ = nullptr;
    timers_.clear();
    roots_.clear();
    controls_.clear();
    painted_.clear();
    picture_.reset();
    // A band set by MakeTopmost lasts only until the form unloads. The next load starts in the
    // band the form was constructed with.
    band_ = designBand_;
    loaded_ = false;
    ui_.Invalidate();
    ui_.UpdateTextInput();
}

void Form::Show() {
    Touch();
    visible_ = true;
    BringToFront();
    ui_.Activate(this);
}

void Form::Hide() {
    // Touch means that hiding a form that is not loaded still builds and loads it.
    Touch();
    if (visible_) {
        visible_ = false;
        if (ui_.ActiveForm() == this) {
            ui_.Activate(ui_.MainForm());
        }
        ui_.Forget(this);
        ui_.Invalidate();
    }
}

void Form::BringToFront() {
    Touch();
    z_ = ui_.NextFormZ();
    ui_.Invalidate();
}

void Form::MakeTopmost(bool on) {
    Touch();
    // Only Normal and Topmost switch between each other. Main, Modal and Tooltip forms keep their
    // band but are still raised.
    if (band_ == UiBand::Normal || band_ == UiBand::Topmost) {
        band_ = on ? UiBand::Topmost : UiBand::Normal;
    }
    BringToFront();
}

void Form::Move(double left, double top) {
    Touch();
    twips_.left = left;
    twips_.top = top;
    ui_.Invalidate();
}

void Form::Move(double left, double top, double width, double height) {
    Touch();
    twips_ = {left, top, width, height};
    ui_.Invalidate();
}

double Form::Left() {
    Touch();
    return this == ui_.MainForm() ? 0 : twips_.left;
}

double Form::Top() {
    Touch();
    return this == ui_.MainForm() ? 0 : twips_.top;
}

double Form::Width() {
    Touch();
    return this == ui_.MainForm() ? TwipsFromPixels(ui_.WindowWidth()) : twips_.width;
}

double Form::Height() {
    Touch();
    return this == ui_.MainForm() ? TwipsFromPixels(ui_.WindowHeight()) : twips_.height;
}

UiRect Form::PixelRect() {
    return {PixelsFromTwips(Left()), PixelsFromTwips(Top()), PixelsFromTwips(Width()),
            PixelsFromTwips(Height())};
}

void Form::SetPicture(UiPicture picture) {
    Touch();
    picture_ = std::move(picture);
    ui_.Invalidate();
}

void Form::SetBackColour(UiColour colour) {
    Touch();
    back_ = colour;
    ui_.Invalidate();
}

void Form::PaintPicture(UiPicture picture, UiBounds dstTwips, UiRect srcPixels) {
    Touch();
    if (picture) {
        painted_.push_back({std::move(picture), srcPixels, dstTwips});
        ui_.Invalidate();
    }
}

void Form::Cls() {
    painted_.clear();
    ui_.Invalidate();
}

void Form::SetFocus(UiControl* control) {
    // Controls that take no focus, or belong to another form, are ignored. A null control clears
    // the focus.
    if (control && (!control->TakesFocus() || &control->Owner() != this)) {
        return;
    }
    if (focus_ == control) {
        return;
    }
    UiControl* old = focus_;
    focus_ = control;
    if (old && old->onLostFocus) {
        // old and now are captured as pointers and queued in the order lost, then got, both after
        // focus_ has changed.
        ui_.Run(*this, [old] { old->onLostFocus(); });
    }
    if (focus_ && focus_->onGotFocus) {
        UiControl* now = focus_;
        ui_.Run(*this, [now] { now->onGotFocus(); });
    }
    ui_.UpdateTextInput();
    ui_.Invalidate();
}

UiTimer& Form::AddTimer(std::string name, std::uint32_t intervalMs) {
    Touch();
    timers_.push_back(std::make_unique<UiTimer>(*this, std::move(name), intervalMs));
    return *timers_.back();
}

void Form::Adopt(std::unique_ptr<UiControl> control) {
    UiControl* raw = control.get();
    // Child lists only borrow the pointer, while controls_ owns the control.
    if (raw->Container()) {
        raw->Container()->children.push_back(raw);
    } else {
        roots_.push_back(raw);
    }
    controls_.push_back(std::move(control));
    ui_.Invalidate();
}

UiControl* Form::Find(const std::string& name) const {
    for (const auto& c : controls_) {
        if (c->Name() == name) {
            return c.get();
        }
    }
    return nullptr;
}

std::uint64_t Form::NextZ() {
    return ++nextControlZ_;
}

namespace {
void PaintControls(UiCanvas& canvas, const std::vector<UiControl*>& children, int ox, int oy,
                   const UiRect& clip) {
    // Each control is clipped to where its rectangle meets its parent's clip, so a child never
    // draws outside its containers. A hidden or fully clipped control also skips its children.
    for (UiControl* c : SortedChildren(children)) {
        if (!c->Visible()) {
            continue;
        }
        UiRect r = c->Bounds().Pixels();
        r.x += ox;
        r.y += oy;
        UiRect inside = Intersect(r, clip);
        if (inside.Empty()) {
            continue;
        }
        canvas.SetClip(inside);
        c->Paint(canvas, r);
        if (!c->children.empty()) {
            PaintControls(canvas, c->children, r.x, r.y, inside);
        }
    }
}
} // namespace

void Form::Paint(UiCanvas& canvas) {
    UiRect rect = PixelRect();
    canvas.SetClip(rect);
    if (back_.a != 0) {
        canvas.FillRect(rect, back_);
    }
    if (picture_) {
        canvas.DrawPicture(picture_, {0, 0, picture_->w, picture_->h},
                           {rect.x, rect.y, picture_->w, picture_->h});
    }
    for (const auto& p : painted_) {
        // Width and height come from the difference of converted edges, not a converted width. Two
        // pictures that share an edge in twips therefore share it in pixels too.
        UiRect d{PixelsFromTwips(p.dst.left), PixelsFromTwips(p.dst.top),
                 PixelsFromTwips(p.dst.left + p.dst.width) - PixelsFromTwips(p.dst.left),
                 PixelsFromTwips(p.dst.top + p.dst.height) - PixelsFromTwips(p.dst.top)};
        canvas.DrawPicture(p.picture, p.src, {rect.x + d.x, rect.y + d.y, d.w, d.h});
    }
    // Controls are drawn last, over the background, picture and kept drawings, offset by the
    // form's position.
    PaintControls(canvas, roots_, rect.x, rect.y, rect);
}
