/*
 * Applies a control's visibility and rectangle to its native view. The view sits at the form's
 * offset plus the rectangle, and shows only while all three hold: the control is visible, its form
 * is visible, and nothing above overlaps it.
 */
#include "screen/web_control.h"

// Edges that only touch, or an empty rectangle, do not count as overlapping.
bool Overlaps(const WebRect& a, const WebRect& b) {
    return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w &&
           a.y < b.y + b.h && b.y < a.y + a.h;
}

void WebControl::SetVisible(bool on) {
    visible = on;
    Apply();
}

void WebControl::SetRect(WebRect r) {
    rect = r;
    Apply();
}

void WebControl::SetPlace(WebPlace p) {
    place = std::move(p);
    Apply();
}

void WebControl::Apply() {
    WebRect onWindow{place.formX + rect.x, place.formY + rect.y, rect.w, rect.h};
    // The game cannot draw over a native view, so a covered view hides.
    bool covered = false;
    for (const WebRect& r : place.above) {
        covered = covered || Overlaps(onWindow, r);
    }
    bool show = visible && place.formVisible && !covered;
    // The first call tells the view everything; later calls send only changes.
    if (!told || onWindow != toldRect) {
        view.SetRect(onWindow);
        toldRect = onWindow;
    }
    if (!told || show != shown) {
        view.SetVisible(show);
        shown = show;
    }
    told = true;
}
