#include "engine/counter_gems.h"

#include <algorithm>

#include "engine/engine_state.h"
#include "engine/other_events.h"
#include "engine/pair_moves.h"

namespace {

int ColumnOf(std::uint8_t entry) {
    return entry & 0x0F;
}
int ColourOf(std::uint8_t entry) {
    return entry >> 4;
}

// The entries that exist, whatever the count byte holds.
int Used(const CrystalQueue& list) {
    return std::min<int>(list.count, CrystalQueueRoom);
}

void RemoveEntry(CrystalQueue& list, int k) {
    const int n = Used(list);
    for (int i = k; i < n; ++i)
        list.Entry(i) = list.Entry(i + 1);
    list.Entry(n) = 0;
    list.count = static_cast<std::uint8_t>(n - 1);
}

void SetCounterSprite(BoardCell& cell) {
    cell.texture = TextureCounters;
    cell.spriteRow = cell.colour;
    cell.spriteCol = static_cast<std::uint8_t>(1 + 4 * cell.counter);
}

bool IsCounter(const BoardCell& cell) {
    return cell.occupied == 1 && cell.kind == KindCounter;
}

// Fills `list` with `n` entries taken from `entries`.
template <typename Bytes> void FillList(CrystalQueue& list, std::uint8_t n, const Bytes& entries) {
    list.count = n;
    for (int k = 1; k <= n; ++k)
        list.Entry(k) = entries(k);
}

void ApplyOwnOrder(EngineState& engine, const CrystalQueue& order) {
    engine.ownCrystalQueue = order;
    engine.ownDropMarks = DropMarks{};
    engine.ownDropColumns = DropColumns{};
    engine.ownDropState = DropPending;
    engine.scene.ownIncomingState = 1;
    engine.scene.ownIncoming = order.count;
}

} // namespace

void TrimCrystalQueue(const Board& board, CrystalQueue& list) {
    // Kept quirk: every empty cell counts, also one under an overhang, so a
    // gem can be put into row 1 over another; the mirror trims the same way.
    for (int c = 1; c <= BoardCols; ++c) {
        int free = 0;
        for (int r = 1; r <= BoardRows; ++r)
            free += board.Cell(r, c).occupied == 0 ? 1 : 0;
        int wanted = 0;
        for (int k = 1; k <= Used(list); ++k)
            wanted += ColumnOf(list.Entry(k)) == c ? 1 : 0;
        int surplus = wanted - free;
        for (int k = Used(list); k >= 1 && surplus > 0; --k) {
            if (ColumnOf(list.Entry(k)) == c) {
                RemoveEntry(list, k);
                --surplus;
            }
        }
    }
}

std::int16_t DropCounterGems(Board& board, CrystalQueue& list, DropColumns& columns,
                             DropMarks& marks, SoundPort& sound) {
    for (int c = 1; c <= BoardCols; ++c) {
        for (int k = 1; k <= Used(list); ++k) {
            const std::uint8_t entry = list.Entry(k);
            if (ColumnOf(entry) != c)
                continue;
            BoardCell& cell = board.Cell(1, c);
            cell.occupied = 1;
            cell.colour = static_cast<std::uint8_t>(ColourOf(entry));
            cell.kind = KindIncoming;
            cell.counter = 5;
            cell.spriteRow = 1;
            cell.spriteCol = 1;
            cell.texture = TextureIncoming;
            cell.animFrame = 0;
            if (columns[c] == 0) {
                marks[1][c] = 1;
                columns[c] = 1;
            }
            RemoveEntry(list, k);
            break;
        }
    }

    bool arrived = true;
    for (int c = 1; c <= BoardCols; ++c) {
        int k = 1;
        while (k <= BoardRows && marks[k][c] != 1)
            ++k;
        if (k > BoardRows)
            continue;
        int l = 0;
        while (k + l + 1 <= BoardRows && board.Cell(k + l + 1, c).occupied == 0)
            ++l;
        for (int r = k; r >= 1; --r) {
            BoardCell& cell = board.Cell(r, c);
            if (cell.kind == KindIncoming && cell.occupied == 1) {
                cell.fallRows = static_cast<std::uint8_t>(l);
                if (l == 0 && cell.animFrame < 5)
                    cell.animFrame = 5;
            }
        }
        if (l != 0)
            arrived = false;
    }
    if (!arrived)
        return DropFalling;
    // "\sound\数字水晶落地后的声音.wav" in GBK bytes: the engine holds texts as GBK.
    PlayEffect(sound,
               "\\sound\\\xca\xfd\xd7\xd6\xcb\xae\xbe\xa7\xc2\xe4\xb5\xd8"
               "\xba\xf3\xb5\xc4\xc9\xf9\xd2\xf4.wav",
               2);
    return DropAppearing;
}

