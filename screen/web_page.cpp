#include "screen/web_page.h"

#include <cstdio>

#include "platform/ui/ui.h"

WebPlace WebPlaceOf(Ui& ui, Form& form, int offsetX, int offsetY) {
    WebPlace place;
    place.formVisible = ui.WindowState() == UiWindowState::Normal &&
                        (form.Visible() || (&form == ui.MainForm() && form.Loaded()));
    if (!form.Loaded()) {
        return place; // asking for its position would load it
    }
    UiRect r = form.PixelRect();
    place.formX = r.x + offsetX;
    place.formY = r.y + offsetY;
    bool above = false;
    for (Form* f : ui.FormsInOrder()) {
        if (above) {
            UiRect o = f->PixelRect();
            place.above.push_back({o.x, o.y, o.w, o.h});
        }
        above = above || f == &form;
    }
    return place;
}

FrmWeb::FrmWeb(Ui& ui, std::function<std::unique_ptr<WebView>()> make)
    : Form(ui, "frmweb"), makeView(std::move(make)) {}

FrmWeb::~FrmWeb() {
    Close();
}

void FrmWeb::ButtonWebPage() {
    if (Visible()) {
        Hide();
        Unload();
        return;
    }
    std::string url = host + GameInfoPath;
    if (host.empty() || !WebAddressAllowed(url)) {
        if (!host.empty() && !hostWarned) {
            std::fprintf(stderr, "qvrn: the [web] host setting is not an http address: %s\n",
                         host.c_str());
            hostWarned = true;
        }
        return;
    }
    Show();
    PlaceView();
}

void FrmWeb::HideWindow() {
    if (Loaded()) { // hiding must not load it
        Hide();
        PlaceView();
    }
}

void FrmWeb::Build() {
    picweb = &Add<UiPictureBox>(nullptr, "Picweb");
    imgclose = &Add<UiImage>(picweb, "imgclose");
    // A click, then the double click's second press: the first unloads the
    // window once its handler returns, and the second finds no control.
    imgclose->onClick = [this] {
        Hide();
        Unload();
    };
    imgclose->onDblClick = imgclose->onClick;
}

void FrmWeb::OnLoad() {
    Move(Left(), Top(), 11940, 7140);
    picweb->Move(0, 0, 796, 476);
    picweb->SetPicture(background);
    imgclose->Move(0, 0, 796, 20);
    Ui& ui = GetUi();
    Form* main = ui.MainForm();
    double mainWidth = main ? main->Width() : TwipsFromPixels(ui.WindowWidth());
    double mainHeight = main ? main->Height() : TwipsFromPixels(ui.WindowHeight());
    Move((mainWidth - Width()) / 2, (mainHeight - Height()) / 2);

    // Kept: each load is a new view, so each opening loads the page anew.
    view = makeView();
    webNew = std::make_unique<WebControl>(*view);
    WebControl& w = *webNew;
    view->events.DocumentComplete = [&w] { w.SetVisible(true); };
    view->events.DownloadComplete = [&w] { w.SetVisible(true); };
    view->events.NavigateError = [&w](int) { w.SetVisible(false); };
    w.SetRect(WebNewRect);
    w.SetVisible(false); // until its page has loaded: the background shows
    PlaceView();
    view->Navigate(host + GameInfoPath);
    view->BringToFront();
    BringToFront();
}

void FrmWeb::OnUnload() {
    Close();
}

void FrmWeb::Close() {
    if (view) {
        // Ends the transfer; no event reaches the unloaded window.
        view->Close();
        webNew.reset();
        view.reset();
    }
}

void FrmWeb::PlaceView() {
    if (webNew) {
        webNew->SetPlace(WebPlaceOf(GetUi(), *this));
    }
}
