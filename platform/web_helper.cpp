/*
 * Client side of the web views: one shared Impl starts the helper process at the first allowed
 * navigation, then exchanges newline-ended text lines with it over a socket watched by the event
 * loop. Each HelperView holds a shared pointer to Impl, registers itself in Impl::views under a
 * numeric id when it first navigates, and sends create, rect, show, navigate, raise and close
 * commands. Replies carry the view id and the navigation's sequence number; Dispatch routes them
 * to the view, which drops answers of replaced navigations. When the socket ends, End unregisters
 * every view and reports WebErrorGone for loads in progress; the WebHelper destructor does the
 * same without reporting, then reaps the process.
 */
#include <SDL.h>
#include <SDL_syswm.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

#include "platform/event_loop.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/web.h"

namespace {

// The descriptor the helper reads its end of the socket pair from.
constexpr int HelperFd = 3;

class HelperView;

} // namespace

// Shared by the client and each view, so views may outlive WebHelper; the destructor sets loop to
// null, which is how views learn the client is gone.
struct WebHelper::Impl : std::enable_shared_from_this<WebHelper::Impl> {
    EventLoop* loop = nullptr; // null once the client is gone
    std::string program;
    std::uint64_t parent = 0;
    std::uint32_t loadLimitMs = WebLoadLimitMs;
    int pid = -1;
    int fd = -1;
    WatchId watch = 0;
    bool ended = false; // could not start, or has ended: no more views
    // Bytes queued for the socket that send has not taken yet.
    std::string out;
    // Received bytes after the last newline, waiting for the rest of their line.
    std::string in;
    int nextId = 1;
    // Views that have a helper window; a view erases itself on Close, and End and the destructor
    // empty the map before calling Lost.
    std::map<int, HelperView*> views;
    int nextTag = 1;
    // Pending snapshot requests by tag: the view id and the callback; End clears them without
    // calling any.
    std::map<int, std::pair<int, std::function<void(const WebSnapshot&)>>> snapshots;

    bool Start();
    void Send(const std::string& line);
    void Flush();
    void OnReady(unsigned ready);
    void Dispatch(const std::string& line);
    void End(const char* why);
};

namespace {

class HelperView : public WebView {
public:
    HelperView(std::shared_ptr<WebHelper::Impl> helper, bool banner)
        : impl(std::move(helper)), banner(banner) {
        limit = impl->loop->AddTimer(impl->loadLimitMs, [this] { OnLimit(); });
    }

    ~HelperView() override {
        // Close erases this view from Impl::views before the object dies, so Dispatch never
        // reaches a destroyed view.
        Close();
        if (impl->loop) {
            impl->loop->RemoveTimer(limit);
        }
    }

    bool Navigate(const std::string& url) override {
        // Start returns true at once when the helper already runs, false when it has ended or
        // cannot start.
        if (!WebAddressAllowed(url) || !impl->Start()) {
            return false;
        }
        // The first navigation creates the helper window, then sends the stored rectangle and
        // visibility, which SetRect and SetVisible only recorded while id was 0.
        if (id == 0) {
            id = impl->nextId++;
            impl->views[id] = this;
            impl->Send("create " + std::to_string(id) + " " + std::to_string(impl->parent) +
                       (banner ? " banner" : " page"));
            SendRect();
            SendVisible();
        }
        // Answers carry this number; Answer ignores those of an earlier navigation.
        ++seq;
        loading = true;
        impl->Send("navigate " + Id() + " " + std::to_string(seq) + " " + url);
        impl->loop->SetTimerEnabled(limit, false);
        impl->loop->SetTimerEnabled(limit, true);
        return true;
    }

    void SetRect(WebRect r) override {
        rect = r;
        SendRect();
    }

    void SetVisible(bool on) override {
        visible = on;
        SendVisible();
    }

    void BringToFront() override {
        if (id != 0) {
            impl->Send("raise " + Id());
        }
    }

    void Close() override {
        // Stops the load first, so no timeout fires later; a Navigate after this creates a new
        // helper window under a new id.
        StopLoading();
        if (id != 0) {
            impl->Send("close " + Id());
            impl->views.erase(id);
            id = 0;
        }
    }

    int ViewId() const { return id; }

    // One answer of the helper about this view.
    void Answer(const std::string& kind, std::uint32_t answerSeq, int code) {
        // After navigations 1 and 2, an answer tagged 1 is dropped; after complete, error or
        // Close, loading is false and every later answer is dropped.
        if (!loading || answerSeq != seq) {
            return; // a replaced or ended navigation
        }
        // Does not stop loading: the limit timer keeps running until complete or error.
        if (kind == "downloaded") {
            if (events.DownloadComplete) {
                events.DownloadComplete();
            }
        } else if (kind == "complete") {
            StopLoading();
            if (events.DocumentComplete) {
                events.DocumentComplete();
            }
        } else if (kind == "error") {
            Fail(code);
        }
    }

