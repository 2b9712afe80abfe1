// The score board and the hall of fame.
#include <algorithm>
#include <string>

#include "platform/text.h"
#include "screen/dialogs.h"

namespace {
constexpr int KeyF5 = 116;

// The position and size arrive in twips; dividing by 15 gives pixels, so 2160 twips becomes 144
// pixels.
UiListBox* AddList(Form& f, const std::string& name, double l, double t, double w, double h) {
    auto* list = &f.Add<UiListBox>(nullptr, name);
    list->Move(l / 15, t / 15, w / 15, h / 15);
    return list;
}

UiImage* AddCloser(Form& f, const std::string& name, double l, double t, double w, double h) {
    auto* img = &f.Add<UiImage>(nullptr, name);
    img->stretch = true;
    img->Move(l / 15, t / 15, w / 15, h / 15);
    img->pointer = UiPointer::Hand;
    return img;
}

// A light-yellow one-line caption at (l, t) pixels.
UiLabel* AddCaption(Form& f, const std::string& name, double l, double t, double w) {
    auto* label = &f.Add<UiLabel>(nullptr, name);
    label->Move(l, t, w, 16);
    label->foreColour = {255, 255, 192, 255};
    label->wordWrap = false;
    return label;
}

// The players' names and faces, `step` pixels apart from (faceLeft, 38).
void AddPlayers(Form& f, std::array<UiLabel*, 2>& id, std::array<UiImage*, 2>& tou, double faceLeft,
                double step) {
    for (int i = 0; i < 2; ++i) {
        std::string n = std::to_string(i);
        id[i] = AddCaption(f, "ID" + n, faceLeft + 40 + step * i, 44, 90);
        tou[i] = &f.Add<UiImage>(nullptr, "Tou" + n);
        tou[i]->stretch = true;
        tou[i]->Move(faceLeft + step * i, 38, 32, 32);
    }
}

// The two close images: the strip across the top and the corner image.
// Their pictures are part of the window's background.
void AddClosers(Form& f, std::array<UiImage*, 2>& image1, double stripWidth, double cornerLeft,
                double cornerWidth, double cornerHeight) {
    image1[1] = AddCloser(f, "Image1_1", 0, -120, stripWidth, 495);
    image1[0] = AddCloser(f, "Image1_0", cornerLeft, -120, cornerWidth, cornerHeight);
    image1[0]->BringToFront();
    for (UiImage* img : image1) {
        img->onClick = [&f] { f.Hide(); };
    }
}

// Returns an empty picture unless gifId is 1 to 6 decimal digits; the length cap keeps std::stoi
// inside int. "12" gives picture 12, while "-3" or "" give none.
UiPicture FacePicture(PlayScreen& s, const std::string& gifId) {
    if (gifId.empty() ||
        !std::all_of(gifId.begin(), gifId.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        gifId.size() > 6) {
        return {};
    }
    return s.host.GifPicture(std::stoi(gifId));
}

// When the current items are a prefix of `lines`, only the new tail is added and the selection
// stays. Otherwise the list is rebuilt. With [a,b] against [a,b,c] only c is added; with [a,x] the
// list is cleared and refilled.
void FillList(UiListBox& list, const std::vector<std::string>& lines) {
    const auto& have = list.Items();
    bool prefix =
        have.size() <= lines.size() && std::equal(have.begin(), have.end(), lines.begin());
    if (!prefix) {
        list.Clear();
    }
    for (std::size_t i = list.Items().size(); i < lines.size(); ++i) {
        list.AddItem(lines[i]);
    }
}

void ShowPlaced(Dialogs& d, Form& f) {
    PlaceResultWindow(d, f);
    f.Show();
    f.BringToFront();
}
} // namespace

// screen and host are declared before the forms, so they are already bound when each form's
// constructor reads d.screen.ui.
Dialogs::Dialogs(PlayScreen& s, DialogHost& h)
    : screen(s), host(h), score(*this), hero(*this), frmPaiLie(*this), frmSet(*this), vosSet(*this),
      frmOtherExit(*this) {}

ScoreForm::ScoreForm(Dialogs& d) : Form(d.screen.ui, "Score"), d_(d) {}

void ScoreForm::Build() {
    PlayScreen& s = d_.screen;
    SetPicture(s.host.DesignPicture("Score"));
    SetBackColour({96, 64, 32, 255});
    // 4725 by 5250 twips is 315 by 350 pixels.
    Move(0, 0, 4725, 5250);
    state[0] = AddList(*this, "State0", 120, 1200, 2160, 3270);
    state[1] = AddList(*this, "State1", 2430, 1200, 2160, 3270);
    state[4] = AddList(*this, "State4", 120, 4590, 2160, 570);
    state[5] = AddList(*this, "State5", 2430, 4560, 2160, 570);
    AddPlayers(*this, id, tou, 16, 154);
    for (int i = 0; i < 2; ++i) {
        id[i]->SetCaption(Gbk(u8"玩家") + std::to_string(i));
    }
    AddClosers(*this, image1, 5055, 4320, 855, 615);
    for (int i : {0, 1, 4, 5}) {
        // F5 in any score list presses Ready and then hides the board.
        state[i]->onKeyDown = [this](int key, int) {
            if (key == KeyF5) {
                AnNiu_Click(d_.screen, ButtonReady);
                Hide();
            }
        };
    }
    // A left press on the window's own surface drags it inside the main window.
    onMouseDown = [this](const UiMouse& m) {
        // Only a left press starts a drag; the grab point is kept in form pixels.
        dragging_ = m.button == MouseLeft;
        grabX_ = m.x;
        grabY_ = m.y;
    };
    onMouseMove = [this](const UiMouse& m) {
        // Any move without the left button held ends the drag.
        if (!dragging_ || !(m.button & MouseLeft)) {
            dragging_ = false;
            return;
        }
        UiRect r = PixelRect();
        // The window is kept inside the main window. With a 315-pixel board in an 800-pixel
        // window, x is clamped to 0..485. The pixel result is multiplied by 15 back to twips for
        // Move.
        double maxX = std::max(0, d_.screen.ui.WindowWidth() - r.w);
        double maxY = std::max(0, d_.screen.ui.WindowHeight() - r.h);
        double x = std::clamp(r.x + m.x - grabX_, 0.0, maxX);
        double y = std::clamp(r.y + m.y - grabY_, 0.0, maxY);
        Move(x * 15, y * 15);
    };
}

void ScoreForm::OnLoad() {
    PlaceResultWindow(d_, *this);
    BringToFront();
}

HeroForm::HeroForm(Dialogs& d) : Form(d.screen.ui, "Hero"), d_(d) {}

void HeroForm::Build() {
    PlayScreen& s = d_.screen;
    SetPicture(s.host.DesignPicture("Hero"));
    SetBackColour({32, 64, 96, 255});
    Move(0, 0, 5100, 5250);
    num = AddList(*this, "Num", 135, 1170, 855, 3390);
    grade[0] = AddList(*this, "Grade0", 1140, 1170, 1830, 3390);
    grade[1] = AddList(*this, "Grade1", 3120, 1170, 1830, 3390);
    AddPlayers(*this, id, tou, 76, 132);
    for (int i = 0; i < 2; ++i) {
        sunScore[i] = AddCaption(*this, "sunScore" + std::to_string(i), 120 + 132.0 * i, 316, 80);
    }
    AddCaption(*this, "LabelTotal", 20, 316, 60)->SetCaption(Gbk(u8"总分："));
    AddClosers(*this, image1, 5295, 4680, 615, 495);
    // Each list's click keeps the other two on the same row, and a double-click loads that row's
    // game sheet.
    std::array<UiListBox*, 3> lists{num, grade[0], grade[1]};
    for (int k = 0; k < 3; ++k) {
        lists[k]->onClick = [this, k] { SyncHeroLists(d_, k); };
        lists[k]->onDblClick = [this, k] { ReloadResultSheet(d_, k); };
    }
}

void HeroForm::OnLoad() {
    PlaceResultWindow(d_, *this);
    for (UiListBox* g : grade) {
        // Each non-empty grade list scrolls to its last line when the window loads.
        if (g->ListCount() > 0) {
            g->SetTopIndex(g->ListCount() - 1);
        }
    }
}

void PlaceResultWindow(Dialogs& d, Form& f) {
    PlayScreen& s = d.screen;
    // The downward shift of 700 twips is scaled by ScaleX, not ScaleY.
    f.Move((s.main.Width() - f.Width()) / 2 + s.main.Left(),
           (s.main.Height() - f.Height()) / 2 + s.main.Top() + 700 * s.ScaleX());
}

void SyncHeroLists(Dialogs& d, int from) {
    HeroForm& h = d.hero;
    std::array<UiListBox*, 3> lists{h.num, h.grade[0], h.grade[1]};
    // `from` must be 0, 1 or 2, in the order Num, Grade(0), Grade(1). The other two lists copy
    // both the selected index and the scroll position.
    UiListBox& src = *lists[static_cast<std::size_t>(from)];
    for (int k = 0; k < 3; ++k) {
        if (k != from) {
            lists[k]->SetListIndex(src.ListIndex());
            lists[k]->SetTopIndex(src.TopIndex());
        }
    }
}

void ReloadResultSheet(Dialogs& d, int from) {
    HeroForm& h = d.hero;
    std::array<UiListBox*, 3> lists{h.num, h.grade[0], h.grade[1]};
    // The game number is the selected row plus one, so row 0 loads game 1.
    int n = lists[static_cast<std::size_t>(from)]->ListIndex() + 1;
    d.screen.host.LoadResultSheet(n);
    ShowPlaced(d, d.score);
}

void ApplyResultWindows(Dialogs& d, const ScoreBoard& score, const HallOfFame& hero) {
    PlayScreen& s = d.screen;
    ScoreForm& sf = d.score;
    HeroForm& hf = d.hero;
    sf.Touch(); // filling a list loads its window, as a first result does
    hf.Touch();
    for (int i : {0, 1, 4, 5}) {
        FillList(*sf.state[static_cast<std::size_t>(i)], score.State[static_cast<std::size_t>(i)]);
    }
    FillList(*hf.num, hero.Num);
    for (std::size_t i = 0; i < 2; ++i) {
        sf.id[i]->SetCaption(score.id[i]);
        sf.tou[i]->SetPicture(FacePicture(s, score.tou[i]));
        FillList(*hf.grade[i], hero.Grade[i]);
        hf.sunScore[i]->SetCaption(hero.sunScore[i]);
        hf.id[i]->SetCaption(hero.id[i]);
        hf.tou[i]->SetPicture(FacePicture(s, hero.tou[i]));
    }
    // Showing and hiding follow changes in the link's flag, not its value. A flag that stays true
    // does not reopen a board the user has closed, while true followed by false hides it.
    if (score.visible != d.scoreShownSeen) {
        d.scoreShownSeen = score.visible;
        score.visible ? ShowPlaced(d, sf) : sf.Hide();
    }
    if (hero.visible != d.heroShownSeen) {
        d.heroShownSeen = hero.visible;
        hero.visible ? ShowPlaced(d, hf) : hf.Hide();
    }
}
