/*
 * Tests two embedded-browser pieces against FakeWebView: WebBanners, which navigates, places and
 * hides two banner views, and FrmWeb, the web page window. Banners lays the banners out at scale 1
 * and clears the fakes' call logs in SetUp, so each test sees only its own calls. WebPage builds a
 * clock, event loop, Ui and main form. It gives FrmWeb a factory that keeps every FakeWebView it
 * makes and wraps each one in Borrowed, so the test can still fire events on a fake after the
 * window destroys its view.
 */
#include <gtest/gtest.h>

#include "platform/event_loop.h"
#include "platform/ui/ui.h"
#include "platform/web.h"
#include "screen/web_banners.h"
#include "screen/web_page.h"

namespace {

using Calls = std::vector<std::string>;

struct Banners : ::testing::Test {
    FakeWebView view1;
    FakeWebView view2;
    // Declared after both views, so banners is constructed after the views it refers to.
    WebBanners banners{view1, view2};

    void SetUp() override {
        banners.Layout(1.0, 1.0, 936, 680);
        banners.SetPlace({true, 0, 0, {}});
        // Layout and SetPlace run before the logs are cleared, so their calls never appear in a
        // test's expectations.
        view1.calls.clear();
        view2.calls.clear();
    }
};

TEST_F(Banners, AnEmptyOrRefusedAddressLeavesTheBannerHiddenAndUntouched) {
    // Each refused address must leave view1 hidden and without any call, and banner 2 must still
    // be served afterwards.
    for (const std::string url : {"", "javascript:alert(1)", "file:///etc/passwd",
                                  "http://\xB9\xE3\xB8\xE6.com/", "http://a b/"}) {
        banners.NavigateBanner(1, url);
        EXPECT_TRUE(view1.calls.empty()) << url;
        EXPECT_FALSE(view1.visible) << url;
    }
    banners.NavigateBanner(2, "http://127.0.0.1/b2");
    EXPECT_TRUE(view2.visible) << "the other banner goes on";
}

TEST_F(Banners, ABannerIsVisibleWhileItLoadsAndHiddenAfter) {
    banners.NavigateBanner(1, "http://127.0.0.1/b1");
    // Navigation shows the banner at once. DownloadComplete keeps it visible, and only
    // DocumentComplete hides it and ends with a raise.
    EXPECT_EQ(view1.calls, (Calls{"navigate http://127.0.0.1/b1", "show 1"}));
    view1.FireDownloadComplete();
    EXPECT_TRUE(view1.visible);
    view1.FireDocumentComplete();
    EXPECT_FALSE(view1.visible);
    EXPECT_EQ(view1.calls.back(), "raise");
    // At scale 1 banner 1 sits at (936, 682), which is the layout height 680 plus 2, with a size
    // of 82 x 80.
    EXPECT_EQ(view1.rect, (WebRect{936, 682, 82, 80}));

    banners.NavigateBanner(2, "http://127.0.0.1/b2");
    // A navigate error hides the banner immediately and sets bannerErrorSeen.
    view2.FireNavigateError(404);
    EXPECT_FALSE(view2.visible) << "a failing banner hides at once";
    EXPECT_TRUE(banners.bannerErrorSeen);
}

TEST_F(Banners, OneErrorStopsTheOtherBannersPlacement) {
    banners.NavigateBanner(1, "http://127.0.0.1/b1");
    banners.NavigateBanner(2, "http://127.0.0.1/b2");
    // Once either banner has reported an error, a later DocumentComplete on the other adds nothing
    // to its call log.
    view2.FireNavigateError(WebErrorNetwork);
    Calls before = view1.calls;
    view1.FireDocumentComplete();
    EXPECT_EQ(view1.calls, before) << "neither moved nor hidden";
    EXPECT_TRUE(view1.visible);
}

TEST_F(Banners, TheSmallLayoutScalesTheBanners) {
    // At scale 0.78125, 82 becomes 64.0625 and rounds to 64, and 80 becomes 62.5 and rounds to 62.
    // The y is again the layout height plus 2 (531 to 533), and banner 2's x of 5 becomes about
    // 3.9, which rounds to 4.
    banners.Layout(0.78125, 0.78125, 731, 531);
    banners.NavigateBanner(2, "http://127.0.0.1/b2");
    view2.FireDocumentComplete();
    EXPECT_EQ(view2.rect, (WebRect{4, 533, 64, 62})); // 62.5 rounds to even
    EXPECT_EQ(view1.rect, (WebRect{731, 533, 64, 62}));
}

TEST_F(Banners, AViewFollowsTheWindowAndHidesUnderAHigherLayer) {
    banners.NavigateBanner(1, "http://127.0.0.1/b1");
    banners.NavigateBanner(2, "http://127.0.0.1/b2");
    // Pic1 inside the skin; a layer over banner 1 only.
    banners.SetPlace({true, 10, 30, {{900, 700, 100, 100}}});
    EXPECT_FALSE(view1.visible);
    EXPECT_TRUE(view2.visible);
    // Banner 2 is offset by Pic1's (10, 30): 5 + 10 = 15 and 682 + 30 = 712. Only banner 1
    // overlaps the layer at (900, 700, 100, 100), so only banner 1 hides.
    EXPECT_EQ(view2.rect, (WebRect{15, 712, 82, 80}));
    EXPECT_TRUE(banners.Browser(1).Visible()) << "the control itself stays visible";
    banners.SetPlace({true, 10, 30, {}});
    EXPECT_TRUE(view1.visible);
    banners.SetPlace({false, 10, 30, {}});
    EXPECT_FALSE(view1.visible) << "a hidden window hides its views";
    EXPECT_FALSE(view2.visible);
}

// A view that the window owns, over a fake that the test keeps; events stop
// when the window destroys its view.
class Borrowed : public WebView {
public:
    // Forwards each fake event to this view's own handler, and only when that handler is set. The
    // lambdas capture this, so they must be removed before the object dies.
    explicit Borrowed(FakeWebView& fake) : fake(fake) {
        fake.events.DocumentComplete = [this] { Call(events.DocumentComplete); };
        fake.events.DownloadComplete = [this] { Call(events.DownloadComplete); };
        fake.events.NavigateError = [this](int code) {
            if (events.NavigateError) {
                events.NavigateError(code);
            }
        };
    }
    // Clearing the fake's events on destruction stops them from calling into a destroyed Borrowed.
    ~Borrowed() override { fake.events = {}; }
    // Every WebView call is passed straight to the fake, so the fake's call log records it.
    bool Navigate(const std::string& url) override { return fake.Navigate(url); }
    void SetRect(WebRect r) override { fake.SetRect(r); }
    void SetVisible(bool on) override { fake.SetVisible(on); }
    void BringToFront() override { fake.BringToFront(); }
    void Close() override { fake.Close(); }

private:
    // Calls f only when it holds a target, because calling an empty std::function throws
    // bad_function_call.
    static void Call(const std::function<void()>& f) {
        if (f) {
            f();
        }
    }
    FakeWebView& fake;
};

class MainForm : public Form {
public:
    explicit MainForm(Ui& ui) : Form(ui, "MainForm", UiBand::Main) {}
};

// Another small window over the main window.
class Other : public Form {
public:
    explicit Other(Ui& ui) : Form(ui, "Other") {}

protected:
    // The Move arguments are 15 times the pixel values given in the comment.
    void OnLoad() override { Move(7500, 4500, 1500, 1500); } // 100 x 100 at (500, 300)
};

struct WebPage : ::testing::Test {
    VirtualClock clock{1000};
    EventLoop loop{clock};
    Ui ui{loop, 1024, 768};
    MainForm main{ui};
    std::vector<std::unique_ptr<FakeWebView>> views;
    // Read at the moment each view is made, so a test must set it before ButtonWebPage.
    bool available = true;
    // Keeps each fake in views and returns a Borrowed over it, so views[i] stays valid after
    // frmweb closes and destroys its view.
    FrmWeb frmweb{ui, [this] {
                      views.push_back(std::make_unique<FakeWebView>());
                      views.back()->available = available;
                      return std::make_unique<Borrowed>(*views.back());
                  }};

