// A bot in a real client: the client's start-up, link and game without a
// screen, a null drawer and the harness's bot keyboard. It readies once
// when both players sit (later games start by the automatic ready) and can
// write its own well at each own landing and its mirror of the other at
// each mirror landing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/client_app.h"
#include "platform/keyboard.h"
#include "tools/harness/bot_keyboard.h"
#include "tools/harness/landings.h"

struct BotSeatOptions {
    std::uint32_t seed = 1;
    int stackFrom = 1000;  // from this pair of a game on, every pair goes into column 4
    std::string wellsPath; // empty: no wells file
};

// The ready button's state part: the latch, the banners and marks, the table
// prepared, the own pattern, and the ready frame outside a game. Nothing
// while the latch is set.
void PressReady(Client& client);

class BotSeat {
public:
    BotSeat(ClientApp& app, BotSeatOptions options);
    ~BotSeat();
    BotSeat(const BotSeat&) = delete;
    BotSeat& operator=(const BotSeat&) = delete;

    // False when the wells file could not be opened (Error says why).
    bool Ready() const { return error.empty(); }
    const std::string& Error() const { return error; }

    int games = 0;   // games started
    int readies = 0; // own ready presses

private:
    void Poll();
    void NoteGame();
    void WriteWell(const char* which, int landing, const Board& board);

    ClientApp& app;
    BotSeatOptions options;
    ScriptedKeyboard keyboard;
    BotKeyboard bot;
    LandingWatch landings;
    std::FILE* wells = nullptr;
    std::string error;
    TimerId pollTimer = 0;
    std::int16_t seated = 0;
    bool inGame = false;
    int ownLandings = 0;
    int mirrorLandings = 0;
};
