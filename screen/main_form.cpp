/*
 * Creates the main form's control tree once; the layout code sets the positions later. Title
 * controls sit on the form itself. pic1 holds the round widgets, the list and two picture boxes.
 * showPic is see-through and carries each player's name, cash and level labels. picXia is the
 * lower bar, with twelve buttons, the location, chat and message lines, and three item boxes. Two
 * timers are added last.
 */
#include "screen/main_form.h"

#include <string>

#include "platform/text.h"

void MainForm::Build() {
    SetBackColour({0, 0, 0, 255});
    skin = &Add<UiImage>(nullptr, "Skin");
    skin->SetVisible(false);
    // The four close images and the four minimise images each share one spot, and only index 0
    // starts visible.
    for (int i = 0; i < 4; ++i) {
        imgClose[i] = &Add<UiImage>(nullptr, "ImgClose" + std::to_string(i));
        imgMin[i] = &Add<UiImage>(nullptr, "ImgMin" + std::to_string(i));
        imgClose[i]->Move(0, 0, 16, 16);
        imgMin[i]->Move(0, 0, 16, 16);
        imgClose[i]->SetVisible(i == 0);
        imgMin[i]->SetVisible(i == 0);
    }
    imgIcon = &Add<UiImage>(nullptr, "ImgIcon");
    imgIcon->stretch = true;
    lbMove = &Add<UiLabel>(nullptr, "LbMove");
    lbMove->dragsWindow = true;
    lcaption = &Add<UiLabel>(nullptr, "lcaption");
    lcaption->SetCaption("Quorvane");
    lcaption->foreColour = {255, 0, 0, 255};
    lcaption->font = {10.5, true};
    lcaption->wordWrap = false;
    lcaption->Move(0, 0, 70, 16);

    pic1 = &Add<UiPictureBox>(nullptr, "Pic1");
    pic1->SetBackColour({0, 0, 0, 255});
    // The image helper creates images inside pic1. The label helper below also turns word wrap
    // off, and it takes its parent as an argument.
    auto image = [this](const std::string& name) -> UiImage* { return &Add<UiImage>(pic1, name); };
    for (int i = 0; i < 2; ++i) {
        std::string n = std::to_string(i);
        tou[i] = image("Tou" + n);
        imgTiShi[i] = image("imgTiShi" + n);
        speak[i] = image("Speak" + n);
        bird[i] = image("Bird" + n);
        ok[i] = image("OK" + n);
        ok[i]->SetVisible(false);
    }
    imgLocation = image("imgLocation");
    imgDilan = image("imgDilan");
    imgDinglan = image("imgDinglan");
    auto label = [this](UiControl* in, const std::string& name) -> UiLabel* {
        auto* l = &Add<UiLabel>(in, name);
        l->wordWrap = false;
        return l;
    };
    lblTimeUse1 = label(pic1, "lblTimeUse1");
    lblTimeUse0 = label(pic1, "lblTimeUse0");
    lblOutTime1 = label(pic1, "lblOutTime1");
    lblOutTime0 = label(pic1, "lblOutTime0");
    timeImg = image("Time_Img");
    number = label(pic1, "Number");
    number->font = {14, true};
    list1 = &Add<UiListBox>(pic1, "List1");

    showPic = &Add<UiPictureBox>(pic1, "Show_Pic");
    showPic->seeThrough = true; // the scene's surface lies beneath
    for (int i = 0; i < 2; ++i) {
        std::string n = std::to_string(i);
        nid[i] = label(showPic, "Nid" + n);
        cash[i] = label(showPic, "Cash" + n);
        level[i] = label(showPic, "Level" + n);
    }

    picXia = &Add<UiPictureBox>(pic1, "Pic_Xia");
    picXia->SetBackColour({40, 40, 60, 255});
    for (int i = 0; i < 12; ++i) {
        anNiu[i] = &Add<UiImage>(picXia, "AnNiu" + std::to_string(i));
        anNiu[i]->pointer = UiPointer::Hand;
    }
    location = label(picXia, "Location");
    location->foreColour = UiWhite;
    lbchat = &Add<UiImage>(picXia, "Lbchat");
    lbchat->pointer = UiPointer::Hand;
    for (int i = 0; i < 2; ++i) {
        sysmsg[i] = &Add<UiListBox>(picXia, "Sysmsg" + std::to_string(i));
        sysmsg[i]->backColour = {0, 0, 0, 255};
        sysmsg[i]->foreColour = {255, 255, 0, 255};
    }
    chat = &Add<UiTextBox>(picXia, "Chat");
    for (int i = 0; i < 3; ++i) {
        daojuPic[i] = &Add<UiPictureBox>(picXia, "daoju_pic" + std::to_string(i));
    }

    // Timers with intervals 100 and 800; no handlers are set for them here.
    fasongTimer = &AddTimer("fasong_timer", 100);
    timerChat = &AddTimer("TimerChat", 800);
}
