/*
 * Routes each received frame to its command's handler and records the frame's two echo bytes,
 * which QueueFrame writes into every frame sent afterwards. Handlers for the opponent pass events
 * through QueueOtherEvent. Seat bytes are matched against the two player slots by their low four
 * bits only.
 */
#include "link/dispatch.h"

#include <cstdio>

#include "engine/other_events.h"
#include "link/client.h"
#include "link/dispatch_login.h"

void DispatchServerFrame(Client& c, WireFrame& f) {
    // A reconnect reply leaves in place the echo bytes of the last other frame.
    if (f.command() != CmdReconnectReply) {
        c.link.echoBytes[0] = f[FrameAt::echo];
        c.link.echoBytes[1] = f[FrameAt::echo + 1];
    }
    switch (f.command()) {
    case CmdGameStart:
        DispatchGameStart(c, f);
        break;
    case CmdNextPair:
        DispatchNextPair(c, f);
        break;
    case CmdPlayAction:
        DispatchPlayAction(c, f);
        break;
    case CmdPatternChoice:
        DispatchPatternChoice(c, f);
        break;
    case CmdAttack:
        DispatchAttack(c, f);
        break;
    case CmdRelayEvent:
        DispatchRelayEvent(c, f);
        break;
    case CmdToppedOut:
        DispatchToppedOut(c, f);
        break;
    case CmdPlayerStatus:
        DispatchPlayerStatus(c, f);
        break;
    case CmdLogin:
        DispatchLogin(c, f);
        break;
    case CmdChat:
        ShowChatFrame(c, f);
        break;
    case CmdResult:
        DispatchResult(c, f);
        break;
    case CmdPlayerInfo:
        DispatchPlayerInfo(c, f);
        break;
    case CmdPlayerGone:
        DispatchPlayerGone(c, f);
        break;
    case CmdNotice:
        DispatchNotice(c, f);
        break;
    case CmdPatternChanged:
        DispatchPatternChanged(c, f);
        break;
    case CmdReconnectReply:
        DispatchReconnectReply(c, f);
        break;
    // Commands without a handler are ignored, though their echo bytes are still taken.
    default:
        break;
    }
}

void QueueOtherEvent(Client& c, const WireFrame& f) {
    if (EnqueueOtherEvent(c.engine.otherEventQueue, f))
        return;
    // Repaired: the original dropped the event without a trace.
    ++c.link.otherEventsRefused;
    // The refused count only grows and is printed with each report.
    std::fprintf(stderr, "qvrn: opponent event queue full, event %u dropped (%u so far)\n",
                 static_cast<unsigned>(f.eventTag()), c.link.otherEventsRefused);
}

bool IsOwnSeat(const Client& c, std::uint8_t seatByte) {
    // Only the low four bits count: seat byte 0x23 matches own seat 3.
    return (seatByte & 0x0F) == c.OwnSeat();
}

bool IsOtherSeat(const Client& c, std::uint8_t seatByte) {
    return (seatByte & 0x0F) == c.OtherSeat();
}
