/*
 * Converts between a text picture of the well and a Board, and renders board state for test
 * assertions. BoardFromText reads up to 15 rows of 6 whitespace-separated tokens, places the last
 * line on the bottom row, and uses ParseToken to fill each cell's kind, colour, counter and
 * sprite. Cells that share a letter form a power gem whose bounding rectangle they must fill
 * exactly. BoardText goes the other way through Token and Grid, naming gems with fresh letters in
 * the order they are met. WaveText and FallText reuse Grid, and GridIs and WellIs compare grids by
 * token.
 */
#include "tests/support/board_text.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include "engine/power_gems.h"

namespace {

// A position in board coordinates, 1-based, that carries a power-gem label.
struct LabelledCell {
    int row;
    int col;
};

// The line number counts only non-blank lines, because Lines drops blank ones.
[[noreturn]] void Fail(int line, const std::string& token, const std::string& why) {
    throw std::invalid_argument("well text line " + std::to_string(line) + ", token '" + token +
                                "': " + why);
}

std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    std::istringstream in{std::string(text)};
    std::string line;
    while (std::getline(in, line))
        if (line.find_first_not_of(" \t\r") != std::string::npos)
            lines.push_back(line);
    return lines;
}

// A token is an optional kind letter (x, d, k or i), then a colour digit, then a countdown digit
// for k and i, then an optional label a-z or '?'. For example "k32a" is a counter of colour 3 with
// countdown 2 in gem a. Stream extraction guarantees the token is not empty.
void ParseToken(const std::string& token, int line, BoardCell& cell, char& label) {
    std::size_t pos = 0;
    cell.occupied = 1;
    cell.kind = KindNormal;
    switch (token[0]) {
    case 'x':
        cell.kind = KindCrash;
        ++pos;
        break;
    case 'd':
        cell.kind = KindDiamond;
        ++pos;
        break;
    case 'k':
        cell.kind = KindCounter;
        ++pos;
        break;
    case 'i':
        cell.kind = KindIncoming;
        ++pos;
        break;
    default:
        break;
    }
    auto digit = [&](const char* what) {
        if (pos >= token.size() || !std::isdigit(static_cast<unsigned char>(token[pos])))
            Fail(line, token, std::string("expected ") + what);
        return static_cast<std::uint8_t>(token[pos++] - '0');
    };
    // A bare "d" is a diamond of colour 0.
    if (cell.kind == KindDiamond &&
        (pos >= token.size() || !std::isdigit(static_cast<unsigned char>(token[pos]))))
        cell.colour = 0;
    else
        cell.colour = digit("a colour digit");
    if (cell.kind == KindCounter || cell.kind == KindIncoming)
        cell.counter = digit("a countdown digit");
    if (pos < token.size()) {
        const char c = token[pos++];
        if (c == '?')
            cell.inPowerGem = 1;
        else if (c >= 'a' && c <= 'z')
            label = c;
        else
            Fail(line, token, "expected a power-gem label a-z or ?");
    }
    if (pos != token.size())
        Fail(line, token, "unexpected characters");
    // A counter of colour 1 to 4 gets sprite row = colour and column 1 + 4 * counter, so "k32"
    // gives row 3, column 9. Incoming cells and other counters keep their sprite fields unchanged.
    if (cell.kind == KindCounter || cell.kind == KindIncoming) {
        if (cell.kind == KindCounter && cell.colour >= 1 && cell.colour <= 4) {
            cell.spriteRow = cell.colour;
            cell.spriteCol = static_cast<std::uint8_t>(1 + 4 * cell.counter);
            cell.texture = TextureCounters;
        }
    } else {
        SetCellSprite(cell.kind, cell.colour, cell);
    }
}

// Reverses ParseToken. Unknown kinds and inPowerGem values other than 0 or 1 come out in angle
// brackets so that they cannot parse back. Gems are keyed by their top-left corner, and the map
// size picks the next letter, 'a' first.
std::string Token(const Board& board, int r, int c, std::map<std::tuple<int, int>, char>& labels) {
    const BoardCell& cell = board.Cell(r, c);
    if (cell.occupied != 1)
        return ".";
    std::string t;
    switch (cell.kind) {
    case KindNormal:
        break;
    case KindCrash:
        t = "x";
        break;
    case KindDiamond:
        t = "d";
        break;
    case KindCounter:
        t = "k";
        break;
    case KindIncoming:
        t = "i";
        break;
    default:
        t = "<kind" + std::to_string(cell.kind) + ">";
        break;
    }
    if (cell.kind != KindDiamond || cell.colour != 0)
        t += std::to_string(cell.colour);
    if (cell.kind == KindCounter || cell.kind == KindIncoming)
        t += std::to_string(cell.counter);
    if (cell.inPowerGem == 1) {
        PowerRect g;
        if (PowerGemOf(board, r, c, g)) {
            auto [it, added] =
                labels.try_emplace({g.top, g.left}, static_cast<char>('a' + labels.size()));
            t += it->second;
        } else {
            // A flagged cell that belongs to no gem found by PowerGemOf prints as '?', the same
            // mark ParseToken accepts.
            t += '?';
        }
    } else if (cell.inPowerGem != 0) {
        t += "<p" + std::to_string(cell.inPowerGem) + ">";
    }
    return t;
}

