// The real helper under X: views inside an SDL window, pages from a loopback
// server.
#include <gtest/gtest.h>

#include "tests/support/web_fixture.h"

namespace {

using Seen = std::vector<std::string>;

TEST_F(RealHelper, EachCaseOfTheServerEndsWithItsEvents) {
    // "error" alone: any code. The engine's page process ends on a redirect to
    // file: before the helper hears of the redirect; it is never followed.
    struct Case {
        std::string url;
        Seen seen;
    } cases[] = {
        {server.Url("/colour/00ff00"), {"downloaded", "complete"}},
        {server.Url("/held/0000ff"), {"downloaded", "complete"}},
        {server.Url("/missing"), {"error 404"}},
        {"http://127.0.0.1:" + std::to_string(HttpServer::ClosedPort()) + "/",
         {"error " + std::to_string(WebErrorNetwork)}},
        {server.Url("/to-file"), {"error"}},
    };
    // Each case uses a fresh view, so late events from one case cannot land in another's list.
    for (const Case& c : cases) {
        Recorded& r = View(false);
        r.view->SetRect({0, 0, 200, 100});
        ASSERT_TRUE(r.view->Navigate(c.url)) << c.url;
        // Waits until at least as many events as expected have arrived. The following always-false
        // wait then just lets 300 units of time pass, so any extra event would show up.
        EXPECT_TRUE(Eventually([&] { return r.seen.size() >= c.seen.size(); })) << c.url;
        // Nothing may follow the last event, such as an error page's completion.
        Eventually([] { return false; }, 300);
        // For the redirect to file:, only one event starting with "error " is required, whatever
        // its code.
        if (c.seen == Seen{"error"}) {
            ASSERT_EQ(r.seen.size(), 1u) << c.url;
            EXPECT_EQ(r.seen[0].rfind("error ", 0), 0u) << c.url;
        } else {
            EXPECT_EQ(r.seen, c.seen) << c.url;
        }
    }
}

// The completion handler hides the view. The banner must therefore be mapped with the held page's
// colour before any event, and unmapped once downloaded and complete have both arrived.
TEST_F(RealHelper, ABannerShowsWhileItsPageLoadsAndHidesAfter) {
    Recorded& r = View(true);
    r.view->events.DocumentComplete = [&r] {
        r.seen.push_back("complete");
        r.view->SetVisible(false);
    };
    r.view->SetRect({936, 682, 82, 80});
    r.view->SetVisible(true);
    ASSERT_TRUE(r.view->Navigate(server.Url("/held/0000ff")));
    bool shown = Eventually([&] {
        std::optional<WebSnapshot> s = Snap(*r.view);
        return s && s->mapped && s->colour == 0x0000ff;
    });
    EXPECT_TRUE(shown) << "mapped with its colour while held";
    EXPECT_TRUE(r.seen.empty()) << "the held page had not completed";
    ASSERT_TRUE(Eventually([&] { return r.seen.size() == 2; }));
    std::optional<WebSnapshot> after = Snap(*r.view);
    ASSERT_TRUE(after);
    EXPECT_FALSE(after->mapped);
}

// The view starts hidden, and its completion handler shows and raises it. The poll waits until the
// window is mapped, shows 0x00ff00 and reports more than 990 permille, and the snapshot's rect
// must equal the rect that was set.
TEST_F(RealHelper, APageShowsItsColourOverItsRectangle) {
    Recorded& r = View(false);
    r.view->events.DocumentComplete = [&r] {
        r.seen.push_back("complete");
        r.view->SetVisible(true);
        r.view->BringToFront();
    };
    const WebRect rect{122, 166, 780, 450};
    r.view->SetRect(rect);
    r.view->SetVisible(false);
    ASSERT_TRUE(r.view->Navigate(server.Url("/colour/00ff00")));
    std::optional<WebSnapshot> s;
    bool shown = Eventually([&] {
        s = Snap(*r.view);
        return s && s->mapped && s->colour == 0x00ff00 && s->permille > 990;
    });
    ASSERT_TRUE(s);
    EXPECT_TRUE(shown) << "colour " << std::hex << s->colour << std::dec << " over " << s->permille
                       << " permille";
    EXPECT_EQ(s->rect, rect);
}

TEST_F(RealHelper, ClosingEndsTheViewAndReopeningLoadsAgain) {
    Recorded& r = View(false);
    const std::string page = "/colour/ffff00";
    ASSERT_TRUE(r.view->Navigate(server.Url(page)));
    ASSERT_TRUE(Eventually([&] { return r.seen.size() == 2; }));
    r.view->Close();
    bool answered = false;
    // answered is checked right after the request without turning the loop, so this only shows
    // that no callback ran at once.
    helper->RequestSnapshot(*r.view, [&](const WebSnapshot&) { answered = true; });
    EXPECT_FALSE(answered) << "a closed view has no window to show";

    ASSERT_TRUE(r.view->Navigate(server.Url(page)));
    ASSERT_TRUE(Eventually([&] { return r.seen.size() == 4; }));
    EXPECT_EQ(r.seen, (Seen{"downloaded", "complete", "downloaded", "complete"}));
    // Two server hits show that the second navigation fetched the page again.
    EXPECT_EQ(server.Hits(page), 2);
}

} // namespace
