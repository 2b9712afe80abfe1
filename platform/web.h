// Web views: page browsers placed over the main window, shown by the qvrn-web
// helper program as native child windows; a fake for tests.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class EventLoop;

// Whether an address may be navigated: "http://" or "https://" in any letter
// case, a host, only the bytes 0x21 to 0x7E, at most 255 bytes.
bool WebAddressAllowed(std::string_view url);

// Error codes of NavigateError besides an HTTP status of 400 or more.
enum : int {
    WebErrorNetwork = -1, // no connection, TLS failure, broken transfer
    WebErrorRefused = -2, // the page went to an address that is not allowed
    WebErrorTimeout = -3, // not complete within WebLoadLimitMs
    WebErrorGone = -4,    // the helper program ended
};

// A load not complete after this long counts as a navigation error.
inline constexpr std::uint32_t WebLoadLimitMs = 20000;

// Pixels of the main window's inner area.
struct WebRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    bool operator==(const WebRect&) const = default;
};

// The notifications of one navigation. A navigation that succeeds reports
// DownloadComplete, then DocumentComplete; one that fails reports only
// NavigateError, and nothing after it. A view never calls back from inside
// one of its own methods.
struct WebViewEvents {
    std::function<void()> DocumentComplete;
    std::function<void()> DownloadComplete;
    std::function<void(int code)> NavigateError;
};

class WebView {
public:
    virtual ~WebView() = default;

    // Starts loading url; false (and no event) when the address is not allowed
    // or there are no views on this display. A new navigation replaces the
    // one in progress, whose events are dropped.
    virtual bool Navigate(const std::string& url) = 0;
    virtual void SetRect(WebRect rect) = 0;
    virtual void SetVisible(bool visible) = 0;
    // Above the other views.
    virtual void BringToFront() = 0;
    // Ends the view and its transfer; no event follows. A later Navigate
    // starts a new view.
    virtual void Close() = 0;

    WebViewEvents events;
};

// Records every call; the test fires the events.
class FakeWebView : public WebView {
public:
    // Whether Navigate accepts allowed addresses (false: no views here).
    bool available = true;

    std::vector<std::string> calls; // "navigate URL", "rect X Y W H", "show 1", "raise", "close"
    std::vector<std::string> navigated;
    WebRect rect;
    bool visible = false;
    bool closed = false;

    bool Navigate(const std::string& url) override;
    void SetRect(WebRect r) override;
    void SetVisible(bool on) override;
    void BringToFront() override;
    void Close() override;

    // Fire the notifications, as the helper would.
    void FireDocumentComplete();
    void FireDownloadComplete();
    void FireNavigateError(int code);
};

// What the helper sees of a view on screen, for tests.
struct WebSnapshot {
    bool mapped = false;      // shown at its rectangle (not parked off the window)
    WebRect rect;             // position in the parent window, size
    std::uint32_t colour = 0; // 0xRRGGBB covering most of the view
    int permille = 0;         // its share of the view's pixels
};

// The client of the qvrn-web helper. The helper starts at the first
// navigation and talks over a socket pair watched by the loop; nothing waits
// for it. Views may outlive the client; they then refuse navigation.
class WebHelper {
public:
    // parentWindow: the X11 id of the main window, or 0 when there is none
    // (then no view navigates and one line goes to stderr). loadLimitMs: when
    // a load in progress fails with WebErrorTimeout.
    WebHelper(EventLoop& loop, std::string program, std::uint64_t parentWindow,
              std::uint32_t loadLimitMs = WebLoadLimitMs);
    ~WebHelper();
    WebHelper(const WebHelper&) = delete;
    WebHelper& operator=(const WebHelper&) = delete;

    // banner: key presses over the view stay with the main window.
    std::unique_ptr<WebView> CreateView(bool banner);

    // Asks the helper what view shows; done gets the answer (nothing when the
    // view is not created or the helper has ended).
    void RequestSnapshot(WebView& view, std::function<void(const WebSnapshot&)> done);

    // Whether the helper process runs (false before the first navigation).
    bool Running() const;

    struct Impl;

private:
    std::shared_ptr<Impl> impl;
};

struct SDL_Window;

// The X11 id of an SDL window, or 0 when it is not on X11 (offscreen and
// dummy drivers, Wayland).
std::uint64_t WebParentWindow(SDL_Window* window);

// The helper beside the running program ("qvrn-web" in its folder).
std::string WebHelperPath();