// Unless allRows is set, output starts at the first row that has a cell other than "." and skips
// empty rows above it. An empty board then gives an empty string. Every cell except the last is
// padded to at least 4 characters plus one trailing space, so "k32a" becomes "k32a " and "."
// becomes ".   ".
template <typename CellText> std::string Grid(bool allRows, CellText cellText) {
    std::vector<std::vector<std::string>> rows;
    int first = allRows ? 1 : BoardRows + 1;
    for (int r = 1; r <= BoardRows; ++r) {
        std::vector<std::string> row;
        for (int c = 1; c <= BoardCols; ++c) {
            row.push_back(cellText(r, c));
            if (row.back() != "." && r < first)
                first = r;
        }
        rows.push_back(row);
    }
    std::string out;
    for (int r = first; r <= BoardRows; ++r) {
        std::string line;
        for (int c = 1; c <= BoardCols; ++c) {
            std::string t = rows[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)];
            if (c < BoardCols)
                t.resize(std::max<std::size_t>(t.size() + 1, 4), ' ');
            line += t;
        }
        out += line + "\n";
    }
    return out;
}

} // namespace

Board BoardFromText(std::string_view text) {
    const std::vector<std::string> lines = Lines(text);
    if (lines.size() > static_cast<std::size_t>(BoardRows))
        throw std::invalid_argument("well text has more than 15 rows");
    Board board;
    std::map<char, std::vector<LabelledCell>> powerGems;
    // The last text line lands on row BoardRows, so 3 lines on 15 rows start at row 13.
    const int firstRow = BoardRows - static_cast<int>(lines.size()) + 1;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const int row = firstRow + static_cast<int>(n);
        std::istringstream in(lines[n]);
        std::string token;
        int col = 0;
        while (in >> token) {
            // The column is counted before "." is skipped, so dots hold their places.
            if (++col > BoardCols)
                Fail(static_cast<int>(n + 1), token, "more than 6 cells in the row");
            if (token == ".")
                continue;
            char label = 0;
            ParseToken(token, static_cast<int>(n + 1), board.Cell(row, col), label);
            if (label != 0)
                powerGems[label].push_back({row, col});
        }
        if (col != BoardCols)
            throw std::invalid_argument("well text line " + std::to_string(n + 1) +
                                        ": expected 6 cells, found " + std::to_string(col));
    }
    for (const auto& [label, cells] : powerGems) {
        // The box starts inverted so the first cell sets all four sides.
        int top = BoardRows, left = BoardCols, bottom = 1, right = 1;
        for (const LabelledCell& lc : cells) {
            top = std::min(top, lc.row);
            bottom = std::max(bottom, lc.row);
            left = std::min(left, lc.col);
            right = std::max(right, lc.col);
        }
        // Each position appears at most once, so the area equals the cell count only when the
        // rectangle is full. Cells a at (14,2), (14,3) and (15,2) give a 2x2 area of 4, not 3, and
        // throw.
        const auto area = static_cast<std::size_t>((bottom - top + 1) * (right - left + 1));
        if (area != cells.size())
            throw std::invalid_argument(std::string("power gem '") + label +
                                        "' does not fill a rectangle");
        // Each gem cell stores the bottom-right corner and the size, not the top-left.
        for (const LabelledCell& lc : cells) {
            BoardCell& cell = board.Cell(lc.row, lc.col);
            cell.inPowerGem = 1;
            cell.powerBottom = static_cast<std::uint8_t>(bottom);
            cell.powerRight = static_cast<std::uint8_t>(right);
            cell.powerHeight = static_cast<std::uint8_t>(bottom - top + 1);
            cell.powerWidth = static_cast<std::uint8_t>(right - left + 1);
        }
    }
    return board;
}

std::string BoardText(const Board& board, bool allRows) {
    std::map<std::tuple<int, int>, char> labels;
    return Grid(allRows, [&](int r, int c) { return Token(board, r, c, labels); });
}

std::string WaveText(const Board& board) {
    return Grid(false, [&](int r, int c) {
        const BoardCell& cell = board.Cell(r, c);
        return cell.clearMark == 1 ? std::to_string(cell.wave) : std::string(".");
    });
}

std::string FallText(const Board& board) {
    return Grid(false, [&](int r, int c) {
        const BoardCell& cell = board.Cell(r, c);
        return cell.fallRows != 0 ? std::to_string(cell.fallRows) : std::string(".");
    });
}

::testing::AssertionResult GridIs(std::string_view actual, std::string_view expected) {
    // Spacing and blank lines are ignored, and only the rows of tokens are compared.
    auto tokens = [](std::string_view text) {
        std::vector<std::vector<std::string>> grid;
        for (const std::string& line : Lines(text)) {
            std::istringstream in(line);
            std::vector<std::string> row;
            std::string t;
            while (in >> t)
                row.push_back(t);
            grid.push_back(row);
        }
        return grid;
    };
    if (tokens(actual) == tokens(expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "grid is\n" << actual << "expected\n" << expected;
}

::testing::AssertionResult WellIs(const Board& board, std::string_view text) {
    // Expected text is parsed and rendered again, so its letters and padding need not match. A gem
    // written 'z' still compares equal to one printed 'a'.
    const std::string expected = BoardText(BoardFromText(text));
    const std::string actual = BoardText(board);
    if (expected == actual)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "well is\n" << actual << "expected\n" << expected;
}

std::vector<Board> Snapshots(const SnapshotQueue& queue) {
    // Pops from a copy so the caller's queue keeps its snapshots. Collection stops once
    // PopSnapshot returns anything but -1.
    SnapshotQueue copy = queue;
    std::vector<Board> boards;
    Board board;
    while (PopSnapshot(copy, board) == -1)
        boards.push_back(board);
    return boards;
}

// Copies position, colour and kind from the landed cell, and the other fields keep their defaults.
PairGem LandedGem(const Board& board, int row, int col) {
    PairGem gem;
    gem.row = static_cast<std::uint8_t>(row);
    gem.col = static_cast<std::uint8_t>(col);
    gem.colour = board.Cell(row, col).colour;
    gem.kind = board.Cell(row, col).kind;
    return gem;
}
