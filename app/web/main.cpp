// qvrn-web: shows the client's web views as X11 child windows of its main
// window. Reads one command a line from the socket given by --socket and
// answers each navigation with one line (an error after --limit ms at the
// latest); exits when the socket closes.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <sys/socket.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

#include "platform/web.h"

namespace {

// Views wait outside the parent until their first page has painted, so the
// toolkit's grey background never shows.
constexpr int ParkedAt = -20000;
constexpr guint PlaceDelayMs = 150;

enum class Phase { Idle, Requested, Started, Done };

struct View {
    int id = 0;
    bool banner = false;
    GtkWidget* window = nullptr;
    WebKitWebView* web = nullptr;
    int x = 0, y = 0, w = 1, h = 1;
    bool visible = false;
    bool placed = false;
    guint placeTimer = 0;
    guint limitTimer = 0;
    unsigned long seq = 0;
    Phase phase = Phase::Idle;
};

int sock = -1;
guint loadLimitMs = WebLoadLimitMs; // the client's, so both give up together
std::string input;
WebKitWebContext* context = nullptr;
std::map<int, View*> views;

Display* XDisplayOf() {
    return gdk_x11_display_get_xdisplay(gdk_display_get_default());
}

void Answer(const std::string& line) {
    std::string out = line + "\n";
    const char* p = out.data();
    std::size_t left = out.size();
    while (left > 0) {
        ssize_t n = send(sock, p, left, MSG_NOSIGNAL);
        if (n <= 0) {
            return; // the client is gone; the read side ends the program
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

// The one answer that ends the current navigation: an error is the last
// event, and no error page completes after it.
void Finish(View* v, const char* kind, int code = 0) {
    if (v->phase == Phase::Idle || v->phase == Phase::Done) {
        return;
    }
    v->phase = Phase::Done;
    if (v->limitTimer) {
        g_source_remove(v->limitTimer);
        v->limitTimer = 0;
    }
    std::string head = std::to_string(v->id) + " " + std::to_string(v->seq);
    if (std::strcmp(kind, "complete") == 0) {
        Answer("downloaded " + head);
        Answer("complete " + head);
    } else {
        Answer("error " + head + " " + std::to_string(code));
    }
}

void Place(View* v) {
    if (v->placed) {
        gtk_window_move(GTK_WINDOW(v->window), v->x, v->y);
    } else {
        gtk_window_move(GTK_WINDOW(v->window), ParkedAt, ParkedAt);
    }
    gtk_window_resize(GTK_WINDOW(v->window), v->w, v->h);
}

// Key presses over a banner go to the main window instead: neither the core
// nor the XI2 mask of the view's windows may ask for them.
void StripKeys(Display* dpy, Window win) {
    XWindowAttributes attrs;
    if (XGetWindowAttributes(dpy, win, &attrs)) {
        XSelectInput(dpy, win, attrs.your_event_mask & ~(KeyPressMask | KeyReleaseMask));
    }
    int count = 0;
    XIEventMask* masks = XIGetSelectedEvents(dpy, win, &count);
    if (masks) {
        for (int i = 0; i < count; ++i) {
            if (masks[i].mask_len * 8 > XI_KeyRelease) {
                XIClearMask(masks[i].mask, XI_KeyPress);
                XIClearMask(masks[i].mask, XI_KeyRelease);
            }
        }
        XISelectEvents(dpy, win, masks, count);
        XFree(masks);
    }
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(dpy, win, &root, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n; ++i) {
            StripKeys(dpy, children[i]);
        }
        if (children) {
            XFree(children);
        }
    }
}

void ApplyVisible(View* v) {
    if (v->visible) {
        gtk_widget_show_all(v->window);
        if (v->banner) {
            StripKeys(XDisplayOf(), GDK_WINDOW_XID(gtk_widget_get_window(v->window)));
        }
    } else {
        gtk_widget_hide(v->window);
    }
}

gboolean OnPlace(gpointer data) {
    auto* v = static_cast<View*>(data);
    v->placeTimer = 0;
    v->placed = true;
    Place(v);
    return G_SOURCE_REMOVE;
}

gboolean OnLimit(gpointer data) {
    auto* v = static_cast<View*>(data);
    v->limitTimer = 0;
    Finish(v, "error", WebErrorTimeout);
    webkit_web_view_stop_loading(v->web);
    return G_SOURCE_REMOVE;
}

void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* v = static_cast<View*>(data);
    if (event == WEBKIT_LOAD_STARTED && v->phase == Phase::Requested) {
        v->phase = Phase::Started;
    }
    if (event == WEBKIT_LOAD_COMMITTED && !v->placed && !v->placeTimer) {
        v->placeTimer = g_timeout_add(PlaceDelayMs, OnPlace, v);
    }
    if (event != WEBKIT_LOAD_FINISHED || v->phase != Phase::Started) {
        return;
    }
    // A 404 is a finished load: the status decides.
    guint status = 0;
    if (WebKitWebResource* main = webkit_web_view_get_main_resource(v->web)) {
        if (WebKitURIResponse* response = webkit_web_resource_get_response(main)) {
            status = webkit_uri_response_get_status_code(response);
        }
    }
    if (status >= 400) {
        Finish(v, "error", static_cast<int>(status));
    } else if (status == 0) {
        Finish(v, "error", WebErrorNetwork);
    } else {
        Finish(v, "complete");
    }
}

gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
    auto* v = static_cast<View*>(data);
    // Cancelled loads are replaced or stopped ones, answered where that happened.
    if (!g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) &&
        v->phase == Phase::Started) {
        // The engine refuses some redirects itself (to file:, say).
        Finish(v, "error", uri && !WebAddressAllowed(uri) ? WebErrorRefused : WebErrorNetwork);
    }
    return TRUE; // no built-in error page
}

