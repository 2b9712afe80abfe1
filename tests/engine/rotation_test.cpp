/*
 * Tests RotatePair through PairRig, where gem A turns about pivot gem B. Each case sets a well,
 * both positions and the fall offset, applies one move and checks which form the turn takes. An
 * animated turn only sets rotationRequest with a cooldown of 2, and positions change once
 * CompleteTurn plays the scene's part. An immediate turn or wall kick moves the gems at once. A
 * flip swaps the two gems, and a refusal changes nothing. The move record, the turn sound and the
 * limit on repeated turns in one place are checked alongside.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "engine/rotation.h"
#include "tests/support/pair_fixture.h"

namespace {

// A whole well with gems of colour 3 at the given cells.
std::string Gems(std::initializer_list<std::pair<int, int>> cells) {
    // Builds BoardRows lines of BoardCols tokens, "3 " where a listed cell is and ". " elsewhere.
    std::string text;
    for (int r = 1; r <= BoardRows; ++r) {
        for (int c = 1; c <= BoardCols; ++c) {
            bool gem = false;
            for (const auto& [gr, gc] : cells)
                gem = gem || (gr == r && gc == c);
            text += gem ? "3 " : ". ";
        }
        text += "\n";
    }
    return text;
}

// What the scene does with an animated turn in its next frame.
void CompleteTurn(PairRig& rig) {
    if (rig.engine.rotationRequest == 0)
        return;
    int row = 0;
    int col = 0;
    // The target square comes from the requested direction and both gems' places.
    ASSERT_TRUE(RotationTarget(rig.engine.rotationRequest, rig.a(), rig.b(), row, col));
    Board& board = rig.engine.ownBoard;
    // The cell is copied before its source is cleared. The reverse order would move an empty cell.
    board.Cell(row, col) = board.Cell(rig.a().row, rig.a().col);
    ClearCell(board.Cell(rig.a().row, rig.a().col));
    rig.a().row = static_cast<std::uint8_t>(row);
    rig.a().col = static_cast<std::uint8_t>(col);
    // Cooldown drops to 1 after the scene's frame, from the 2 the animated request set.
    rig.engine.rotationCooldown = 1;
    RecomputePairLanded(rig.engine, rig.a(), rig.b());
    rig.engine.rotationRequest = 0;
}

enum class Form { Animated, Immediate, Flip, Refused };

struct TurnCase {
    const char* name;
    int direction;
    std::string well;
    int rowA, colA; // the turning gem
    int rowB, colB; // the pivot
    // Copied into ownFallOffset. The 6.0 and 6.1 cases show that an occupied corner below the
    // target only blocks once the offset passes 6.0.
    float offset;
    Form form;
    // Written as "row,col row,col", gem A first.
    const char* after; // positions after the turn (animated: after the scene's frame)
};

TEST(RotatePair, EveryFormByDirectionPlaceAndNeighbours) {
    const TurnCase cases[] = {
        // Clockwise.
        {"above, free", 1, "", 9, 3, 10, 3, 0.0f, Form::Animated, "10,4 10,3"},
        {"above, corner below taken at 6.0", 1, Gems({{11, 4}}), 9, 3, 10, 3, 6.0f, Form::Animated,
         "10,4 10,3"},
        {"above, corner below taken at 6.1: kick left", 1, Gems({{11, 4}}), 9, 3, 10, 3, 6.1f,
         Form::Immediate, "10,3 10,2"},
        {"above, right taken: kick left", 1, Gems({{10, 4}}), 9, 3, 10, 3, 0.0f, Form::Immediate,
         "10,3 10,2"},
        {"above, on the floor: floor turn", 1, "", 14, 3, 15, 3, 0.0f, Form::Immediate,
         "15,4 15,3"},
        {"above, floor turn blocked: kick left", 1, Gems({{14, 4}}), 14, 3, 15, 3, 0.0f,
         Form::Immediate, "15,3 15,2"},
        {"above, column 6: kick left", 1, "", 9, 6, 10, 6, 0.0f, Form::Immediate, "10,6 10,5"},
        {"above, column 6 boxed in: flip", 1, Gems({{10, 5}}), 9, 6, 10, 6, 0.0f, Form::Flip,
         "10,6 9,6"},
        {"above, column 6, kick corner taken at 6.1: flip", 1, Gems({{11, 5}}), 9, 6, 10, 6, 6.1f,
         Form::Flip, "10,6 9,6"},
        {"right, free", 1, "", 10, 4, 10, 3, 0.0f, Form::Animated, "11,3 10,3"},
        {"right, below taken", 1, Gems({{11, 3}}), 10, 4, 10, 3, 0.0f, Form::Refused, "10,4 10,3"},
        {"right, on the floor", 1, "", 15, 4, 15, 3, 0.0f, Form::Refused, "15,4 15,3"},
        {"below, free", 1, "", 11, 3, 10, 3, 0.0f, Form::Animated, "10,2 10,3"},
        {"below, column 1: kick right", 1, "", 11, 1, 10, 1, 0.0f, Form::Immediate, "10,1 10,2"},
        {"below, column 1 boxed in: flip", 1, Gems({{10, 2}}), 11, 1, 10, 1, 0.0f, Form::Flip,
         "10,1 11,1"},
        {"below, turning gem on the floor: flip", 1, "", 15, 3, 14, 3, 0.0f, Form::Flip,
         "14,3 15,3"},
        {"left, free", 1, "", 10, 2, 10, 3, 0.0f, Form::Animated, "9,3 10,3"},
        {"left, row 1", 1, "", 1, 3, 1, 4, 0.0f, Form::Refused, "1,3 1,4"},
        // Counter-clockwise.
        {"ccw above, free", 2, "", 9, 3, 10, 3, 0.0f, Form::Animated, "10,2 10,3"},
        {"ccw above, on the floor: floor turn", 2, "", 14, 3, 15, 3, 0.0f, Form::Immediate,
         "15,2 15,3"},
        {"ccw above, floor of column 1: corner kick", 2, "", 14, 1, 15, 1, 0.0f, Form::Immediate,
         "15,1 15,2"},
        {"ccw above, floor of column 1 boxed in: flip", 2, Gems({{15, 2}}), 14, 1, 15, 1, 0.0f,
         Form::Flip, "15,1 14,1"},
        {"ccw above, column 1: kick right", 2, "", 9, 1, 10, 1, 0.0f, Form::Immediate, "10,1 10,2"},
        {"ccw above, both sides taken: flip", 2, Gems({{10, 2}, {10, 4}}), 9, 3, 10, 3, 0.0f,
         Form::Flip, "10,3 9,3"},
        {"ccw below, free", 2, "", 11, 3, 10, 3, 0.0f, Form::Animated, "10,4 10,3"},
        {"ccw below, column 6: kick left", 2, "", 11, 6, 10, 6, 0.0f, Form::Immediate, "10,6 10,5"},
        {"ccw below, column 6 boxed in: flip", 2, Gems({{10, 5}}), 11, 6, 10, 6, 0.0f, Form::Flip,
         "10,6 11,6"},
        {"ccw right, free", 2, "", 10, 4, 10, 3, 0.0f, Form::Animated, "9,3 10,3"},
        {"ccw right, row 1", 2, "", 1, 4, 1, 3, 0.0f, Form::Refused, "1,4 1,3"},
        {"ccw left, free", 2, "", 10, 2, 10, 3, 0.0f, Form::Animated, "11,3 10,3"},
        {"ccw left, on the floor", 2, "", 15, 2, 15, 3, 0.0f, Form::Refused, "15,2 15,3"},
    };
    for (const TurnCase& t : cases) {
        SCOPED_TRACE(t.name);
        PairRig rig(t.well, t.rowA, t.colA, t.rowB, t.colB);
        rig.engine.ownFallOffset = t.offset;
        // The record keeps the positions from before the turn, packed as row * 16 + col. For
        // example, 9,3 gives 147.
        const PairMove entry{0x11, static_cast<std::uint8_t>(t.rowA * 16 + t.colA), 0x12,
                             static_cast<std::uint8_t>(t.rowB * 16 + t.colB),
                             static_cast<std::uint8_t>(t.direction)};
        rig.Move(t.direction);

        if (t.form == Form::Animated) {
            EXPECT_EQ(rig.engine.rotationRequest, t.direction);
            EXPECT_EQ(rig.engine.rotationCooldown, 2);
            // An animated turn leaves both gems in place until the scene's frame.
            EXPECT_EQ(rig.Where(), PairRig(t.well, t.rowA, t.colA, t.rowB, t.colB).Where());
            CompleteTurn(rig);
        } else {
            EXPECT_EQ(rig.engine.rotationRequest, 0);
            EXPECT_EQ(rig.engine.rotationCooldown, 0);
        }
        EXPECT_EQ(rig.Where(), t.after);
        EXPECT_TRUE(rig.Consistent());
        // B keeps its pivot flag in every form, even a flip that moves it.
        EXPECT_EQ(rig.b().pivot, 1);

        if (t.form == Form::Refused) {
            EXPECT_EQ(rig.engine.moveRecord.count, 0);
        } else {
            ASSERT_EQ(rig.engine.moveRecord.count, 1);
            EXPECT_EQ(rig.engine.moveRecord.moves[0], entry);
        }
        // Animated and immediate turns play the sound. Flips and refusals are silent, though a
        // flip is still recorded.
        const bool sounds = t.form == Form::Animated || t.form == Form::Immediate;
        if (sounds) {
            ASSERT_EQ(rig.sound.plays.size(), 1u);
            EXPECT_EQ(rig.sound.plays[0], (RecordingSound::Play{"\\sound\\turn.wav", 0}));
        } else {
            EXPECT_TRUE(rig.sound.plays.empty());
        }
        EXPECT_EQ(rig.engine.pendingMoves, 0);
        // No turn adds a pending move or changes the fall offset.
        EXPECT_EQ(rig.engine.ownFallOffset, t.offset);
    }
}

// Six quarter turns about one pivot end with A below it. The seventh is refused with no record or
// sound. Once the pivot falls to row 11, the place is new and the count restarts at 1.
TEST(RotatePair, SixTurnsInOnePlaceThenARefusalUntilTheRowChanges) {
    PairRig rig("", 9, 3, 10, 3);
    for (int turn = 1; turn <= 6; ++turn) {
        rig.Move(MoveRotateA);
        CompleteTurn(rig);
        EXPECT_EQ(rig.engine.rotationCount, turn);
    }
    EXPECT_EQ(rig.Where(), "11,3 10,3"); // six quarter turns: below the pivot
    rig.Move(MoveRotateA);
    EXPECT_EQ(rig.engine.rotationRequest, 0);
    EXPECT_EQ(rig.engine.moveRecord.count, 6);
    EXPECT_EQ(rig.sound.plays.size(), 6u);

    rig.Step(); // the pivot falls to row 11
    rig.Move(MoveRotateA);
    EXPECT_EQ(rig.engine.rotationRequest, 1);
    EXPECT_EQ(rig.engine.rotationCount, 1);
    EXPECT_EQ(rig.engine.rotationRow, 11);
    EXPECT_EQ(rig.engine.rotationCol, 3);
}

// The kick moves the pivot to column 5, but the count still goes from 5 to 6 instead of
// restarting, so the next turn is refused.
TEST(RotatePair, KickKeepsTheCountWithinOneColumn) {
    PairRig rig("", 9, 6, 10, 6);
    rig.engine.rotationCount = 5;
    rig.engine.rotationRow = 10;
    rig.engine.rotationCol = 6;
    rig.Move(MoveRotateA); // kick left: the pivot goes to column 5
    EXPECT_EQ(rig.Where(), "10,6 10,5");
    EXPECT_EQ(rig.engine.rotationCount, 6);
    rig.Move(MoveRotateA);
    EXPECT_EQ(rig.engine.rotationRequest, 0);
    EXPECT_EQ(rig.engine.moveRecord.count, 1);
}

// With B's pivot flag clear, no turn is requested or recorded.
TEST(RotatePair, NeedsAPivot) {
    PairRig rig("", 9, 3, 10, 3);
    rig.b().pivot = 0;
    rig.Move(MoveRotateA);
    EXPECT_EQ(rig.engine.rotationRequest, 0);
    EXPECT_EQ(rig.engine.moveRecord.count, 0);
}

} // namespace