    // The helper has ended: its windows are gone. With report, a load in
    // progress ends with an error.
    void Lost(bool report) {
        // No close is sent, since the helper is gone; End and the destructor have already erased
        // this view from the map.
        id = 0;
        bool wasLoading = loading;
        StopLoading();
        // Only End passes report; the destructor passes false, so no event runs while the client
        // is torn down.
        if (wasLoading && report && events.NavigateError) {
            events.NavigateError(WebErrorGone);
        }
    }

private:
    std::string Id() const { return std::to_string(id); }

    void SendRect() {
        if (id != 0) {
            impl->Send("rect " + Id() + " " + std::to_string(rect.x) + " " +
                       std::to_string(rect.y) + " " + std::to_string(rect.w) + " " +
                       std::to_string(rect.h));
        }
    }

    void SendVisible() {
        if (id != 0) {
            impl->Send("show " + Id() + (visible ? " 1" : " 0"));
        }
    }

    void StopLoading() {
        loading = false;
        if (impl->loop) {
            impl->loop->SetTimerEnabled(limit, false);
        }
    }

    void Fail(int code) {
        StopLoading();
        if (events.NavigateError) {
            events.NavigateError(code);
        }
    }

    // A load that never ends would leave a banner over the bar for good.
    void OnLimit() {
        if (loading) {
            Fail(WebErrorTimeout);
        }
    }

    std::shared_ptr<WebHelper::Impl> impl;
    bool banner;
    int id = 0; // 0 = no window in the helper
    WebRect rect;
    bool visible = false;
    // Starts at 0, so the first navigation sends 1.
    std::uint32_t seq = 0;
    bool loading = false;
    TimerId limit = 0;
};

} // namespace

bool WebHelper::Impl::Start() {
    // An open socket means the helper runs.
    if (fd >= 0) {
        return true;
    }
    // ended is also set by the constructor when there is no parent window, so no process is ever
    // started then.
    if (ended || !loop) {
        return false;
    }
    // The helper gets "--socket 3" and its end of the socket pair on descriptor 3.
    ProcessStart p =
        StartProcessWithSocket(program, {"--socket", std::to_string(HelperFd)}, HelperFd);
    if (!p.started) {
        std::fprintf(stderr, "qvrn: no web views: %s\n", p.error.c_str());
        ended = true;
        return false;
    }
    pid = p.pid;
    fd = p.socket;
    // Read interest only; Flush adds write interest while output is queued.
    watch = loop->WatchFd(fd, FdRead, [this](unsigned ready) { OnReady(ready); });
    return true;
}

void WebHelper::Impl::Send(const std::string& line) {
    if (fd < 0) {
        return;
    }
    out += line;
    out += '\n';
    Flush();
}

void WebHelper::Impl::Flush() {
    while (!out.empty()) {
        // MSG_NOSIGNAL makes a closed peer give EPIPE instead of raising SIGPIPE.
        ssize_t n = send(fd, out.data(), out.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                out.clear(); // the read side sees the end
            }
            // On EAGAIN the rest stays in out; write interest is set below and OnReady flushes
            // again.
            break;
        }
        out.erase(0, static_cast<std::size_t>(n));
    }
    loop->SetWatchEvents(watch, out.empty() ? FdRead : FdRead | FdWrite);
}

void WebHelper::Impl::OnReady(unsigned ready) {
    auto keep = shared_from_this(); // a handler may end the client
    if (ready & FdWrite) {
        Flush();
    }
    // FdError falls through to recv, which reports the error or end.
    if (!(ready & (FdRead | FdError))) {
        return;
    }
    char buf[4096];
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    // Nothing to read after all; the watch fires again later.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        return;
    }
    // 0 bytes means the helper closed its end; any other error also ends it.
    if (n <= 0) {
        End("the web helper ended");
        return;
    }
    in.append(buf, static_cast<std::size_t>(n));
    std::size_t nl;
    // A handler may end the helper client's views; each line looks its view up afresh.
    while (fd >= 0 && (nl = in.find('\n')) != std::string::npos) {
        std::string line = in.substr(0, nl);
        in.erase(0, nl + 1);
        Dispatch(line);
    }
}

