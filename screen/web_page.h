// The web-page window frmweb: 796 x 476 pixels at any layout scale, centred
// on the main window; Picweb's background, the imgclose strip across the top
// and the page browser web_new. It exists only while open; each opening
// loads the page anew.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "screen/web_control.h"

inline constexpr int FrmWebWidth = 796;
inline constexpr int FrmWebHeight = 476;
inline constexpr WebRect WebNewRect{8, 20, 780, 450};
inline constexpr WebRect ImgCloseRect{0, 0, 796, 20};
inline constexpr const char* GameInfoPath = "/gameinfo/qvrn/index.php";

class FrmWeb {
public:
    // makeView gives web_new's view at each creation.
    explicit FrmWeb(std::function<std::unique_ptr<WebView>()> makeView);
    ~FrmWeb();

    // The set.ini setting [web] host, e.g. "http://127.0.0.1:8080"; empty:
    // nothing is fetched and ButtonWebPage shows nothing.
    std::string host;

    // The main window's inner size in pixels; the layers above frmweb.
    void SetMainWindow(int width, int height);
    void SetAbove(std::vector<WebRect> rects);

    // ButtonWebPage: hides and destroys a visible frmweb, otherwise creates
    // and shows it.
    void ButtonWebPage();
    // Other buttons, minimising, the pattern countdown: only hides; a frmweb
    // that does not exist stays so.
    void Hide();
    // imgclose Click and DblClick: hides and destroys.
    void ImgCloseClick() { Destroy(); }
    void ImgCloseDblClick() { Destroy(); }

    bool Created() const { return page != nullptr; }
    bool Visible() const { return page && visible; }
    // Pixels of the main window.
    WebRect Rect() const { return rect; }
    WebControl* WebNew() { return page ? &page->control : nullptr; }

private:
    struct Page {
        explicit Page(std::unique_ptr<WebView> v) : view(std::move(v)), control(*view) {}
        std::unique_ptr<WebView> view;
        WebControl control;
    };

    void Load();
    void Destroy();
    void Place();

    std::function<std::unique_ptr<WebView>()> makeView;
    std::unique_ptr<Page> page;
    bool visible = false;
    int mainWidth = 1024;
    int mainHeight = 768;
    WebRect rect{0, 0, FrmWebWidth, FrmWebHeight};
    std::vector<WebRect> above;
    bool hostWarned = false;
};
