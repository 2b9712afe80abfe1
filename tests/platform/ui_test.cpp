/*
 * Tests the form and control layer. Forms load on first use, sit in bands that set their order,
 * and route pointer, key and text input to their controls. InputScript feeds scripted input
 * through the Ui, while VirtualClock and EventLoop drive timers and waits without real time
 * passing. Form positions are given in twips, fifteen to a pixel, while control positions and
 * input coordinates are in pixels. RecordingCanvas keeps each painting call as a string that tests
 * match against.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.h"
#include "platform/ui/input_script.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/ui.h"

namespace {

// A form that logs its load and unload and builds one picture box.
class LogForm : public Form {
public:
    // The log is held by reference, so the vector passed in must outlive the form.
    LogForm(Ui& ui, std::string name, std::vector<std::string>& log, UiBand band = UiBand::Normal)
        : Form(ui, std::move(name), band), log_(log) {}
    UiPictureBox* box = nullptr;

protected:
    // Places the box at (10, 10), 50 wide and 40 high; most pointer tests aim at it.
    void Build() override {
        box = &Add<UiPictureBox>(nullptr, "Box");
        box->Move(10, 10, 50, 40);
    }
    void OnLoad() override { log_.push_back(Name() + ".Load"); }
    void OnUnload() override { log_.push_back(Name() + ".Unload"); }

private:
    std::vector<std::string>& log_;
};

// Members are built in declaration order: the clock starts at 1000, the loop uses the clock, the
// 400 x 300 Ui uses the loop, and both the main form and the input script need the Ui.
struct UiFixture : ::testing::Test {
    VirtualClock clock{1000};
    EventLoop loop{clock};
    Ui ui{loop, 400, 300};
    std::vector<std::string> log;
    LogForm main{ui, "Main", log, UiBand::Main};
    InputScript input{ui};

    void SetUp() override {
        ui.SetMainForm(&main);
        // 400 and 300 pixels times 15 twips fill the whole window.
        main.Move(0, 0, 400 * 15, 300 * 15);
        main.Show();
        // Clearing drops the main form's Load entry, so each test's log holds only its own events.
        log.clear();
    }
};

TEST(Twips, FifteenPerPixelHalvesToEven) {
    // 4770 / 15 is exactly 318.
    EXPECT_EQ(PixelsFromTwips(4770), 318);
    // Exact halves round to the even neighbour: 1.5 to 2, 2.5 to 2 and 3.5 to 4.
    EXPECT_EQ(PixelsFromTwips(22.5), 2); // 1.5 pixels
    EXPECT_EQ(PixelsFromTwips(37.5), 2); // 2.5 pixels
    EXPECT_EQ(PixelsFromTwips(52.5), 4); // 3.5 pixels
    // The value is not a half, so it rounds to the nearest whole number.
    EXPECT_EQ(RoundHalfEven(719.53125), 720);
}

TEST_F(UiFixture, AnyTouchLoadsOnceAndUnloadRemovesControls) {
    LogForm dlg(ui, "Dlg", log);
    EXPECT_FALSE(dlg.Loaded());
    EXPECT_FALSE(dlg.Visible()); // reading Visible does not load
    // Moving counts as a touch that loads the form; 1500 twips is 100 pixels.
    dlg.Move(0, 0, 1500, 1500);
    EXPECT_TRUE(dlg.Loaded());
    dlg.Hide(); // hiding an unloaded form loads it too, hidden
    EXPECT_EQ(log, (std::vector<std::string>{"Dlg.Load"}));
    EXPECT_NE(dlg.Find("Box"), nullptr);
    auto& t = dlg.AddTimer("T", 10);
    int ticks = 0;
    t.onTimer = [&] { ++ticks; };
    t.SetEnabled(true);
    dlg.Unload();
    EXPECT_FALSE(dlg.Loaded());
    EXPECT_EQ(dlg.Find("Box"), nullptr);
    // Had it survived the unload, the 10 ms timer would have fired within these 50 ms.
    loop.RunFor(50);
    EXPECT_EQ(ticks, 0); // the timer went with the form
    // Showing loads the form again, so a second Load follows the Unload.
    dlg.Show();
    EXPECT_EQ(log, (std::vector<std::string>{"Dlg.Load", "Dlg.Unload", "Dlg.Load"}));
}

TEST_F(UiFixture, BandsOrderFormsAndShowBringsToFrontAndActivates) {
    // Three forms go in the normal band and one in the tooltip band, all created after Main.
    LogForm a(ui, "A", log), b(ui, "B", log), top(ui, "Top", log),
        tip(ui, "Tip", log, UiBand::Tooltip);
    for (Form* f : {static_cast<Form*>(&a), static_cast<Form*>(&b), static_cast<Form*>(&top)}) {
        f->Move(0, 0, 100 * 15, 100 * 15);
    }
    tip.Show();
    top.Show();
    top.MakeTopmost();
    a.Show();
    b.Show();
    auto names = [&] {
        std::vector<std::string> n;
        for (Form* f : ui.FormsInOrder()) {
            n.push_back(f->Name());
        }
        return n;
    };
    // Main's band comes first, then the normal forms in the order shown, then the topmost form,
    // then the tooltip band; the last form shown becomes active.
    EXPECT_EQ(names(), (std::vector<std::string>{"Main", "A", "B", "Top", "Tip"}));
    EXPECT_EQ(ui.ActiveForm(), &b);
    // Showing a form that is already shown moves it to the front of its band and activates it.
    a.Show();
    EXPECT_EQ(names(), (std::vector<std::string>{"Main", "B", "A", "Top", "Tip"}));
    EXPECT_EQ(ui.ActiveForm(), &a);
    // The topmost form takes the pointer where the forms overlap.
    EXPECT_EQ(&ui.ControlAt(20, 20)->Owner(), &top);
    EXPECT_FALSE(ui.MainWindowActive()); // a shown dialog pauses the game keys
    a.Hide();
    b.Hide();
    top.Hide();
    // With the normal forms hidden, only Main and the tooltip-band form remain shown, and that
    // does not pause the game keys.
    EXPECT_TRUE(ui.MainWindowActive());
}

TEST_F(UiFixture, AFormUnloadedFromItsOwnHandlerGoesWhenTheHandlerReturns) {
    LogForm dlg(ui, "Dlg", log);
    dlg.Move(0, 0, 200 * 15, 200 * 15);
    dlg.Show();
    log.clear();
    bool controlAliveAfterUnload = false;
    dlg.box->onClick = [&] {
        dlg.Unload();
        // Right after Unload inside the handler, the box still exists but the form is already not
        // visible.
        controlAliveAfterUnload = dlg.Find("Box") != nullptr && !dlg.Visible();
        log.push_back("handler done");
    };
    input.Click(20, 20);
    EXPECT_TRUE(controlAliveAfterUnload);
    // The Unload entry comes after the handler's own entry, so the unload waits until the handler
    // returns.
    EXPECT_EQ(log, (std::vector<std::string>{"handler done", "Dlg.Unload"}));
    EXPECT_FALSE(dlg.Loaded());
}

TEST_F(UiFixture, PressOrdersAndCapture) {
    auto& box = *main.box;
    std::vector<std::string> ev;
    box.onMouseDown = [&](const UiMouse& m) { ev.push_back("Down " + std::to_string(int(m.x))); };
    box.onMouseUp = [&](const UiMouse&) { ev.push_back("Up"); };
    box.onMouseMove = [&](const UiMouse& m) { ev.push_back("Move " + std::to_string(int(m.x))); };
    box.onClick = [&] { ev.push_back("Click"); };
    box.onDblClick = [&] { ev.push_back("DblClick"); };

    // A press where the pointer was not yet moves it there first.
    input.Down(15, 15).Up(15, 15).Down(15, 15).Up(15, 15);
    // The second press, made within the double-click time, gives DblClick in place of a second
    // Down and Click; x is 15 minus the box's left edge of 10.
    EXPECT_EQ(ev, (std::vector<std::string>{"Move 5", "Down 5", "Up", "Click", "DblClick", "Up"}));

    ev.clear();
    // 600 ms later, the press counts as a new single click.
    input.Wait(600).Down(15, 15).Up(15, 15);
    EXPECT_EQ(ev, (std::vector<std::string>{"Down 5", "Up", "Click"})); // too late for a double

    // Captured: moves outside still reach the box; releasing outside gives no Click.
    ev.clear();
    input.Wait(600).Down(15, 15).Move(200, 15).Up(200, 15);
    // The box keeps the capture, so the move to x 200 reports 190, and releasing off the box gives
    // no Click.
    EXPECT_EQ(ev, (std::vector<std::string>{"Down 5", "Move 190", "Up"}));
}

TEST_F(UiFixture, WindowedControlsLieAboveImagesAndLabels) {
    auto& img = main.Add<UiImage>(nullptr, "Img");
    img.Move(0, 0, 100, 100);
    img.BringToFront(); // raised, yet still beneath the picture box
    // The picture box is a windowed control and lies above the image at (20, 20); at (80, 80) only
    // the image is under the pointer.
    EXPECT_EQ(ui.ControlAt(20, 20), main.box);
    EXPECT_EQ(ui.ControlAt(80, 80), &img);
    main.box->SetEnabled(false);
    bool clicked = false;
    img.onClick = [&] { clicked = true; };
    input.Click(20, 20); // a disabled control takes the press and does nothing
    EXPECT_FALSE(clicked);
}

TEST_F(UiFixture, ListBoxFiresClickOnlyForTheUsersChoice) {
    auto& list = main.Add<UiListBox>(nullptr, "List");
    list.Move(100, 100, 100, 39); // three rows of 13
    int clicks = 0, dbl = 0;
    std::vector<int> keys;
    list.onClick = [&] { ++clicks; };
    list.onDblClick = [&] { ++dbl; };
    list.onKeyDown = [&](int k, int) { keys.push_back(k); };
    for (const char* s : {"a", "b", "c", "d", "e"}) {
        list.AddItem(s);
    }
    // Selecting index 4 from code scrolls it into view as the last of three rows, so the top index
    // is 4 - 3 + 1 = 2, and no Click fires.
    list.SetListIndex(4);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(list.TopIndex(), 2);
    list.SetTopIndex(0);
    // y 115 lies 15 pixels into the list, inside the second 13-pixel row, which is index 1.
    input.Click(110, 100 + 13 + 2); // second row
    EXPECT_EQ(list.ListIndex(), 1);
    EXPECT_EQ(clicks, 1);
    // Clicking the same place again within the double-click time gives DblClick and no second
    // Click.
    input.Click(110, 115);
    EXPECT_EQ(dbl, 1);
    EXPECT_EQ(clicks, 1);
    // A key that moves the selection counts as a user choice: the index becomes 2, a second Click
    // fires, and the key also reaches onKeyDown.
    input.Key(40);
    EXPECT_EQ(list.ListIndex(), 2);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(keys, (std::vector<int>{40}));
    list.SetListIndex(9); // outside the list: ignored
    EXPECT_EQ(list.ListIndex(), 2);
}

// One key, sent with its shift flags, and the KeyPress code expected from it.
struct KeyCase {
    int key;
    int shift;
    int press; // 0 = no KeyPress
};

TEST_F(UiFixture, TextBoxKeyDownAndKeyPressCodes) {
    auto& box = main.Add<UiTextBox>(nullptr, "Text");
    box.Move(100, 200, 150, 20);
    std::vector<int> downs, presses;
    box.onKeyDown = [&](int k, int) { downs.push_back(k); };
    box.onKeyPress = [&](int& k) { presses.push_back(k); };
    input.Click(110, 205);
    ASSERT_EQ(main.Focus(), &box);
    // KeyDown fires for every key. KeyPress passes 8, 13 and 27 through unchanged and turns Ctrl
    // with a letter into that letter's code minus 64, so 'O' gives 79 - 64 = 15. The remaining
    // keys, including plain 'C' and Alt+X, give no KeyPress.
    const KeyCase cases[] = {
        {8, 0, 8},          {13, 0, 13}, {27, 0, 27}, {'O', CtrlKey, 15}, {'A', CtrlKey, 1},
        {'Z', CtrlKey, 26}, {112, 0, 0}, {18, 0, 0},  {'C', 0, 0},        {'X', AltKey, 0},
    };
    for (const auto& c : cases) {
        downs.clear();
        presses.clear();
        input.Key(c.key, c.shift);
        EXPECT_EQ(downs, std::vector<int>{c.key}) << c.key;
        EXPECT_EQ(presses, c.press ? std::vector<int>{c.press} : std::vector<int>{}) << c.key;
    }
    presses.clear();
    // Text input fires one KeyPress per character and types each character into the box.
    input.Text("ab");
    EXPECT_EQ(box.Text(), "ab");
    EXPECT_EQ(presses, (std::vector<int>{'a', 'b'}));
    box.onKeyPress = [](int& k) {
        if (k == 'x') {
            k = 0; // refused by the handler
        }
    };
    // The refused "x" adds nothing, so backspace removes "b" and leaves "a".
    input.Text("x").Key(8);
    EXPECT_EQ(box.Text(), "a");
}

TEST_F(UiFixture, ImeCompositionThenGbkCharacters) {
    // A window port that records each text-input switch and does nothing for its other calls.
    struct Port : UiWindowPort {
        std::vector<bool> textInput;
        void Minimise() override {}
        void Restore() override {}
        void Hide() override {}
        bool IsMinimised() const override { return false; }
        void SetTextInput(bool on, const UiRect&) override { textInput.push_back(on); }
        void SetPointer(UiPointer) override {}
    } port;
    ui.SetWindowPort(&port);
    auto& box = main.Add<UiTextBox>(nullptr, "Text");
    box.Move(100, 200, 150, 20);
    // A newly added text box without the focus leaves text input switched off.
    EXPECT_EQ(port.textInput.back(), false);
    input.Click(110, 205);
    EXPECT_EQ(port.textInput.back(), true); // only while the box has the focus
    // An IME composition is held apart from the text and not yet typed into it.
    input.Editing("ni");
    EXPECT_EQ(box.Composition(), "ni");
    EXPECT_EQ(box.Text(), "");
    RecordingCanvas canvas;
    ui.Paint(canvas);
    EXPECT_EQ(canvas.Matching("text").size(), 1u);
    EXPECT_NE(canvas.Matching("text")[0].find("ni"), std::string::npos); // composition shown
    // Committing text clears the composition and stores the characters as GBK bytes.
    input.Text("你好").Text("😀");                                        // not a GBK character
    EXPECT_EQ(box.Composition(), "");
    EXPECT_EQ(box.Text(), "\xC4\xE3\xBA\xC3");
    input.Click(20, 20); // the picture box takes the focus
    EXPECT_EQ(port.textInput.back(), false);
    // Detaches the local port before it goes out of scope.
    ui.SetWindowPort(nullptr);
}

TEST_F(UiFixture, TextBoxPlacesItsTextCaretAndCompositionByItsAlignment) {
    auto& box = main.Add<UiTextBox>(nullptr, "Text");
    box.Move(10, 10, 100, 20); // inside: x 12, 96 wide; 6 pixels a byte
    input.Click(20, 15);
    ASSERT_EQ(main.Focus(), &box);
    struct Case {
        UiTextAlign align;
        std::string text;
        int left; // of the text; the caret follows it
    };
    // Centre puts half the spare width before the text: "abcd" is 24 pixels wide, (96 - 24) / 2 =
    // 36 and 12 + 36 = 48. Right gives 12 + 96 - 24 = 84, "abcde" at 30 pixels starts at 12 + 33 =
    // 45, and text wider than 96 pixels starts at the left edge.
    const Case cases[] = {
        {UiTextAlign::Left, "abcd", 12},
        {UiTextAlign::Centre, "abcd", 48},
        {UiTextAlign::Right, "abcd", 84},
        {UiTextAlign::Centre, "abcde", 45},              // an odd spare pixel goes right
        {UiTextAlign::Centre, std::string(20, 'w'), 12}, // wider than the box
    };
    for (const auto& c : cases) {
        box.align = c.align;
        box.SetText(c.text);
        RecordingCanvas canvas;
        ui.Paint(canvas);
        const int width = static_cast<int>(c.text.size()) * 6;
        // The text is drawn from its left edge to the inner right edge at 108, 16 pixels high from
        // y 12.
        EXPECT_EQ(canvas
                      .Matching("text " + std::to_string(c.left) + ",12 " +
                                std::to_string(108 - c.left) + "x16 " + c.text)
                      .size(),
                  1u)
            << c.text;
        // The caret is a 1 x 12 fill just after the text's last byte.
        EXPECT_EQ(canvas.Matching("fill " + std::to_string(c.left + width) + ",12 1x12").size(), 1u)
            << c.text;
    }
    box.SetText("ab");
    // The alignment is still Centre from the last case: "ab" and "cd" together are 24 pixels wide
    // and start at 48, so the underline under "cd" starts at 60, is 12 pixels wide and sits at y
    // 27.
    box.SetComposition("cd");
    RecordingCanvas canvas;
    ui.Paint(canvas);
    EXPECT_EQ(canvas.Matching("fill 60,27 12x1").size(), 1u); // under "cd", after "ab" at 48
}

TEST_F(UiFixture, TimersRunOnTheLoopAndWaitForTheirHandler) {
    auto& t = main.AddTimer("Tick", 100);
    int ticks = 0;
    t.onTimer = [&] { ++ticks; };
    input.Wait(250);
    EXPECT_EQ(ticks, 0); // off until switched on
    t.SetEnabled(true);
    input.Wait(250);
    // Enabled for 250 ms at a 100 ms interval, the timer fires at 100 and at 200.
    EXPECT_EQ(ticks, 2);
    t.SetInterval(50);
    input.Wait(100);
    // At a 50 ms interval, 100 ms more gives two further ticks.
    EXPECT_EQ(ticks, 4);
}

TEST_F(UiFixture, ModalBoxKeepsTimersRunningAndTakesAllInput) {
    // The message box runs its own loop inside ShowMessage, and the timer keeps ticking there.
    UiMessageBoxes boxes(ui);
    auto& t = main.AddTimer("Tick", 50);
    int ticks = 0;
    bool mainClicked = false;
    main.box->onClick = [&] { mainClicked = true; };
    t.onTimer = [&] {
        ++ticks;
        if (ticks == 3) {
            input.Click(20, 20); // under the box's layer: nothing happens
        }
        if (ticks == 4) {
            ASSERT_NE(boxes.Current(), nullptr);
            EXPECT_FALSE(ui.MainWindowActive());
            UiControl* ok = boxes.Current()->Find("OkButton");
            UiRect r = ok->FormRect();
            UiRect f = boxes.Current()->PixelRect();
            // The OK button's form rectangle is offset by the box's pixel rectangle to get window
            // coordinates, plus 5 pixels to land inside the button.
            input.Click(f.x + r.x + 5, f.y + r.y + 5);
        }
    };
    t.SetEnabled(true);
    // The box is centred, so a click at (20, 20) falls outside it.
    DialogAnswer a = boxes.ShowMessage("警告", "找不到图片", DialogButtons::OkCancel);
    EXPECT_EQ(a, DialogAnswer::Ok);
    // ShowMessage returns after the fourth tick's click, before any fifth tick.
    EXPECT_EQ(ticks, 4);
    EXPECT_FALSE(mainClicked);
    EXPECT_EQ(boxes.Current(), nullptr);
    EXPECT_TRUE(ui.MainWindowActive());

    // Escape sent from a timer tick answers Cancel.
    t.onTimer = [&] { input.Key(27); };
    EXPECT_EQ(boxes.ShowMessage("t", "x", DialogButtons::OkCancel), DialogAnswer::Cancel);
}

TEST_F(UiFixture, TooltipAfterRestingAndGoneOnMoveOrPress) {
    main.box->toolTipText = "tip";
    // Resting 400 ms is not yet enough; 200 ms more, 600 ms in all, shows the tooltip.
    input.Move(20, 20).Wait(400);
    EXPECT_FALSE(ui.Tooltip().visible);
    input.Wait(200);
    EXPECT_TRUE(ui.Tooltip().visible);
    EXPECT_EQ(ui.Tooltip().text, "tip");
    // A move handler that changes the text changes the shown tooltip.
    main.box->onMouseMove = [&](const UiMouse& m) {
        main.box->toolTipText = m.x > 20 ? "" : "two";
    };
    // m.x is 21 - 10 = 11, which is not above 20, so the text becomes "two".
    input.Move(21, 20);
    EXPECT_EQ(ui.Tooltip().text, "two");
    // m.x is 25, so the text is emptied and the tooltip hides.
    input.Move(35, 20);
    EXPECT_FALSE(ui.Tooltip().visible);
    main.box->onMouseMove = {};
    main.box->toolTipText = "tip";
    input.Move(20, 21).Wait(600);
    EXPECT_TRUE(ui.Tooltip().visible);
    // Pressing the button hides a tooltip that is showing.
    input.Down(20, 21);
    EXPECT_FALSE(ui.Tooltip().visible);
    input.Up(20, 21);
    input.Move(300, 200).Wait(600); // over the form's surface: no tooltip
    EXPECT_FALSE(ui.Tooltip().visible);
}

TEST_F(UiFixture, MinimiseAndRestoreRunTheResizeHandler) {
    std::vector<UiWindowState> seen;
    ui.onResize = [&] { seen.push_back(ui.WindowState()); };
    // Minimising also makes the main window inactive.
    ui.Minimise();
    EXPECT_FALSE(ui.MainWindowActive());
    ui.Restore();
    ui.Restore(); // no change, no call
    EXPECT_EQ(seen, (std::vector<UiWindowState>{UiWindowState::Minimised, UiWindowState::Normal}));
}

TEST_F(UiFixture, HitTestAnswersDragOnlyOnTheStripAndStillRunsItsPress) {
    auto& strip = main.Add<UiLabel>(nullptr, "Strip");
    strip.Move(100, 0, 200, 20);
    strip.dragsWindow = true;
    int presses = 0;
    strip.onMouseDown = [&](const UiMouse&) { ++presses; };
    // (150, 10) lies on the strip; (50, 10) and (150, 25) lie off it.
    EXPECT_TRUE(ui.HitTestDrag(150, 10));
    EXPECT_FALSE(ui.HitTestDrag(50, 10));
    EXPECT_FALSE(ui.HitTestDrag(150, 25));
    loop.PumpEvents(0);
    // Only the one drag hit gives a press, and it reaches the strip's handler once the loop has
    // pumped its events.
    EXPECT_EQ(presses, 1);
}

} // namespace
