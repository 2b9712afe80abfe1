/*
 * Turns each chain report into one attack frame. A report with step >= 1 raises the debt of the
 * reporter's opponent, capped at 99. On the reporter's last report, any debt the reporter holds is
 * paid out as up to maxCounterGems random counter gems, sent to both clients. Otherwise the frame
 * is an incoming count for the reporter alone. Reset clears both debts.
 */
#include "tools/table_server/counter_rule.h"

#include <algorithm>

CounterRule::CounterRule(std::uint32_t seed, int maxGems)
    : random(seed * 2246822519u + 7), maxCounterGems(std::clamp(maxGems, 1, 99)) {}

void CounterRule::Reset() {
    owed = {};
}

CounterAnswer CounterRule::Answer(int from, std::uint8_t seat, const ChainReportFrame& report) {
    ++reports;
    auto& owedOther = owed[static_cast<std::size_t>(1 - from)];
    if (report.step >= 1)
        owedOther = std::min(99, owedOther + report.removed / 2 + report.step);
    AttackFrame answer;
    answer.seat = seat;
    answer.subjectSeat = seat;
    answer.subKind = SubIncomingCount;
    auto& owedOwn = owed[static_cast<std::size_t>(from)];
    if (report.last && owedOwn > 0) {
        ++counterOrders;
        answer.subKind = SubCounterDrop;
        const int n = std::min(owedOwn, maxCounterGems);
        owedOwn -= n;
        for (int i = 0; i < n; ++i)
            answer.gems.push_back(
                static_cast<std::uint8_t>(((1 + random.Below(4)) << 4) | (1 + random.Below(6))));
        return {BuildAttack(answer), true};
    }
    return {BuildAttack(answer), false};
}
