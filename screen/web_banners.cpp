#include "screen/web_banners.h"

#include <cmath>

namespace {

int Scaled(double design, double scale) {
    return static_cast<int>(std::nearbyint(design * scale));
}

} // namespace

WebBanners::WebBanners(WebView& view1, WebView& view2) : browser1(view1), browser2(view2) {
    for (int k = 1; k <= 2; ++k) {
        WebViewEvents& e = Browser(k).View().events;
        e.DocumentComplete = [this, k] { DocumentComplete(k); };
        e.DownloadComplete = nullptr;
        e.NavigateError = [this, k](int) { NavigateError(k); };
    }
}

void WebBanners::Layout(double layoutScaleX, double layoutScaleY, int left, int top) {
    scaleX = layoutScaleX;
    scaleY = layoutScaleY;
    bird0Left = left;
    bird0Top = top;
    int w = Scaled(82, scaleX);
    int h = Scaled(80, scaleY);
    browser1.SetRect({bird0Left, bird0Top + 2, w, h});
    browser2.SetRect({Scaled(5, scaleX), Scaled(682, scaleY), w, h});
}

void WebBanners::SetPlace(const WebPlace& place) {
    browser1.SetPlace(place);
    browser2.SetPlace(place);
}

void WebBanners::NavigateBanner(int k, const std::string& url) {
    if (k != 1 && k != 2) {
        return;
    }
    // The reply's address was navigated as it stood; a refused one now
    // counts as empty.
    if (!WebAddressAllowed(url)) {
        return;
    }
    WebControl& b = Browser(k);
    if (b.View().Navigate(url)) {
        b.SetVisible(true);
    }
}

// Kept: a loaded banner hides, and after one banner's error the other's
// completion does nothing; the bar beside the banners was laid out for that.
void WebBanners::DocumentComplete(int k) {
    if (bannerErrorSeen) {
        return;
    }
    WebControl& b = Browser(k);
    WebRect r = b.Rect();
    if (k == 1) {
        r.x = bird0Left;
        r.y = bird0Top + 2;
    } else {
        r.x = Scaled(5, scaleX);
        r.y = Scaled(682, scaleY);
    }
    b.SetRect(r);
    b.SetVisible(false);
    b.View().BringToFront();
}

void WebBanners::NavigateError(int k) {
    Browser(k).SetVisible(false);
    bannerErrorSeen = true;
}
