#include "tools/table_server/table_rules.h"

#include <algorithm>

#include "engine/frames.h"
#include "engine/pair_moves.h"

std::optional<OrderRule> ParseOrderRule(std::string_view name) {
    if (name == "last")
        return OrderRule::Last;
    if (name == "each")
        return OrderRule::Each;
    if (name == "air")
        return OrderRule::Air;
    return std::nullopt;
}

TableRules::TableRules(std::array<std::uint8_t, 2> s, std::uint32_t seed, OrderRule r, int maxGems)
    : seats(s), random(seed * 2246822519u + 7), rule(r),
      maxCounterGems(std::clamp(maxGems, 1, 99)) {}

std::vector<TableFrame> TableRules::OnClientFrame(int from, const WireFrame& frame) {
    std::vector<TableFrame> out;
    const int other = 1 - from;
    switch (frame.command()) {
    case CmdMoves: {
        if (IsChainReport(frame)) {
            AnswerReport(from, frame, out);
            break;
        }
        const auto event = ReadEvent(frame);
        out.push_back({other, BuildRelayEvent(seats[Index(from)], event)});
        const int n = std::min<int>(event[0], MoveRecordLimit);
        inTheAir[Index(from)] = n > 0 && event[static_cast<std::size_t>(5 * n)] == MoveFall;
        // The order follows the moves on the mirror and reaches the falling
        // pair long before its lock delay can commit a landing.
        if (rule == OrderRule::Air && inTheAir[Index(from)] && owed[Index(from)] > 0 &&
            random.Below(3) == 0)
            OrderOwed(from, out);
        break;
    }
    case CmdNextPair: {
        NextPairFrame next = ReadNextPair(frame);
        next.seat = seats[Index(from)];
        out.push_back({other, BuildNextPair(next)});
        inTheAir[Index(from)] = false;
        break;
    }
    case CmdToppedOut:
        toppedOut[Index(from)] = true;
        inTheAir[Index(from)] = false;
        out.push_back({other, BuildToppedOut(seats[Index(from)])});
        break;
    default:
        break;
    }
    return out;
}

std::vector<TableFrame> TableRules::Order(int to, const std::vector<std::uint8_t>& gems) {
    ++counterOrders;
    AttackFrame drop;
    drop.seat = seats[Index(to)];
    drop.subjectSeat = seats[Index(to)];
    drop.subKind = SubCounterDrop;
    drop.gems = gems;
    const WireFrame f = BuildAttack(drop);
    return {{to, f}, {1 - to, f}};
}

void TableRules::OrderOwed(int to, std::vector<TableFrame>& out) {
    int& debt = owed[Index(to)];
    const int most = std::min(debt, maxCounterGems);
    const int n = rule == OrderRule::Last ? most : 1 + random.Below(most);
    debt -= n;
    std::vector<std::uint8_t> gems;
    for (int i = 0; i < n; ++i)
        gems.push_back(
            static_cast<std::uint8_t>(((1 + random.Below(4)) << 4) | (1 + random.Below(6))));
    for (TableFrame& f : Order(to, gems))
        out.push_back(f);
}

void TableRules::AnswerReport(int from, const WireFrame& frame, std::vector<TableFrame>& out) {
    ++reports;
    const ChainReportFrame report = ReadChainReport(frame);
    const int other = 1 - from;
    int& owedOther = owed[Index(other)];
    const int before = owedOther;
    if (report.step >= 1)
        owedOther = std::min(99, owedOther + report.removed / 2 + report.step);

    // Exactly one frame answers the report: each answer clears the
    // reporter's awaitingReply, so a second one could release its next pair
    // while a later report still waits for its order.
    if (owed[Index(from)] > 0) {
        const bool order =
            rule == OrderRule::Last ? report.last : random.Below(report.last ? 4 : 2) != 0;
        if (order)
            OrderOwed(from, out);
    }
    const bool answered = !out.empty();

    AttackFrame notice;
    notice.seat = seats[Index(from)];
    notice.subKind = SubIncomingCount;
    notice.subjectSeat = seats[Index(other)];
    if (owedOther != before) {
        notice.value = static_cast<std::uint8_t>(owedOther);
        notice.endMark = report.last ? AttackEndMark : 0;
        const WireFrame f = BuildAttack(notice);
        // To the other player it is its own count, which answers nothing.
        out.push_back({other, f});
        if (!answered)
            out.push_back({from, f});
        announced[Index(other)] = true;
        ++incomingCounts;
        return;
    }
    if (answered)
        return;
    if (announced[Index(other)] && owedOther == 0) {
        // Only to the reporter: to the other player an ended count of its
        // own would answer a report it may still be waiting on.
        out.push_back({from, BuildAttack(notice)});
        announced[Index(other)] = false;
        ++incomingEnds;
        return;
    }
    notice.subjectSeat = seats[Index(from)];
    out.push_back({from, BuildAttack(notice)});
}
