/*
 * Plays one seeded game on a virtual clock and keeps its log. RunHeadlessGame joins a
 * HeadlessClient, a ScriptedServer and a BotKeyboard through the client's hooks: every frame the
 * client sends is logged with FrameLine and passed to the server, every dealt pair logs the well
 * and lets the bot choose, and every keyboard tick lets the bot press keys. The loop then runs in
 * 1000 ms steps until the client's reset completes or maxVirtualMs is reached.
 */
#include "tools/harness/headless_game.h"

#include <cstdio>

#include "engine/pair_moves.h"
#include "tools/harness/bot_keyboard.h"
#include "tools/harness/scripted_server.h"

std::string FrameLine(std::uint32_t ms, const WireFrame& frame) {
    char head[32];
    // The time is padded to 8 characters and the command to 3; each other non-zero byte follows as
    // index:hex, so byte 5 holding 10 gives " 5:0A".
    std::snprintf(head, sizeof head, "%8u sent %3u", ms, frame.command());
    std::string line = head;
    for (std::size_t i = 0; i < FrameSize; ++i) {
        if (i == FrameAt::command || frame[i] == 0)
            continue;
        char b[16];
        std::snprintf(b, sizeof b, " %zu:%02X", i, frame[i]);
        line += b;
    }
    return line;
}

HeadlessGameResult RunHeadlessGame(const HeadlessGameOptions& o) {
    VirtualClock clock;
    EventLoop loop(clock);
    HeadlessClient client(loop, 1, 2, o.layout);
    // The client sits at seat 1 against seat 2; the server orders up to 6 counter gems on every
    // 4th finished turn.
    ScriptedServer server(client, {o.seed, 4, 6});
    BotKeyboard bot(o.seed, o.stackFrom);
    HeadlessGameResult result;
    const auto emit = [&](const std::string& line) {
        result.log += line;
        result.log += '\n';
        if (o.print)
            o.print(line);
    };
    client.onFrame = [&](const WireFrame& f) {
        emit(FrameLine(clock.Now(), f));
        server.OnClientFrame(f);
    };
    client.afterDeal = [&](HeadlessClient& c) {
        emit("well before pair " + std::to_string(c.pairsDealt) + ":");
        std::string well = WellText(c.engine.ownBoard);
        // WellText ends every row with a newline; the last is dropped because emit adds one.
        well.pop_back();
        emit(well);
        bot.OnDeal(c.engine, c.pairsDealt);
    };
    client.beforeKeyboardTick = [&](HeadlessClient& c) { bot.BeforeTick(c.engine, c.keyboard); };

    // The start is asked for before the loop runs; the server holds CmdGameStart until it has seen
    // the login.
    server.StartGame();
    while (client.engine.resetPending != 2 && clock.Now() < o.maxVirtualMs)
        loop.RunFor(1000);

    result.pairs = client.pairsDealt;
    result.toppedOut = server.toppedOut;
    result.reset = client.engine.resetPending == 2;
    result.virtualMs = clock.Now();
    result.reports = server.reports;
    result.counterOrders = server.counterOrders;
    // Only a game that topped out and then reset counts as finished in the log.
    if (result.toppedOut && result.reset)
        emit("game over: topped out after " + std::to_string(result.pairs) + " pairs at " +
             std::to_string(result.virtualMs) + " ms, " + std::to_string(result.reports) +
             " chain reports, " + std::to_string(result.counterOrders) +
             " counter-gem orders; game state reset");
    else
        emit("game over: not finished after " + std::to_string(result.virtualMs) + " ms (" +
             std::to_string(result.pairs) + " pairs" + (result.toppedOut ? ", topped out" : "") +
             ")");
    return result;
}
