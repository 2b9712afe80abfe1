/*
 * Checks the web view layer: the address filter, a fake view that records its calls, and
 * WebHelper. WebHelper starts an external helper program at a view's first accepted navigation and
 * trades line commands with it over a socket. In the scripted tests a shell script stands in for
 * that program. It logs every line it reads from descriptor 3 and answers navigations by path, so
 * the tests can compare the command log and the events that views report. These include timeouts
 * on a virtual clock and the end of the helper.
 */
#include "platform/web.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/event_loop.h"

namespace {

TEST(WebAddressAllowed, TakesOnlyPrintableHttpAddressesWithAHost) {
    struct Case {
        std::string url;
        bool allowed;
    } cases[] = {
        {"http://example.com/banner.html", true},
        {"HTTPS://Example.COM", true},
        {"hTtP://127.0.0.1:8080/gameinfo/qvrn/index.php?a=1#b", true},
        {"http://example.com/a b", false},       // a blank
        {"http://example.com/\x01", false},      // a control byte
        {"http://example.com/\x7F", false},      // DEL
        {"http://\xC6\xF3\xB6\xEC.com/", false}, // GBK bytes
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"data:text/html,x", false},
        {"ftp://example.com/", false},
        {"http://", false},
        {"http:///path", false},
        {"http://:80/", false},
        {"http://user@/", false},
        {"", false},
        {"http://h/" + std::string(246, 'a'), true},  // 255 bytes
        {"http://h/" + std::string(247, 'a'), false}, // 256 bytes
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WebAddressAllowed(c.url), c.allowed) << c.url;
    }
}

TEST(FakeWebView, RecordsCallsAndDeliversEventsUntilClosed) {
    FakeWebView view;
    std::vector<std::string> seen;
    view.events.DocumentComplete = [&] { seen.push_back("complete"); };
    view.events.DownloadComplete = [&] { seen.push_back("downloaded"); };
    view.events.NavigateError = [&](int code) { seen.push_back("error " + std::to_string(code)); };

    EXPECT_FALSE(view.Navigate("file:///x"));
    EXPECT_TRUE(view.Navigate("http://h/a"));
    view.SetRect({1, 2, 82, 80});
    view.SetVisible(true);
    view.BringToFront();
    // calls logs every call, including the refused navigation, while navigated keeps only accepted
    // addresses.
    EXPECT_EQ(view.calls, (std::vector<std::string>{"navigate file:///x", "navigate http://h/a",
                                                    "rect 1 2 82 80", "show 1", "raise"}));
    EXPECT_EQ(view.navigated, std::vector<std::string>{"http://h/a"});
    EXPECT_EQ(view.rect, (WebRect{1, 2, 82, 80}));
    EXPECT_TRUE(view.visible);

    view.FireDownloadComplete();
    view.FireDocumentComplete();
    view.FireNavigateError(404);
    view.Close();
    // After Close, fired events reach no handler, so seen stays at three entries.
    view.FireDocumentComplete();
    EXPECT_EQ(seen, (std::vector<std::string>{"downloaded", "complete", "error 404"}));

    view.available = false;
    EXPECT_FALSE(view.Navigate("http://h/a")) << "no views on this display";
}

TEST(WebHelper, WithoutAnX11WindowNothingIsNavigated) {
    VirtualClock clock;
    EventLoop loop{clock};
    // With 0 as the window argument, no navigation is accepted and the program is never started.
    WebHelper helper(loop, "/bin/true", 0);
    std::unique_ptr<WebView> view = helper.CreateView(true);
    EXPECT_FALSE(view->Navigate("http://127.0.0.1/"));
    EXPECT_FALSE(helper.Running());
}

