// The web-page window frmweb: 796 x 476 pixels at any layout scale, centred
// on the main window; Picweb with the window's background, the imgclose
// strip across its top and the page browser web_new. It exists only while
// open; each opening loads the page anew.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "screen/web_control.h"

class Ui;

inline constexpr WebRect WebNewRect{8, 20, 780, 450};
inline constexpr const char* GameInfoPath = "/gameinfo/qvrn/index.php";

// Where a form's native views go: shown while the form is visible and the
// window is not minimised, at the form's position plus offset (pixels), under
// the rectangles of the visible forms above it.
WebPlace WebPlaceOf(Ui& ui, Form& form, int offsetX = 0, int offsetY = 0);

class FrmWeb : public Form {
public:
    // makeView gives web_new's view at each load of the window.
    FrmWeb(Ui& ui, std::function<std::unique_ptr<WebView>()> makeView);
    ~FrmWeb() override;

    // The set.ini setting [web] host, e.g. "http://127.0.0.1:8080"; empty:
    // nothing is fetched and ButtonWebPage shows nothing.
    std::string host;
    // Picweb's picture.
    UiPicture background;

    // ButtonWebPage: hides and unloads a visible frmweb, otherwise loads and
    // shows it.
    void ButtonWebPage();
    // Other buttons, minimising, the pattern countdown: only hides; a frmweb
    // that is not loaded stays so.
    void HideWindow();

    UiPictureBox* Picweb() const { return picweb; }
    UiImage* Imgclose() const { return imgclose; }
    WebControl* WebNew() const { return webNew.get(); }

    // Tells web_new's view where the window is and what lies above it; the
    // screen calls it whenever the layers may have changed.
    void PlaceView();

protected:
    void Build() override;
    void OnLoad() override;
    void OnUnload() override;

private:
    void Close();

    std::function<std::unique_ptr<WebView>()> makeView;
    std::unique_ptr<WebView> view;
    std::unique_ptr<WebControl> webNew;
    UiPictureBox* picweb = nullptr;
    UiImage* imgclose = nullptr;
    bool hostWarned = false;
};
