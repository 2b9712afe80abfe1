// The wells text of the bot seat: two wells give the same line exactly when
// the mirror comparison finds them equal.
#include <gtest/gtest.h>

#include <functional>

#include "tools/harness/landings.h"
#include "tools/harness/two_client.h"

namespace {

// The base holds one normal gem of colour 2 at cell (15, 3). Each case copies the board, changes
// only that cell, and expects the well text to differ from the base exactly when shared is true.
TEST(SharedWellText, SameLineExactlyWhenTheSharedFieldsAgree) {
    Board base;
    BoardCell& gem = base.Cell(15, 3);
    gem.occupied = 1;
    gem.kind = KindNormal;
    gem.colour = 2;
    const struct {
        const char* change;
        std::function<void(BoardCell&)> apply;
        bool shared;
    } cases[] = {
        {"clear mark", [](BoardCell& c) { c.clearMark = 1; }, false},
        {"sprite and animation",
         [](BoardCell& c) {
             c.animFrame = 3;
             c.spriteRow = 2;
         },
         false},
        {"colour", [](BoardCell& c) { c.colour = 4; }, true},
        {"kind", [](BoardCell& c) { c.kind = KindCounter; }, true},
        {"counter", [](BoardCell& c) { c.counter = 5; }, true},
        {"power-gem member", [](BoardCell& c) { c.inPowerGem = 1; }, true},
        {"emptied", [](BoardCell& c) { c = BoardCell{}; }, true},
    };
    for (const auto& t : cases) {
        Board other = base;
        t.apply(other.Cell(15, 3));
        // The text comparison and MirrorDifference must both follow shared. A field that the text
        // prints but the mirror ignores, or the reverse, fails one of these two checks.
        EXPECT_EQ(SharedWellText(base) != SharedWellText(other), t.shared) << t.change;
        EXPECT_EQ(MirrorDifference(base, other).empty(), !t.shared) << t.change;
    }
    // The rectangle counts only for power-gem members.
    Board power = base;
    power.Cell(15, 3).inPowerGem = 1;
    // A power-gem member that gains a width of 2 must print differently from the same member at
    // its default width.
    Board wider = power;
    wider.Cell(15, 3).powerWidth = 2;
    EXPECT_NE(SharedWellText(power), SharedWellText(wider));
    // The same width on a gem outside a power gem must leave the text unchanged, so the width is
    // printed only for members.
    Board plain = base;
    plain.Cell(15, 3).powerWidth = 2;
    EXPECT_EQ(SharedWellText(base), SharedWellText(plain));
}

} // namespace
