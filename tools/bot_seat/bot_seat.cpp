/*
 * Runs a bot inside a real client. BotSeat hooks the client game's keyboard and its per-tick
 * callbacks, polls every 50 ms to press ready when a second player sits down, and can write a line
 * for each own and each mirror landing. NoteGame counts a game each time inGame turns to -1 and
 * resets the landing counters and watch for it. The destructor removes the timer and clears the
 * hooks, so the game stops calling into a seat that is gone.
 */
#include "tools/bot_seat/bot_seat.h"

#include <cerrno>
#include <cstring>

#include "engine/resets.h"
#include "link/session.h"

namespace {

constexpr std::uint32_t PollMs = 50;
constexpr int PatternPictureOffset = 7;

} // namespace

// Applies the state part of a ready press without the screen. It does nothing when LatchOwnReady
// returns false.
void PressReady(Client& c) {
    PlayScreenFields& s = c.screen;
    ScreenFields& shared = c.engine.screen;
    SceneFields& sf = c.engine.scene;
    if (!LatchOwnReady(c.engine))
        return;
    s.patternChooserVisible = false;
    s.okVisible[0] = true;
    c.link.gates.patternCountdownOn = false;
    s.timeImgVisible = false;
    s.numberVisible = false;
    // A tablePrepared of 0 means the game and slots have not been reset. They are reset once, and
    // the flag is set to -1 so that a later press skips the reset.
    if (c.link.tablePrepared == 0) {
        ResetForNewGame(c);
        ResetPlayerSlots(c);
        c.link.tablePrepared = -1;
    }
    sf.ownPatternSet = 1;
    sf.ownPatternNumber = shared.chosenPattern;
    c.ports.scene->LoadPatternTexture(0, shared.chosenPattern + PatternPictureOffset);
    // The server is told only outside a game. During a game, only local state changes.
    if (c.link.inGame == 0)
        c.QueueFrame(BuildPlayerStatus({c.OwnSeat(), shared.chosenPattern, StatusReady}));
}

// bot is built from options.seed and options.stackFrom, which works because options is declared
// before bot. A wells file that cannot be opened is recorded in error for Ready and Error to
// report.
BotSeat::BotSeat(ClientApp& a, BotSeatOptions o)
    : app(a), options(std::move(o)), bot(options.seed, options.stackFrom) {
    if (!options.wellsPath.empty()) {
        wells = std::fopen(options.wellsPath.c_str(), "w");
        if (wells == nullptr)
            error = options.wellsPath + ": " + std::strerror(errno);
    }
    ClientGame& g = *app.game;
    g.keyboard = &keyboard;
    g.beforeKeyboardTick = [this] { bot.BeforeTick(app.client->engine, keyboard); };
    g.afterDeal = [this] { bot.OnDeal(app.client->engine, app.game->pairsDealt); };
    // NoteGame runs first, so the first landing of a new game is numbered 1.
    g.afterSpawnTick = [this] {
        NoteGame();
        const EngineState& e = app.client->engine;
        if (landings.OwnLanded(e))
            WriteWell("own", ++ownLandings, e.ownBoard);
    };
    g.afterFrame = [this] {
        NoteGame();
        const EngineState& e = app.client->engine;
        if (landings.MirrorLanded(e))
            WriteWell("mirror", ++mirrorLandings, e.otherBoard);
    };
    pollTimer = app.loop.AddTimer(PollMs, [this] { Poll(); });
    app.loop.SetTimerEnabled(pollTimer, true);
}

// The hooks are cleared only while app.game still exists.
BotSeat::~BotSeat() {
    app.loop.RemoveTimer(pollTimer);
    if (app.game) {
        ClientGame& g = *app.game;
        g.keyboard = nullptr;
        g.beforeKeyboardTick = nullptr;
        g.afterDeal = nullptr;
        g.afterSpawnTick = nullptr;
        g.afterFrame = nullptr;
    }
    if (wells != nullptr)
        std::fclose(wells);
}

// Readies when the second player sits down; after a result both still sit,
// and the automatic ready starts the next game.
void BotSeat::Poll() {
    // seated keeps the previous count, so the press happens only when the count rises to two, not
    // on every poll while both sit. It also requires a verified link, no game in progress, no
    // ending, and a clear ready latch.
    NoteGame();
    Client& c = *app.client;
    const std::int16_t now = c.link.seatedCount;
    if (now >= 2 && seated < 2 && c.link.verified != 0 && c.link.inGame == 0 && !c.Ending() &&
        c.engine.screen.buttonLatch[ButtonReady] == 0) {
        PressReady(c);
        ++readies;
        std::printf("bot-seat: ready at seat %u\n", c.OwnSeat());
        std::fflush(stdout);
    }
    seated = now;
}

void BotSeat::NoteGame() {
    const bool now = app.client->link.inGame == -1;
    if (now && !inGame) {
        ++games;
        ownLandings = 0;
        mirrorLandings = 0;
        landings = LandingWatch{};
        std::printf("bot-seat: game %d started\n", games);
        std::fflush(stdout);
    }
    inGame = now;
}

// Writes nothing when no wells file is open. A line reads like "game 2 mirror 5" followed by the
// well text, and it is flushed at once.
void BotSeat::WriteWell(const char* which, int landing, const Board& board) {
    if (wells == nullptr)
        return;
    std::fprintf(wells, "game %d %s %d %s\n", games, which, landing, SharedWellText(board).c_str());
    std::fflush(wells);
}
