/*
 * A recording WebView for tests: each call appends a line to calls and updates the public fields,
 * and the Fire methods invoke the set callbacks unless the view was closed.
 */
#include "platform/web.h"

bool FakeWebView::Navigate(const std::string& url) {
    // Recorded even when refused; a successful navigate clears closed, so a closed view fires
    // events again.
    calls.push_back("navigate " + url);
    if (!available || !WebAddressAllowed(url)) {
        return false;
    }
    navigated.push_back(url);
    closed = false;
    return true;
}

void FakeWebView::SetRect(WebRect r) {
    calls.push_back("rect " + std::to_string(r.x) + " " + std::to_string(r.y) + " " +
                    std::to_string(r.w) + " " + std::to_string(r.h));
    rect = r;
}

void FakeWebView::SetVisible(bool on) {
    calls.push_back(on ? "show 1" : "show 0");
    visible = on;
}

void FakeWebView::BringToFront() {
    calls.push_back("raise");
}

void FakeWebView::Close() {
    calls.push_back("close");
    closed = true;
}

void FakeWebView::FireDocumentComplete() {
    if (!closed && events.DocumentComplete) {
        events.DocumentComplete();
    }
}

void FakeWebView::FireDownloadComplete() {
    if (!closed && events.DownloadComplete) {
        events.DownloadComplete();
    }
}

void FakeWebView::FireNavigateError(int code) {
    if (!closed && events.NavigateError) {
        events.NavigateError(code);
    }
}
