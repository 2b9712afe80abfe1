/*
 * Tests the score sheet and hall of fame windows. `ApplyResultWindows` copies a `ScoreBoard` and a
 * `HallOfFame` into the score and hero forms. Injected input then checks the behaviour: clicks
 * keep the lists in step, a double click reloads a game's sheet, F5 readies, a left-button drag
 * moves a window within the main window, and the close images hide. `Games` fills the hall with n
 * rows and applies them. `Row` turns a list row into window pixels, measured from the list's
 * current top row.
 */
#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "platform/text.h"

namespace {

// The key code the screen reads as F5; the test's 115 is a different key that must do nothing.
constexpr int KeyF5 = 116;

struct ResultFixture : ::testing::Test, DialogFixture {
    ScoreBoard sheet;
    HallOfFame fame;
    explicit ResultFixture(int w = 1024, int h = 768) : DialogFixture(w, h) {}
    // Row i gets the number right-aligned in three characters, `"+i"` in the first grade list and
    // `"-i"` in the second, before everything is applied once.
    void Games(int n) {
        for (int i = 1; i <= n; ++i) {
            std::string g = std::to_string(i);
            // The padding is clamped at zero: 7 becomes `"  7"`, 42 becomes `" 42"`, and a
            // four-digit number gets no padding at all.
            fame.Num.push_back(std::string(3 - std::min<std::size_t>(3, g.size()), ' ') + g);
            fame.Grade[0].push_back("+" + g);
            fame.Grade[1].push_back("-" + g);
        }
        ApplyResultWindows(dialogs, sheet, fame);
    }
    // Window pixels of row `row` of a list (its top row shown).
    std::pair<int, int> Row(UiListBox& list, int row) {
        // The point is 20 pixels into the list and 5 pixels into the row. For example, row 5 with
        // top index 2 lies at y = 3·RowHeight + 5, so the row must be scrolled into view.
        return At(list, 20, (row - list.TopIndex()) * list.RowHeight() + 5);
    }
};

TEST_F(ResultFixture, DoubleClickOnGameThreeBringsBackItsSheet) {
    Games(3);
    AnNiu_Click(screen, ButtonHeroBoard);
    ASSERT_TRUE(dialogs.hero.Visible());
    auto [x, y] = Row(*dialogs.hero.grade[1], 2);
    // The 100 ms gap keeps both clicks one double click. Row index 2 is the third game, so the
    // sheet loaded is number 3, and the number list follows to index 2.
    input.Click(x, y).Wait(100).Click(x, y);
    EXPECT_EQ(host.calls.back(), "LoadResultSheet 3");
    EXPECT_TRUE(dialogs.score.Visible());
    EXPECT_TRUE(dialogs.hero.Visible());
    EXPECT_GT(dialogs.score.ZOrder(), dialogs.hero.ZOrder());
    EXPECT_EQ(dialogs.hero.num->ListIndex(), 2);
}

// Thirty games make the lists scroll. Clicking row 5 of the first grade list, scrolled to top 2,
// gives the other two lists the same index and top index, and clicking the number list then moves
// both grade lists.
TEST_F(ResultFixture, AClickOnLineFiveSyncsTheOtherLists) {
    Games(30);
    AnNiu_Click(screen, ButtonHeroBoard);
    HeroForm& h = dialogs.hero;
    h.grade[0]->SetTopIndex(2);
    auto [x, y] = Row(*h.grade[0], 5);
    input.Click(x, y);
    EXPECT_EQ(h.grade[0]->ListIndex(), 5);
    for (UiListBox* other : {h.num, h.grade[1]}) {
        EXPECT_EQ(other->ListIndex(), 5);
        EXPECT_EQ(other->TopIndex(), 2);
    }
    auto [nx, ny] = Row(*h.num, 7);
    input.Click(nx, ny);
    EXPECT_EQ(h.grade[0]->ListIndex(), 7);
    EXPECT_EQ(h.grade[1]->ListIndex(), 7);
}

// Only F5 acts, and only with focus in a sheet list. It hides the sheet, latches Ready at -1 and
// queues exactly one frame.
TEST_F(ResultFixture, F5InAListReadiesAndClosesTheBoard) {
    sheet.State[0] = {"a", "b"};
    sheet.visible = true;
    ApplyResultWindows(dialogs, sheet, fame);
    ScoreForm& s = dialogs.score;
    ASSERT_TRUE(s.Visible());
    auto [x, y] = Centre(*s.state[0]);
    input.Click(x, y).Key(115); // another key does nothing
    EXPECT_TRUE(s.Visible());
    EXPECT_TRUE(host.frames.empty());
    input.Key(KeyF5);
    EXPECT_FALSE(s.Visible());
    EXPECT_EQ(screen.engine.screen.buttonLatch[ButtonReady], -1);
    EXPECT_EQ(host.frames.size(), 1u);
}

TEST_F(ResultFixture, ALeftPressDragsInsideTheWindowARightPressDoesNot) {
    AnNiu_Click(screen, ButtonScoreBoard);
    ScoreForm& s = dialogs.score;
    UiRect before = s.PixelRect();
    // The press point is 305 by 75 pixels inside the form.
    int gx = before.x + 305;
    int gy = before.y + 75;
    // A right-button drag leaves the form where it was. A left-button drag moves it by the
    // pointer's delta, and a drag far past the corner pins it at the window size minus its own
    // size.
    input.Down(gx, gy, MouseRight).Move(gx - 100, gy - 100).Up(gx - 100, gy - 100, MouseRight);
    EXPECT_EQ(s.PixelRect(), before);
    input.Down(gx, gy).Move(gx - 40, gy + 10).Up(gx - 40, gy + 10);
    EXPECT_EQ(s.PixelRect().x, before.x - 40);
    EXPECT_EQ(s.PixelRect().y, before.y + 10);
    input.Down(gx - 40, gy + 10).Move(2000, 2000).Up(2000, 2000);
    EXPECT_EQ(s.PixelRect().x, ui.WindowWidth() - before.w); // kept inside
    EXPECT_EQ(s.PixelRect().y, ui.WindowHeight() - before.h);
    input.Move(10, 10); // released: no more dragging
    EXPECT_EQ(s.PixelRect().x, ui.WindowWidth() - before.w);
}

TEST_F(ResultFixture, TheCloseImagesHideAndTheLinksFlagShowsOnItsChange) {
    sheet.visible = true;
    ApplyResultWindows(dialogs, sheet, fame);
    ClickAt(*dialogs.score.image1[0], 10, 20); // it runs past the right edge
    EXPECT_FALSE(dialogs.score.Visible());
    // The score sheet is shown only when its flag changes. Re-applying true after a close leaves
    // it hidden, while false followed by true shows it again.
    ApplyResultWindows(dialogs, sheet, fame); // the flag did not change
    EXPECT_FALSE(dialogs.score.Visible());
    sheet.visible = false;
    ApplyResultWindows(dialogs, sheet, fame);
    sheet.visible = true;
    ApplyResultWindows(dialogs, sheet, fame);
    EXPECT_TRUE(dialogs.score.Visible());
    fame.visible = true;
    ApplyResultWindows(dialogs, sheet, fame);
    ClickOn(*dialogs.hero.image1[1]);
    EXPECT_FALSE(dialogs.hero.Visible());
}

// Adding a third game keeps the selected index 1 and copies the score and id captions. An empty
// `HallOfFame` clears the list.
TEST_F(ResultFixture, TheHallOfFameKeepsItsSelectionWhenAGameIsAdded) {
    Games(2);
    dialogs.hero.num->SetListIndex(1);
    fame.Num.push_back("  3");
    fame.Grade[0].push_back("+3");
    fame.Grade[1].push_back("-3");
    fame.sunScore = {"9", "-9"};
    fame.id = {"Ann", "Bob"};
    ApplyResultWindows(dialogs, sheet, fame);
    EXPECT_EQ(dialogs.hero.num->ListCount(), 3);
    EXPECT_EQ(dialogs.hero.num->ListIndex(), 1);
    EXPECT_EQ(dialogs.hero.sunScore[1]->Caption(), "-9");
    EXPECT_EQ(dialogs.hero.id[0]->Caption(), "Ann");
    fame = {}; // the link's reset empties everything
    ApplyResultWindows(dialogs, sheet, fame);
    EXPECT_EQ(dialogs.hero.num->ListCount(), 0);
}

struct SmallResultFixture : ResultFixture {
    SmallResultFixture() : ResultFixture(800, 600) {}
};

TEST_F(SmallResultFixture, TheScoreBoardOpensCentredAndLowerInTheSmallLayout) {
    ASSERT_EQ(screen.main.Width(), 12000);
    ASSERT_EQ(screen.main.Height(), 9000);
    // Opened in the 12000x9000 main window of the 800x600 layout, the sheet's left and top take
    // these exact values.
    AnNiu_Click(screen, ButtonScoreBoard);
    EXPECT_DOUBLE_EQ(dialogs.score.Left(), 3637.5);
    EXPECT_DOUBLE_EQ(dialogs.score.Top(), 2421.875);
}

TEST_F(ResultFixture, TheBossKeyHidesTheBoardsAndUnloadsTheSoundSwitches) {
    // Both boards are hidden but stay loaded. The sound switch form stays loaded only when the
    // chat box had focus, and `ui.Restore` brings the window back before the next pass.
    for (bool chatBox : {true, false}) {
        dialogs.score.Show();
        dialogs.hero.Show();
        dialogs.vosSet.Touch();
        BossKey(screen, chatBox);
        EXPECT_FALSE(dialogs.score.Visible());
        EXPECT_FALSE(dialogs.hero.Visible());
        EXPECT_TRUE(dialogs.score.Loaded());
        EXPECT_EQ(dialogs.vosSet.Loaded(), chatBox) << chatBox;
        ui.Restore();
    }
}

} // namespace
