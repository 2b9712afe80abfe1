#include "screen/web_page.h"

#include <cmath>
#include <cstdio>

FrmWeb::FrmWeb(std::function<std::unique_ptr<WebView>()> make) : makeView(std::move(make)) {}

FrmWeb::~FrmWeb() {
    Destroy();
}

void FrmWeb::SetMainWindow(int width, int height) {
    mainWidth = width;
    mainHeight = height;
    if (page) {
        Place();
    }
}

void FrmWeb::SetAbove(std::vector<WebRect> rects) {
    above = std::move(rects);
    if (page) {
        Place();
    }
}

void FrmWeb::ButtonWebPage() {
    if (Visible()) {
        Destroy();
        return;
    }
    if (!page) {
        Load();
    }
    if (page) {
        visible = true;
        Place();
    }
}

void FrmWeb::Hide() {
    if (!page) {
        return; // hiding must not create it
    }
    visible = false;
    Place();
}

void FrmWeb::Load() {
    std::string url = host + GameInfoPath;
    if (host.empty() || !WebAddressAllowed(url)) {
        if (!host.empty() && !hostWarned) {
            std::fprintf(stderr, "qvrn: the [web] host setting is not an http address: %s\n",
                         host.c_str());
            hostWarned = true;
        }
        return;
    }
    // Kept: each opening is a new window with a new view, so the page loads anew.
    page = std::make_unique<Page>(makeView());
    WebControl& webNew = page->control;
    WebViewEvents& e = page->view->events;
    e.DocumentComplete = [&webNew] { webNew.SetVisible(true); };
    e.DownloadComplete = [&webNew] { webNew.SetVisible(true); };
    e.NavigateError = [&webNew](int) { webNew.SetVisible(false); };
    rect.x = static_cast<int>(std::nearbyint((mainWidth - FrmWebWidth) / 2.0));
    rect.y = static_cast<int>(std::nearbyint((mainHeight - FrmWebHeight) / 2.0));
    webNew.SetRect(WebNewRect);
    webNew.SetVisible(false); // until its page has loaded
    Place();
    page->view->Navigate(url);
    page->view->BringToFront();
}

void FrmWeb::Destroy() {
    if (!page) {
        return; // a second close (Click, then DblClick) finds nothing
    }
    // Closing ends the transfer; no event reaches the destroyed window.
    page->view->Close();
    page.reset();
    visible = false;
}

void FrmWeb::Place() {
    page->control.SetPlace({visible, rect.x, rect.y, above});
}