std::uint8_t CountDownCounters(Board& board) {
    std::uint8_t result = 0;
    for (BoardCell& cell : board.cells) {
        if (IsCounter(cell) && cell.counter >= 1) {
            --cell.counter;
            if (cell.counter == 0)
                result = 1;
        }
    }
    for (BoardCell& cell : board.cells) {
        if (IsCounter(cell) && cell.colour >= 1 && cell.colour <= 4 && cell.counter <= 5)
            SetCounterSprite(cell);
    }
    return result;
}

void ExpireCounters(Board& board) {
    for (BoardCell& cell : board.cells) {
        if (IsCounter(cell) && cell.counter == 0 && cell.colour >= 1 && cell.colour <= 4) {
            cell.kind = KindNormal;
            cell.texture = TextureGems;
            cell.spriteRow = 1;
            cell.spriteCol = static_cast<std::uint8_t>(4 + cell.colour);
        }
    }
}

std::uint8_t DropOrderCount(std::uint8_t sent) {
    // Repaired: a list of exactly 100 is read as 99 too; its 100th entry would
    // be the event tag on the mirror, so both wells now drop the same 99.
    return sent >= CrystalQueueRoom ? CrystalOrderLimit : sent;
}

void TakeOwnDropOrder(EngineState& engine, const WireFrame& frame) {
    engine.awaitingReply = 0;
    if (frame[FrameAt::endMark] == AttackEndMark)
        engine.scene.otherIncomingState = 2;
    const std::uint8_t n = DropOrderCount(frame[FrameAt::payload]);
    // Repaired: an order of no gem is ignored, as the mirror ignores it; it
    // would leave the drop pending with nothing to drop and stop the deal.
    if (n == 0)
        return;
    CrystalQueue order;
    FillList(order, n,
             [&](int k) { return frame[FrameAt::payload + static_cast<std::size_t>(k)]; });
    // The mirror takes a drop event only between two moves events and while
    // no drop runs, and its busy test leaves out a pending drop: an order
    // before the landing replaces the pending list there, one after it waits.
    const bool inTheAir =
        engine.pairState == PairStateFalling || engine.pairState == PairStateLanded;
    HeldDropOrders& held = engine.ownHeldDrops;
    if (engine.ownDropState == DropIdle ||
        (engine.ownDropState == DropPending && inTheAir && held.count == 0)) {
        ApplyOwnOrder(engine, order);
        return;
    }
    // Repaired: an order that must wait joins the ones already waiting, as
    // the mirror's event queue keeps them; it used to overwrite the list. A
    // full queue gives its last place to the newest order.
    if (held.count < HeldDropRoom)
        ++held.count;
    held.orders.at(static_cast<std::size_t>(held.count - 1)) = order;
}

void FinishOwnDrop(EngineState& engine) {
    engine.ownDropState = DropIdle;
    engine.scene.ownIncomingState = 2;
    HeldDropOrders& held = engine.ownHeldDrops;
    if (held.count == 0)
        return;
    const CrystalQueue order = held.orders[0];
    std::copy(held.orders.begin() + 1, held.orders.end(), held.orders.begin());
    held.orders.back() = CrystalQueue{};
    --held.count;
    ApplyOwnOrder(engine, order);
}

void TakeOtherDropOrder(EngineState& engine, const OtherEvent& event) {
    const std::uint8_t n = DropOrderCount(event.count());
    if (n == 0)
        return;
    engine.scene.otherIncoming = n;
    engine.scene.otherIncomingState = 1;
    FillList(engine.otherCrystalQueue, n,
             [&](int k) { return event.bytes.at(static_cast<std::size_t>(k)); });
    engine.otherDropMarks = DropMarks{};
    engine.otherDropColumns = DropColumns{};
    engine.otherDropState = DropPending;
}