gboolean OnTlsError(WebKitWebView*, gchar*, GTlsCertificate*, GTlsCertificateFlags, gpointer data) {
    Finish(static_cast<View*>(data), "error", WebErrorNetwork);
    return TRUE;
}

// Empty frames, which load nothing.
bool Placeholder(const char* uri) {
    return std::strcmp(uri, "about:blank") == 0 || std::strcmp(uri, "about:srcdoc") == 0;
}

gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer data) {
    auto* v = static_cast<View*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(nav);
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        if (uri && (WebAddressAllowed(uri) || Placeholder(uri))) {
            return FALSE; // the default: use
        }
        webkit_policy_decision_ignore(decision);
        // A refused navigation reports nothing by itself: a redirect of the
        // load in progress fails it; anything else is just not followed.
        if (webkit_navigation_action_is_redirect(action)) {
            Finish(v, "error", WebErrorRefused);
        }
        return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        if (!webkit_response_policy_decision_is_mime_type_supported(response)) {
            // Would be a download.
            webkit_policy_decision_ignore(decision);
            if (webkit_response_policy_decision_is_main_frame_main_resource(response)) {
                Finish(v, "error", WebErrorRefused);
            }
            return TRUE;
        }
    }
    return FALSE;
}

GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) {
    return nullptr; // no new windows
}

gboolean OnPermission(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
    webkit_permission_request_deny(request);
    return TRUE;
}

void OnDownload(WebKitWebContext*, WebKitDownload* download, gpointer) {
    webkit_download_cancel(download);
}

// Also the end of a redirect to file:, which the page process does not survive.
void OnWebProcessGone(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
    Finish(static_cast<View*>(data), "error", WebErrorNetwork);
}

View* Find(int id) {
    auto it = views.find(id);
    return it == views.end() ? nullptr : it->second;
}

void Create(int id, unsigned long parent, const std::string& kind) {
    if (Find(id) || parent == 0) {
        return;
    }
    auto* v = new View;
    v->id = id;
    v->banner = kind == "banner";
    v->window = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_window_move(GTK_WINDOW(v->window), ParkedAt, ParkedAt);
    gtk_window_set_default_size(GTK_WINDOW(v->window), 1, 1);

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_javascript(settings, TRUE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    // Plugins: this engine has none to switch off.
    GtkWidget* web = GTK_WIDGET(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings, nullptr));
    g_object_unref(settings);
    v->web = WEBKIT_WEB_VIEW(web);
    g_signal_connect(web, "load-changed", G_CALLBACK(OnLoadChanged), v);
    g_signal_connect(web, "load-failed", G_CALLBACK(OnLoadFailed), v);
    g_signal_connect(web, "load-failed-with-tls-errors", G_CALLBACK(OnTlsError), v);
    g_signal_connect(web, "decide-policy", G_CALLBACK(OnDecidePolicy), v);
    g_signal_connect(web, "create", G_CALLBACK(OnCreate), v);
    g_signal_connect(web, "permission-request", G_CALLBACK(OnPermission), v);
    g_signal_connect(web, "web-process-terminated", G_CALLBACK(OnWebProcessGone), v);
    gtk_container_add(GTK_CONTAINER(v->window), web);

    // Reparent before showing: a window shown first ends unmapped under a
    // window manager.
    gtk_widget_realize(v->window);
    Display* dpy = XDisplayOf();
    XReparentWindow(dpy, GDK_WINDOW_XID(gtk_widget_get_window(v->window)), parent, ParkedAt,
                    ParkedAt);
    XSync(dpy, False);
    gtk_widget_show_all(v->window);
    views[id] = v;
    ApplyVisible(v);
}

void Navigate(View* v, unsigned long seq, const std::string& url) {
    v->phase = Phase::Done; // answers of the replaced load are not for this one
    v->seq = seq;
    if (v->limitTimer) {
        g_source_remove(v->limitTimer);
        v->limitTimer = 0;
    }
    v->phase = Phase::Requested;
    if (!WebAddressAllowed(url)) {
        Finish(v, "error", WebErrorRefused);
        return;
    }
    v->limitTimer = g_timeout_add(loadLimitMs, OnLimit, v);
    webkit_web_view_load_uri(v->web, url.c_str());
}