// Lines are "snapshot ID TAG MAPPED X Y W H COLOUR PERMILLE" with COLOUR in hex, or "KIND ID SEQ
// CODE" for a view.
void WebHelper::Impl::Dispatch(const std::string& line) {
    std::istringstream words(line);
    std::string kind;
    int id = 0;
    words >> kind >> id;
    if (kind == "snapshot") {
        int tag = 0;
        int mapped = 0;
        WebSnapshot s;
        words >> tag >> mapped >> s.rect.x >> s.rect.y >> s.rect.w >> s.rect.h >> std::hex >>
            s.colour >> std::dec >> s.permille;
        auto it = snapshots.find(tag);
        // words stays true only when every field parsed; a malformed answer leaves the request
        // pending.
        if (it != snapshots.end() && words) {
            // Taken out and erased before the call, so the callback may request another snapshot.
            auto done = std::move(it->second.second);
            snapshots.erase(it);
            s.mapped = mapped != 0;
            done(s);
        }
        return;
    }
    std::uint32_t seq = 0;
    int code = 0;
    // A line without a sequence leaves seq at 0, which matches no navigation in progress, since
    // Navigate numbers from 1.
    words >> seq >> code;
    auto it = views.find(id);
    // Answers for closed views or unknown ids are ignored.
    if (it != views.end()) {
        it->second->Answer(kind, seq, code);
    }
}

void WebHelper::Impl::End(const char* why) {
    // Runs once; later calls find the socket closed.
    if (fd < 0) {
        return;
    }
    std::fprintf(stderr, "qvrn: %s; no more web views\n", why);
    loop->Unwatch(watch);
    close(fd);
    fd = -1;
    ended = true;
    // Pending snapshot callbacks are dropped without being called.
    snapshots.clear();
    // A handler may destroy other views: take them one at a time.
    while (!views.empty()) {
        HelperView* view = views.begin()->second;
        views.erase(views.begin());
        view->Lost(true);
    }
}

WebHelper::WebHelper(EventLoop& loop, std::string program, std::uint64_t parentWindow,
                     std::uint32_t loadLimitMs)
    : impl(std::make_shared<Impl>()) {
    impl->loop = &loop;
    impl->loadLimitMs = loadLimitMs;
    impl->program = std::move(program);
    impl->parent = parentWindow;
    // Without a parent window the client is ended from the start: Start always fails and every
    // Navigate returns false.
    if (parentWindow == 0) {
        std::fprintf(stderr, "qvrn: the window is not on X11; web pages are not shown\n");
        impl->ended = true;
    }
}

WebHelper::~WebHelper() {
    if (impl->fd >= 0) {
        impl->loop->Unwatch(impl->watch);
        close(impl->fd); // the helper exits when its socket closes
        impl->fd = -1;
    }
    impl->ended = true;
    // Views are only detached here; they stay alive and keep their shared Impl.
    while (!impl->views.empty()) {
        HelperView* view = impl->views.begin()->second;
        impl->views.erase(impl->views.begin());
        view->Lost(false);
    }
    if (impl->pid > 0) {
        // Give it a moment to take its web processes down, then insist.
        for (int i = 0; i < 150 && !ReapProcess(impl->pid, false); ++i) {
            // At most 150 × 20 ms = 3 s of sleeping before the kill.
            usleep(20000);
        }
        if (!ReapProcess(impl->pid, false)) {
            kill(impl->pid, SIGKILL);
            ReapProcess(impl->pid, true);
        }
    }
    // Views that outlive the client then refuse Start and skip the loop in StopLoading and their
    // destructor.
    impl->loop = nullptr;
}

std::unique_ptr<WebView> WebHelper::CreateView(bool banner) {
    return std::make_unique<HelperView>(impl, banner);
}

void WebHelper::RequestSnapshot(WebView& view, std::function<void(const WebSnapshot&)> done) {
    // Views of another type, views with no helper window, and a stopped helper get no answer: done
    // is never called.
    auto* v = dynamic_cast<HelperView*>(&view);
    if (!v || v->ViewId() == 0 || impl->fd < 0) {
        return;
    }
    // The tag tells apart several requests in flight, also for the same view.
    int tag = impl->nextTag++;
    impl->snapshots[tag] = {v->ViewId(), std::move(done)};
    impl->Send("snapshot " + std::to_string(v->ViewId()) + " " + std::to_string(tag));
}

bool WebHelper::Running() const {
    return impl->fd >= 0;
}

std::uint64_t WebParentWindow(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo needs info.version filled in first.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return 0;
    }
    return static_cast<std::uint64_t>(info.info.x11.window);
}

std::string WebHelperPath() {
    std::optional<ProgramFolder> folder = ExecutableFolder();
    // Without a known program folder, the bare name is returned.
    return folder ? folder->path + "/qvrn-web" : std::string("qvrn-web");
}