    void SetUp() override {
        // Makes main the shown main form and gives frmweb a loopback host before any test opens
        // it.
        ui.SetMainForm(&main);
        main.Show();
        frmweb.host = "http://127.0.0.1:8080";
    }

    // A press and a release at the same point.
    void Click(int x, int y) {
        ui.MouseDown(x, y, MouseLeft, 0);
        ui.MouseUp(x, y, MouseLeft, 0);
    }
};

TEST_F(WebPage, OpensCentredUnscaledAndShowsThePageOnceLoaded) {
    ui.SetWindowSize(800, 600);
    frmweb.ButtonWebPage();
    ASSERT_EQ(views.size(), 1u);
    FakeWebView& v = *views[0];
    EXPECT_TRUE(frmweb.Visible());
    // The window keeps its unscaled 796 x 476 size and is centred at ((800 - 796) / 2, (600 - 476)
    // / 2) = (2, 62). The view sits 8 right and 20 down from that, at (10, 82).
    EXPECT_EQ(frmweb.PixelRect(), (UiRect{2, 62, 796, 476}));
    EXPECT_EQ(frmweb.Imgclose()->FormRect(), (UiRect{0, 0, 796, 20}));
    EXPECT_EQ(v.navigated, Calls{"http://127.0.0.1:8080/gameinfo/qvrn/index.php"});
    EXPECT_EQ(v.rect, (WebRect{10, 82, 780, 450}));
    EXPECT_FALSE(v.visible) << "the background shows while the page loads";
    v.FireDocumentComplete();
    EXPECT_TRUE(v.visible);
    // Visibility follows the latest event: an error hides the page, and a later DownloadComplete
    // shows it again.
    v.FireNavigateError(500);
    EXPECT_FALSE(v.visible);
    v.FireDownloadComplete();
    EXPECT_TRUE(v.visible);
}

TEST_F(WebPage, ClosingAndReopeningNavigatesAgain) {
    frmweb.ButtonWebPage();
    views[0]->FireDocumentComplete();
    // imgclose at the top of the window (114, 146): a click, then the second
    // press of a double click.
    Click(200, 150);
    ui.MouseDown(200, 150, MouseLeft, 0);
    ui.MouseUp(200, 150, MouseLeft, 0);
    EXPECT_FALSE(frmweb.Loaded());
    EXPECT_EQ(views[0]->calls.back(), "close");
    // Close must have been sent exactly once, as the last call.
    EXPECT_EQ(std::count(views[0]->calls.begin(), views[0]->calls.end(), "close"), 1);
    views[0]->FireDocumentComplete(); // no event reaches the unloaded window

    frmweb.ButtonWebPage();
    ASSERT_EQ(views.size(), 2u);
    // Reopening creates a second view, which navigates once and starts hidden.
    EXPECT_EQ(views[1]->navigated.size(), 1u);
    EXPECT_FALSE(views[1]->visible);
    frmweb.ButtonWebPage(); // visible: the button closes it
    EXPECT_FALSE(frmweb.Loaded());
    EXPECT_EQ(views[1]->calls.back(), "close");
}

TEST_F(WebPage, HidingOnlyHidesAndNeverLoads) {
    // HideWindow on an unloaded window must neither load it nor create a view.
    frmweb.HideWindow();
    EXPECT_FALSE(frmweb.Loaded());
    EXPECT_TRUE(views.empty()) << "nothing loaded, nothing fetched";

    frmweb.ButtonWebPage();
    views[0]->FireDocumentComplete();
    frmweb.HideWindow();
    EXPECT_TRUE(frmweb.Loaded());
    EXPECT_FALSE(views[0]->visible);
    frmweb.ButtonWebPage(); // hidden: the button shows it again without a new load
    EXPECT_EQ(views.size(), 1u);
    EXPECT_TRUE(views[0]->visible);
    ui.Minimise();
    // PlaceView takes the minimised window state into account and hides the view.
    frmweb.PlaceView();
    EXPECT_FALSE(views[0]->visible) << "a minimised window shows no view";
}

TEST_F(WebPage, WithoutAHostOrViewsNothingIsFetched) {
    frmweb.host = "";
    frmweb.ButtonWebPage();
    EXPECT_FALSE(frmweb.Loaded());
    frmweb.host = "file://";
    frmweb.ButtonWebPage();
    EXPECT_TRUE(views.empty());

    frmweb.host = "http://127.0.0.1";
    available = false; // no X11 window
    frmweb.ButtonWebPage();
    EXPECT_TRUE(frmweb.Visible()) << "the window shows its background";
    EXPECT_FALSE(views[0]->visible);
}

TEST_F(WebPage, AnOverlappingLayerHidesThePageAndBanners) {
    FakeWebView view1;
    FakeWebView view2;
    WebBanners banners{view1, view2};
    banners.Layout(1.0, 1.0, 936, 680);
    banners.NavigateBanner(1, "http://127.0.0.1/b1");
    // WebPlaceOf builds the banners' placement from ui and the main form.
    banners.SetPlace(WebPlaceOf(ui, main));
    frmweb.ButtonWebPage();
    views[0]->FireDocumentComplete();
    frmweb.PlaceView();
    EXPECT_TRUE(views[0]->visible);
    banners.SetPlace(WebPlaceOf(ui, main));
    EXPECT_TRUE(view1.visible) << "frmweb does not reach the banner";

    Other other{ui};
    // A form shown over the page hides its view at the next PlaceView, and hiding that form brings
    // the view back.
    other.Show();
    frmweb.PlaceView();
    EXPECT_FALSE(views[0]->visible);
    other.Hide();
    frmweb.PlaceView();
    EXPECT_TRUE(views[0]->visible);
}

} // namespace
