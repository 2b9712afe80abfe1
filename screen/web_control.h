// A browser control of a form: its own Visible and rectangle, and the native
// view it drives. The view shows only while the control is visible, its form
// is visible and no higher layer overlaps it.
#pragma once

#include <vector>

#include "platform/web.h"

// Where a control's form is: visible or not, its position in the main
// window's pixels, and the rectangles of the visible layers above it.
struct WebPlace {
    bool formVisible = false;
    int formX = 0;
    int formY = 0;
    std::vector<WebRect> above;
};

class WebControl {
public:
    explicit WebControl(WebView& view) : view(view) {}

    WebView& View() { return view; }

    bool Visible() const { return visible; }
    void SetVisible(bool on);
    // Pixels of the form.
    WebRect Rect() const { return rect; }
    void SetRect(WebRect r);
    void SetPlace(WebPlace p);

    // What the native view was last told.
    bool Shown() const { return shown; }

private:
    void Apply();

    WebView& view;
    bool visible = false;
    WebRect rect;
    WebPlace place;
    bool shown = false;
    bool told = false; // whether the view was told anything yet
    WebRect toldRect;
};

bool Overlaps(const WebRect& a, const WebRect& b);
