// The main window's form: the play area, the scene surface, the panel with
// its bar, chat box and ticker, and the title strip of the skin.
#pragma once

#include <array>

#include "platform/ui/form.h"

class MainForm final : public Form {
public:
    explicit MainForm(Ui& ui) : Form(ui, "MainForm", UiBand::Main) {}

    // Title strip and skin (children of the form).
    UiImage* skin = nullptr;
    std::array<UiImage*, 4> imgClose{};
    std::array<UiImage*, 4> imgMin{};
    UiImage* imgIcon = nullptr;
    UiLabel* lbMove = nullptr;
    UiLabel* lcaption = nullptr;

    UiPictureBox* pic1 = nullptr;
    UiPictureBox* showPic = nullptr; // the scene shows through it
    UiPictureBox* picXia = nullptr;

    // Panel.
    std::array<UiImage*, 12> anNiu{};
    UiLabel* location = nullptr;
    UiImage* lbchat = nullptr;
    std::array<UiListBox*, 2> sysmsg{};
    UiTextBox* chat = nullptr;
    std::array<UiPictureBox*, 3> daojuPic{};

    // Beneath the scene and the panel.
    std::array<UiImage*, 2> tou{};
    std::array<UiImage*, 2> imgTiShi{};
    UiLabel* lblTimeUse0 = nullptr;
    UiLabel* lblTimeUse1 = nullptr;
    UiLabel* lblOutTime0 = nullptr;
    UiLabel* lblOutTime1 = nullptr;
    UiListBox* list1 = nullptr;
    UiImage* timeImg = nullptr;
    UiLabel* number = nullptr;
    std::array<UiImage*, 2> speak{};
    std::array<UiImage*, 2> bird{};
    std::array<UiImage*, 2> ok{};
    UiImage* imgLocation = nullptr;
    UiImage* imgDilan = nullptr;
    UiImage* imgDinglan = nullptr;
    std::array<UiLabel*, 2> nid{};
    std::array<UiLabel*, 2> cash{};
    std::array<UiLabel*, 2> level{};

    UiTimer* fasongTimer = nullptr;
    UiTimer* timerChat = nullptr;

protected:
    void Build() override;
};
