// The small windows of the play screen: the score board, the hall of fame,
// the pattern chooser, the settings window, the sound switches and the
// notice back to the hall.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "link/result_sheet.h"
#include "platform/dialog.h"
#include "platform/keyboard.h"
#include "screen/play_screen.h"
#include "services/key_bindings.h"
#include "services/sound.h"

// What the dialogs need beyond the play screen's host; the program wires it
// over the client, tests record it.
class DialogHost {
public:
    virtual ~DialogHost() = default;
    virtual KeyBindings& Bindings() = 0;
    // The switches (-1 on, 0 off), the volume and the music buffer; effects
    // are played through the screen host.
    virtual SoundState& Sound() = 0;
    // The settings window's own keyboard device.
    virtual Keyboard& SettingsKeyboard() = 0;
    virtual MessageBoxes& Boxes() = 0;
    virtual ProgramFolder Folder() const = 0; // set.ini lies here
    virtual std::string OwnVoiceBase() const = 0;
    // imgOK and imgCancel of the notice: the link's way back to the hall.
    virtual void CloseNotice() = 0;
};

struct Dialogs;

// The score board (315 x 350 pixels): State(0), (1) sheets, (4), (5) totals.
class ScoreForm final : public Form {
public:
    explicit ScoreForm(Dialogs& d);
    std::array<UiListBox*, 6> state{}; // 2 and 3 stay empty
    std::array<UiLabel*, 2> id{};
    std::array<UiImage*, 2> tou{};
    std::array<UiImage*, 2> image1{};

protected:
    void Build() override;
    void OnLoad() override;

private:
    Dialogs& d_;
    // The drag: the press point in form pixels while the left button is held.
    bool dragging_ = false;
    double grabX_ = 0;
    double grabY_ = 0;
};

// The hall of fame (340 x 350 pixels).
class HeroForm final : public Form {
public:
    explicit HeroForm(Dialogs& d);
    UiListBox* num = nullptr;
    std::array<UiListBox*, 2> grade{};
    std::array<UiLabel*, 2> sunScore{};
    std::array<UiLabel*, 2> id{};
    std::array<UiImage*, 2> tou{};
    std::array<UiImage*, 2> image1{};

protected:
    void Build() override;
    void OnLoad() override;

private:
    Dialogs& d_;
};

// The attack-pattern chooser: two rows of eight thumbnails.
class PatternForm final : public Form {
public:
    explicit PatternForm(Dialogs& d);
    UiPictureBox* paiLiePic = nullptr;
    UiPictureBox* picture1 = nullptr;
    UiTimer* timer1 = nullptr;
    float pointerX = 0; // PaiLie_Pic pixels
    float pointerY = 0;

protected:
    void Build() override;
    void OnLoad() override;

private:
    Dialogs& d_;
};

// The settings window: key boxes, two ticks, the volume slider, Save and Cancel.
class SettingsForm final : public Form {
public:
    explicit SettingsForm(Dialogs& d);
    std::array<UiTextBox*, 7> text1{}; // boxes 1 to 6
    UiImage* imggou1 = nullptr;
    UiImage* imggou2 = nullptr;
    UiImage* imgsound = nullptr;
    UiImage* imgsave = nullptr;
    UiImage* imgcancel = nullptr;
    UiTimer* tmrKey = nullptr;

    std::int16_t captureBox = 1;
    std::int16_t conflictBox = 0;
    std::int16_t sliderPosition = 0; // twips
    // Repaired: a click at x 0 is a click; the position alone cannot tell.
    bool sliderClicked = false;
    std::array<std::int16_t, 7> keyScanCodes{}; // boxes 1 to 6, 0 = no key

protected:
    void Build() override;
    void OnLoad() override;

private:
    Dialogs& d_;
};

// The sound switches, loaded hidden and never shown.
class VosSetForm final : public Form {
public:
    explicit VosSetForm(Dialogs& d);
    std::array<UiImage*, 4> image1{};
    std::array<UiImage*, 4> command2{};
    std::array<UiImage*, 2> command1{};
    std::array<std::int16_t, 4> changed{}; // -1 = the row was switched since load or OK
    std::int16_t backgroundOn = 0;         // row 3's flag

protected:
    void Build() override;
    void OnLoad() override;

private:
    Dialogs& d_;
};

