/*
 * Plays the server for one HeadlessClient. The seed gives both the pair sequence and the random
 * source; CmdGameStart goes out once both StartGame and the login have happened, whichever comes
 * last. OnClientFrame sends TableAnswer's replies first, then notes a top-out or answers a chain
 * report with one CmdAttack.
 */
#include "tools/harness/scripted_server.h"

#include "engine/frames.h"
#include "engine/pair_moves.h"
#include "tools/harness/headless_client.h"

ScriptedServer::ScriptedServer(HeadlessClient& c, ServerScript s)
    : sequence(SeededPairSequence(s.seed)), client(c), script(s), random(s.seed * 2654435761u) {}

void ScriptedServer::StartGame() {
    startWanted = true;
    if (seated)
        client.Deliver(BuildGameStart(sequence));
}

void ScriptedServer::OnClientFrame(const WireFrame& frame) {
    const std::uint8_t own = client.seat;
    const std::uint8_t other = client.otherSeat;
    for (const WireFrame& f : TableAnswer(frame, own, other))
        client.Deliver(f);
    if (frame.command() == CmdLogin && !seated) {
        seated = true;
        if (startWanted)
            client.Deliver(BuildGameStart(sequence));
        return;
    }
    if (frame.command() == CmdToppedOut) {
        toppedOut = true;
        return;
    }
    if (!IsChainReport(frame))
        return;
    ++reports;
    const ChainReportFrame report = ReadChainReport(frame);
    AttackFrame answer;
    answer.seat = own;
    // turns grows only on a turn's last report; every counterEvery-th one orders 1 to
    // maxCounterGems gems, each byte holding 1 to 4 in its high nibble and 1 to 6 in its low one.
    if (report.last && ++turns % script.counterEvery == 0) {
        ++counterOrders;
        answer.subKind = SubCounterDrop;
        answer.subjectSeat = own;
        const int n = 1 + random.Below(script.maxCounterGems);
        for (int i = 0; i < n; ++i)
            answer.gems.push_back(
                static_cast<std::uint8_t>(((1 + random.Below(4)) << 4) | (1 + random.Below(6))));
    } else if (report.removed > 0) {
        answer.subKind = SubIncomingCount;
        answer.subjectSeat = other;
        answer.value = static_cast<std::uint8_t>(1 + report.removed / 2);
    } else {
        answer.subKind = SubIncomingCount;
        answer.subjectSeat = own;
        answer.value = 0;
    }
    client.Deliver(BuildAttack(answer));
}