// A stand-in helper: a shell script on the socket. Answers each navigate to
// a path ending in "/ok" with downloaded and complete, to "/bad" with an error,
// keeps quiet otherwise, and exits on "navigate ... /quit".
class ScriptedHelper : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = std::filesystem::temp_directory_path() / "qvrn-web-test-XXXXXX";
        // mkdtemp rewrites the XXXXXX suffix in place, so pattern holds the created directory's
        // name afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        script = dir + "/helper.sh";
        // The script appends each line to the log, splits it into kind, id, seq and url, and
        // echoes the same id and seq in its answers, so each answer names the load it belongs to.
        std::ofstream(script) << "#!/bin/sh\n"
                                 "while IFS= read -r line <&3; do\n"
                                 "  echo \"$line\" >> " +
                                     dir +
                                     "/log\n"
                                     "  set -- $line; kind=$1 id=$2 seq=$3 url=$4\n"
                                     "  case \"$kind $url\" in\n"
                                     "    'navigate '*/ok) echo \"downloaded $id $seq\" >&3;"
                                     " echo \"complete $id $seq\" >&3 ;;\n"
                                     "    'navigate '*/bad) echo \"error $id $seq 404\" >&3 ;;\n"
                                     "    'navigate '*/quit) exit 0 ;;\n"
                                     "  esac\n"
                                     "done\n";
        // The helper is run as a program, so the script needs execute permission.
        chmod(script.c_str(), 0700);
    }

    void TearDown() override {
        unlink(script.c_str());
        unlink((dir + "/log").c_str());
        // rmdir succeeds only once the script and log files are gone.
        rmdir(dir.c_str());
    }

    std::unique_ptr<WebView> View(WebHelper& helper) {
        std::unique_ptr<WebView> v = helper.CreateView(false);
        v->events.DocumentComplete = [this] { seen.push_back("complete"); };
        v->events.DownloadComplete = [this] { seen.push_back("downloaded"); };
        v->events.NavigateError = [this](int code) {
            seen.push_back("error " + std::to_string(code));
        };
        return v;
    }

    // Turns the loop on the real clock until want events arrived.
    void WaitFor(EventLoop& loop, std::size_t want) {
        // Stops after 500 pumps of 20 ms, about ten seconds, if the events never come.
        for (int i = 0; i < 500 && seen.size() < want; ++i) {
            loop.PumpEvents(20);
        }
    }

    std::string Log() {
        std::ifstream in(dir + "/log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string dir;
    std::string script;
    std::vector<std::string> seen;
};

TEST_F(ScriptedHelper, StartsAtTheFirstNavigationAndReportsEachLoadOnce) {
    RealClock clock;
    EventLoop loop{clock};
    WebHelper helper(loop, script, 77);
    std::unique_ptr<WebView> view = View(helper);
    view->SetRect({10, 20, 82, 80});
    view->SetVisible(true);
    EXPECT_FALSE(helper.Running()) << "nothing starts before a navigation";
    EXPECT_FALSE(view->Navigate("file:///etc/passwd"));
    EXPECT_FALSE(helper.Running());

    ASSERT_TRUE(view->Navigate("http://127.0.0.1/ok"));
    EXPECT_TRUE(helper.Running());
    WaitFor(loop, 2);
    ASSERT_TRUE(view->Navigate("http://127.0.0.1/bad"));
    WaitFor(loop, 3);
    EXPECT_EQ(seen, (std::vector<std::string>{"downloaded", "complete", "error 404"}));
    // The rect and show commands were set before the helper ran, yet the log places them after
    // create and before the first navigate. The view is id 1, 77 is the helper's third constructor
    // argument, and each navigate carries its own sequence number.
    EXPECT_EQ(Log(), "create 1 77 page\n"
                     "rect 1 10 20 82 80\n"
                     "show 1 1\n"
                     "navigate 1 1 http://127.0.0.1/ok\n"
                     "navigate 1 2 http://127.0.0.1/bad\n");
}

TEST_F(ScriptedHelper, AReplacedOrClosedLoadReportsNothing) {
    RealClock clock;
    EventLoop loop{clock};
    WebHelper helper(loop, script, 77);
    std::unique_ptr<WebView> view = View(helper);
    ASSERT_TRUE(view->Navigate("http://127.0.0.1/ok"));
    // The /ok load is replaced before any answer, so its answers are ignored. Closing the view
    // then drops /bad's error, and the next navigation creates view 2.
    ASSERT_TRUE(view->Navigate("http://127.0.0.1/bad")); // replaces the first at once
    view->Close();
    ASSERT_TRUE(view->Navigate("http://127.0.0.1/ok")); // a new view
    WaitFor(loop, 2);
    // Gives answers to the replaced or closed loads time to arrive, so the check would catch any
    // that were reported.
    loop.RunFor(100);
    EXPECT_EQ(seen, (std::vector<std::string>{"downloaded", "complete"}));
    EXPECT_NE(Log().find("close 1"), std::string::npos);
    EXPECT_NE(Log().find("create 2 77 page"), std::string::npos);
}

TEST_F(ScriptedHelper, ALoadThatNeverEndsFailsAfterTheLimit) {
    VirtualClock clock;
    EventLoop loop{clock};
    WebHelper helper(loop, script, 77);
    std::unique_ptr<WebView> view = View(helper);
    ASSERT_TRUE(view->Navigate("http://127.0.0.1/silent"));
    // On the virtual clock nothing is reported one millisecond before the limit. Exactly at the
    // limit one WebErrorTimeout arrives, and a further full limit adds nothing.
    loop.RunFor(WebLoadLimitMs - 1);
    EXPECT_TRUE(seen.empty());
    loop.RunFor(1);
    EXPECT_EQ(seen, std::vector<std::string>{"error " + std::to_string(WebErrorTimeout)});
    loop.RunFor(WebLoadLimitMs);
    EXPECT_EQ(seen.size(), 1u) << "the limit fires once per navigation";
}

TEST_F(ScriptedHelper, AnEndedHelperFailsTheLoadsAndRefusesNewOnes) {
    RealClock clock;
    EventLoop loop{clock};
    WebHelper helper(loop, script, 77);
    std::unique_ptr<WebView> waiting = View(helper);
    // quitting has no handlers, so seen can only hold waiting's WebErrorGone, caused by the helper
    // exiting on /quit.
    std::unique_ptr<WebView> quitting = helper.CreateView(false);
    ASSERT_TRUE(waiting->Navigate("http://127.0.0.1/silent"));
    ASSERT_TRUE(quitting->Navigate("http://127.0.0.1/quit"));
    WaitFor(loop, 1);
    EXPECT_EQ(seen, std::vector<std::string>{"error " + std::to_string(WebErrorGone)});
    EXPECT_FALSE(helper.Running());
    EXPECT_FALSE(waiting->Navigate("http://127.0.0.1/ok"));
}

TEST(WebHelper, AProgramThatCannotStartGivesNoViews) {
    VirtualClock clock;
    EventLoop loop{clock};
    // The path cannot be executed, so the first navigation is refused and nothing runs.
    WebHelper helper(loop, "./no-such-dir/qvrn-web", 77);
    std::unique_ptr<WebView> view = helper.CreateView(false);
    EXPECT_FALSE(view->Navigate("http://127.0.0.1/"));
    EXPECT_FALSE(helper.Running());
}

} // namespace