// The notice back to the hall (319 x 180 pixels).
class NoticeForm final : public Form {
public:
    explicit NoticeForm(Dialogs& d);
    UiLabel* label1 = nullptr;
    UiImage* imgOk = nullptr;
    UiImage* imgCancel = nullptr;

protected:
    void Build() override;

private:
    Dialogs& d_;
};

struct Dialogs {
    Dialogs(PlayScreen& screen, DialogHost& host);
    Dialogs(const Dialogs&) = delete;
    Dialogs& operator=(const Dialogs&) = delete;

    PlayScreen& screen;
    DialogHost& host;
    KeyBindings keyBindingBackups;
    ScoreForm score;
    HeroForm hero;
    PatternForm frmPaiLie;
    SettingsForm frmSet;
    VosSetForm vosSet;
    NoticeForm frmOtherExit;
    // What ApplyResultWindows last saw of the link's visibility flags.
    bool scoreShownSeen = false;
    bool heroShownSeen = false;
    bool noticeSeen = false;
    std::string noticeTextSeen;
};

// Fills screen.dialogs and the play screen's hooks (the settings opening,
// the pattern button, fasong_timer's automatic hide).
void AttachDialogs(Dialogs& d);

// The resize handler's share of the dialogs: the first minimise loads the
// sound switches hidden; in either state the committed ticks switch the
// sounds on.
void DialogsOnMainWindowResize(Dialogs& d);

// Score board and hall of fame.
// Centred on the main window and 700 x layoutScaleX twips lower.
void PlaceResultWindow(Dialogs& d, Form& window);
// Copies the link's lists and captions into the windows; the hall of fame
// only gains the new lines, so its selection stays. A visibility flag that
// the link switched on shows the window placed, one switched off hides it.
void ApplyResultWindows(Dialogs& d, const ScoreBoard& score, const HallOfFame& hero);
// The lists' selection sync: from list 0 (Num), 1 or 2 (Grade(0), Grade(1)).
void SyncHeroLists(Dialogs& d, int from);
// The double-click: the sheet of the selected game into the score board.
void ReloadResultSheet(Dialogs& d, int from);

// Pattern chooser.
void DrawPatternThumbnails(Dialogs& d);
// The pattern of the click box at (x, y) of PaiLie_Pic, 0 for none.
int PatternAt(float x, float y, float scaleX, float scaleY);
void ChoosePattern(Dialogs& d);
void PatternAutoHide(Dialogs& d);

// Settings window.
void SettingsTakeBackups(Dialogs& d);
void SettingsOpening(Dialogs& d);
void SettingsKeyTick(Dialogs& d);
// A press on the slider at (x, y) twips of Imgsound.
void SettingsSliderPress(Dialogs& d, double xTwips, double yTwips);
void SettingsTick(Dialogs& d, int which); // 1 effects, 2 music
void SettingsSave(Dialogs& d);
void SettingsCancel(Dialogs& d);
// Picture file and volume of the slider zone at x twips; 0 outside.
struct SliderZone {
    int picture = 0;
    std::int32_t volume = 0;
};
SliderZone SliderZoneAt(double xTwips);
// The opening's zone picture for volumeSliderX (0 outside 0 to 670).
int SliderPictureFor(int volumeSliderX);

// Sound switches.
void VosSetSwitch(Dialogs& d, int row);
void VosSetClose(Dialogs& d, bool cancel);

// The notice: the text (GBK) in Label1, topmost, centred on the main window.
void ShowNotice(Dialogs& d, const std::string& text);
// Follows the link's notice state: shown with a new text when it is loaded
// there, unloaded when the link's reset has unloaded it.
void ApplyNoticeWindow(Dialogs& d, bool loaded, const std::string& text);
// The notice text's layout: the lines at the largest size from 14.25 down
// to 9 points that fit the box, the last cut with "…" when even 9 points
// does not hold it.
struct FittedText {
    double size = 14.25;
    std::vector<std::string> lines; // GBK
};
FittedText FitNoticeText(UiCanvas& canvas, const std::string& gbk, int width, int height);