void Close(View* v) {
    views.erase(v->id);
    if (v->placeTimer) {
        g_source_remove(v->placeTimer);
    }
    if (v->limitTimer) {
        g_source_remove(v->limitTimer);
    }
    gtk_widget_destroy(v->window);
    delete v;
}

// The colour that covers most of the view as it shows on screen.
void Snapshot(View* v, const std::string& tag) {
    Display* dpy = XDisplayOf();
    GdkWindow* gdkwin = gtk_widget_get_window(v->window);
    Window xwin = GDK_WINDOW_XID(gdkwin);
    Window root;
    int x = 0, y = 0;
    unsigned int w = 0, h = 0, border = 0, depth = 0;
    XGetGeometry(dpy, xwin, &root, &x, &y, &w, &h, &border, &depth);
    XWindowAttributes attrs{};
    XGetWindowAttributes(dpy, xwin, &attrs);
    bool mapped = attrs.map_state == IsViewable && v->placed && x > ParkedAt / 2;
    std::map<guint32, int> counts;
    int total = 0;
    if (mapped) {
        if (GdkPixbuf* pix = gdk_pixbuf_get_from_window(gdkwin, 0, 0, static_cast<int>(w),
                                                        static_cast<int>(h))) {
            int channels = gdk_pixbuf_get_n_channels(pix);
            int stride = gdk_pixbuf_get_rowstride(pix);
            const guchar* pixels = gdk_pixbuf_get_pixels(pix);
            for (int row = 0; row < gdk_pixbuf_get_height(pix); ++row) {
                for (int col = 0; col < gdk_pixbuf_get_width(pix); ++col) {
                    const guchar* p = pixels + row * stride + col * channels;
                    ++counts[(guint32(p[0]) << 16) | (guint32(p[1]) << 8) | p[2]];
                    ++total;
                }
            }
            g_object_unref(pix);
        }
    }
    guint32 colour = 0;
    int most = 0;
    for (auto [c, n] : counts) {
        if (n > most) {
            colour = c;
            most = n;
        }
    }
    char line[160];
    std::snprintf(line, sizeof line, "snapshot %d %s %d %d %d %u %u %06x %d", v->id, tag.c_str(),
                  mapped ? 1 : 0, x, y, w, h, colour, total ? most * 1000 / total : 0);
    Answer(line);
}

void Command(const std::string& line) {
    std::istringstream words(line);
    std::string kind;
    int id = 0;
    words >> kind >> id;
    if (kind == "create") {
        unsigned long parent = 0;
        std::string viewKind;
        words >> parent >> viewKind;
        Create(id, parent, viewKind);
        return;
    }
    View* v = Find(id);
    if (!v) {
        return;
    }
    if (kind == "navigate") {
        unsigned long seq = 0;
        std::string url;
        words >> seq >> url;
        Navigate(v, seq, url);
    } else if (kind == "rect") {
        words >> v->x >> v->y >> v->w >> v->h;
        v->w = v->w < 1 ? 1 : v->w;
        v->h = v->h < 1 ? 1 : v->h;
        Place(v);
    } else if (kind == "show") {
        int on = 0;
        words >> on;
        v->visible = on != 0;
        ApplyVisible(v);
    } else if (kind == "raise") {
        gdk_window_raise(gtk_widget_get_window(v->window));
    } else if (kind == "close") {
        Close(v);
    } else if (kind == "snapshot") {
        std::string tag;
        words >> tag;
        Snapshot(v, tag);
    }
}

gboolean OnSocket(gint fd, GIOCondition, gpointer) {
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) {
        gtk_main_quit(); // the client has gone
        return G_SOURCE_REMOVE;
    }
    input.append(buf, static_cast<std::size_t>(n));
    std::size_t nl;
    while ((nl = input.find('\n')) != std::string::npos) {
        std::string line = input.substr(0, nl);
        input.erase(0, nl + 1);
        Command(line);
    }
    return G_SOURCE_CONTINUE;
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--socket") == 0) {
            sock = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--limit") == 0) {
            loadLimitMs = static_cast<guint>(std::strtoul(argv[i + 1], nullptr, 10));
        }
    }
    if (sock < 0) {
        std::fprintf(stderr, "usage: qvrn-web --socket FD [--limit MS]\n");
        return 2;
    }
    // Without compositing a view costs less memory and has its pixels on
    // screen when its load finishes.
    g_setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", FALSE);
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "qvrn-web: no X11 display\n");
        return 1;
    }
    // Nothing of the pages is written to disk.
    context = webkit_web_context_new_ephemeral();
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    webkit_website_data_manager_set_tls_errors_policy(
        webkit_web_context_get_website_data_manager(context), WEBKIT_TLS_ERRORS_POLICY_FAIL);
    g_signal_connect(context, "download-started", G_CALLBACK(OnDownload), nullptr);
    g_unix_fd_add(sock, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), OnSocket,
                  nullptr);
    gtk_main();
    while (!views.empty()) {
        Close(views.begin()->second);
    }
    g_object_unref(context);
    return 0;
}
