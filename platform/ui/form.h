// A form: one layer of the main window, in twips relative to the main window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/ui/controls.h"

// The z-order bands, bottom to top.
enum class UiBand { Main, Normal, Topmost, Modal, Tooltip };

class Form {
public:
    Form(Ui& ui, std::string name, UiBand band = UiBand::Normal);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    Ui& GetUi() const { return ui_; }
    const std::string& Name() const { return name_; }

    // Any touch loads the form: Build creates its controls, then Load runs.
    void Touch();
    bool Loaded() const { return loaded_; }
    // Hides the form and removes its controls and timers; from inside one of
    // the form's own handlers this waits until the handler returns.
    void Unload();
    bool UnloadPending() const { return unloadPending_; }

    void Show(); // brings the form to the front of its band and makes it active
    void Hide();
    void SetVisible(bool on) { on ? Show() : Hide(); }
    bool Visible() const { return loaded_ && visible_; }
    void BringToFront();
    void MakeTopmost(bool on = true);
    UiBand Band() const { return band_; }
    std::uint64_t ZOrder() const { return z_; }

    // Twips; the main window's own Left and Top are 0.
    void Move(double left, double top);
    void Move(double left, double top, double width, double height);
    double Left();
    double Top();
    double Width();
    double Height();
    UiRect PixelRect();

    void SetPicture(UiPicture picture);
    void SetBackColour(UiColour colour);
    // A kept stretched drawing on the form's surface (twips).
    void PaintPicture(UiPicture picture, UiBounds dstTwips, UiRect srcPixels);
    void Cls();

    // The focused control, or nothing (keys then go to the form itself).
    UiControl* Focus() const { return focus_; }
    void SetFocus(UiControl* control);

    template <class T, class... Args>
    T& Add(UiControl* container, std::string name, Args&&... args) {
        Touch();
        auto owned =
            std::make_unique<T>(*this, container, std::move(name), std::forward<Args>(args)...);
        T& ref = *owned;
        Adopt(std::move(owned));
        return ref;
    }
    UiTimer& AddTimer(std::string name, std::uint32_t intervalMs);

    // Top-level controls (those without a container).
    const std::vector<UiControl*>& Children() const { return roots_; }
    UiControl* Find(const std::string& name) const;

    std::function<void(const UiMouse&)> onMouseDown;
    std::function<void(const UiMouse&)> onMouseMove;
    std::function<void(int keyCode, int shift)> onKeyDown;

    void Paint(UiCanvas& canvas);
    std::uint64_t NextZ();

    // Running handlers of this form; Unload waits for 0.
    int handlerDepth = 0;
    void FinishHandler();

protected:
    // Creates the controls; runs on the first touch after construction or Unload.
    virtual void Build() {}
    virtual void OnLoad() {}
    virtual void OnUnload() {}

private:
    void Adopt(std::unique_ptr<UiControl> control);
    void DoUnload();

    Ui& ui_;
    std::string name_;
    UiBand band_;
    UiBand designBand_;
    bool loaded_ = false;
    bool loading_ = false;
    bool visible_ = false;
    bool unloadPending_ = false;
    std::uint64_t z_ = 0;
    std::uint64_t nextControlZ_ = 0;
    UiBounds twips_;
    UiPicture picture_;
    UiColour back_{0, 0, 0, 0};
    std::vector<UiPaintedPicture> painted_;
    std::vector<std::unique_ptr<UiControl>> controls_;
    std::vector<UiControl*> roots_;
    std::vector<std::unique_ptr<UiTimer>> timers_;
    UiControl* focus_ = nullptr;
};
