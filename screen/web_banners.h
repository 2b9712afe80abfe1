// The two banner browsers of the main window, WebBrowser1 over Bird(0) and
// WebBrowser2 beside Bird(1): visible while the page of the login reply
// loads, hidden once it has.
#pragma once

#include <string>

#include "screen/web_control.h"

class WebBanners {
public:
    // WebBrowser1 and WebBrowser2.
    WebBanners(WebView& browser1, WebView& browser2);

    // Set by either banner's navigation error; from then on a completed
    // banner page changes nothing, for the rest of the run.
    bool bannerErrorSeen = false;

    // The layout: the scale and Bird(0)'s position in Pic1 (pixels). Places
    // both browsers as the layout does.
    void Layout(double layoutScaleX, double layoutScaleY, int bird0Left, int bird0Top);

    // The login reply's banner port: navigates banner k (1 or 2) to url and
    // shows it. An address that is empty or not allowed leaves the banner
    // untouched and hidden.
    void NavigateBanner(int k, const std::string& url);

    // Main window and Pic1's offset in it; the layers above.
    void SetPlace(const WebPlace& place);

    WebControl& Browser(int k) { return k == 1 ? browser1 : browser2; }

private:
    void DocumentComplete(int k);
    void NavigateError(int k);

    WebControl browser1;
    WebControl browser2;
    double scaleX = 1.0;
    double scaleY = 1.0;
    int bird0Left = 936;
    int bird0Top = 680;
};
