/*
 * Runs one two-seat table over byte streams. OnBytes cuts each client's input into FrameSize
 * frames, and OnFrame sends them to the login, reconnect, status, moves and top-out handlers,
 * while the per-game TableRules decides what moves and next pairs produce. Every outgoing frame
 * goes through Send into the client's output queue, and Flush writes at most one per
 * framePeriodMs, numbering it and keeping it in `sent` so a reconnecting client can get again
 * everything after the count it echoes. A client closed mid-game stays as a lost seat; a later
 * connection that takes the seat over is tied to it through `owner`, which Resolve follows. A
 * top-out arms the one-shot result timer, whose SendResult settles coins and ends the game.
 */
#include "tools/table_server/table_server.h"

#include <algorithm>

#include "engine/frames.h"
#include "tools/table_server/seeded_sequence.h"

namespace {

// Frame offset where the payload of a player-information frame begins; the Info offsets below are
// whole-frame offsets, so the Put helpers subtract this to index the 218-byte payload, e.g.
// InfoWins 160 lands at payload[144].
constexpr std::size_t PayloadAt = 16;
constexpr std::size_t InfoNickname = 16;
constexpr std::size_t InfoAvatar = 48;
constexpr std::size_t InfoSex = 64;
constexpr std::size_t InfoCoins = 96;
constexpr std::size_t InfoWins = 160;
constexpr std::size_t InfoLosses = 164;
constexpr std::size_t InfoSeatId = 168;
constexpr std::size_t InfoReady = 208;
constexpr std::size_t InfoSeat = 226;
constexpr std::uint8_t SubKeepAliveAnswer = 2;
// Once more than this many frames are kept, the oldest is dropped, so a reconnect can replay at
// most the last 4096 numbered frames.
constexpr std::size_t SentKept = 4096; // frames kept for sending again

// Copies at most `size` bytes and stops early on shorter text; the rest of the field keeps the
// zeros of the caller's value-initialized payload, and text that fills the field gets no
// terminator.
void PutText(std::array<std::uint8_t, 218>& payload, std::size_t at, std::size_t size,
             const std::string& text) {
    for (std::size_t i = 0; i < size && i < text.size(); ++i)
        payload[at - PayloadAt + i] = static_cast<std::uint8_t>(text[i]);
}

// Little-endian: the byte at `at` gets the lowest 8 bits.
void PutU64(std::array<std::uint8_t, 218>& payload, std::size_t at, std::uint64_t v) {
    for (std::size_t i = 0; i < 8; ++i)
        payload[at - PayloadAt + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void PutU32(std::array<std::uint8_t, 218>& payload, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i)
        payload[at - PayloadAt + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Bytes that carry the login key in frames 18 and 28 never reach the log.
bool Redacted(std::uint8_t command, std::size_t at) {
    return (command == CmdLogin || command == CmdReconnect) && at >= 32 && at <= 259;
}

} // namespace

// A frame waiting for its client; a frame sent again keeps its number.
struct Outgoing {
    // Once numbered, Flush reuses `number` instead of taking a new one and does not add the frame
    // to `sent` a second time.
    WireFrame frame;
    bool numbered = false;
    std::uint16_t number = 0;
};

struct TableServer::Client {
    int number = 0;
    ServerConnection* connection = nullptr; // null once closed
    int owner = -1;                         // the client whose seat this connection took over
    bool lost = false; // closed during a game; the seat and its frames are kept
    std::vector<std::uint8_t> input;
    std::deque<Outgoing> output;
    std::deque<Outgoing> sent; // the last frames sent, with their numbers
    // The last number handed out; frames are numbered from 1 and the 16-bit count wraps after
    // 65535, like the echo field it is written to.
    std::uint16_t framesSent = 0;
    std::uint32_t lastSentAt = 0;
    // Once the output has drained, Flush closes the connection, and OnClosed then frees the seat
    // instead of holding it as lost.
    bool closeWhenSent = false;
    std::string loginKey;

    std::uint8_t seat = 0; // 0 until logged in
    std::string seatId;
    std::uint64_t coins = 0;
    std::uint32_t wins = 0;
    std::uint32_t losses = 0;
    bool ready = false;
    std::uint8_t pattern = 0;
    // The index is the chain length minus 4; longer chains are counted in the last slot.
    std::array<std::uint8_t, 8> chainCounts{}; // chains of 4 to 11 this game
    std::uint8_t turnChain = 0;                // longest step of the current turn
};

// The pace timer repeats every framePeriodMs (at least 1 ms) and flushes every client. The result
// timer is only enabled by OnToppedOut and disables itself before SendResult, so it fires once per
// top-out. The rules built here are replaced at each StartGame.
TableServer::TableServer(EventLoop& l, TableOptions o)
    : loop(l), options(o), rules({1, 2}, o.seed, o.orders, o.maxCounterGems) {
    paceTimer =
        loop.AddTimer(std::max<std::uint32_t>(1, options.framePeriodMs), [this] { Flush(); });
    loop.SetTimerEnabled(paceTimer, true);
    resultTimer = loop.AddTimer(std::max<std::uint32_t>(1, options.resultDelayMs), [this] {
        loop.SetTimerEnabled(resultTimer, false);
        SendResult();
    });
}

TableServer::~TableServer() {
    loop.RemoveTimer(paceTimer);
    loop.RemoveTimer(resultTimer);
}

// A number is an index into `clients`, which never shrinks, so it stays valid for the server's
// life, even after the connection closes.
int TableServer::Attach(ServerConnection& connection) {
    auto c = std::make_unique<Client>();
    c->number = static_cast<int>(clients.size());
    c->connection = &connection;
    clients.push_back(std::move(c));
    return clients.back()->number;
}

// After a takeover, the new connection's client has `owner` set to the seat's client; following
// the chain gives the client that holds the seat and its queues. No range check is done here, so
// callers check the number first.
TableServer::Client& TableServer::Resolve(int number) {
    Client* c = clients[static_cast<std::size_t>(number)].get();
    while (c->owner >= 0)
        c = clients[static_cast<std::size_t>(c->owner)].get();
    return *c;
}

void TableServer::OnBytes(int number, const std::uint8_t* bytes, std::size_t size) {
    if (number < 0 || static_cast<std::size_t>(number) >= clients.size())
        return;
    Client* c = &Resolve(number);
    if (!c->connection)
        return;
    // The loop below resolves again after each frame, because a 28 handled by OnFrame can move
    // this connection onto a lost seat mid-buffer. It stops once the connection is gone, e.g.
    // after a refused login has been closed.
    c->input.insert(c->input.end(), bytes, bytes + size);
    // A reconnect moves the rest of the input to the seat it takes over.
    for (c = &Resolve(number); c->connection && c->input.size() >= FrameSize;
         c = &Resolve(number)) {
        WireFrame frame;
        std::copy_n(c->input.begin(), FrameSize, frame.bytes.begin());
        // The frame is removed before OnFrame, so a takeover copies only the bytes after the 28.
        c->input.erase(c->input.begin(), c->input.begin() + FrameSize);
        Log("<-", *c, frame);
        OnFrame(*c, frame);
    }
}

void TableServer::OnClosed(int number) {
    if (number < 0 || static_cast<std::size_t>(number) >= clients.size())
        return;
    Client& c = Resolve(number);
    if (!c.connection)
        return;
    c.connection = nullptr;
    c.input.clear();
    // A seated client closed during a game, with no close of its own pending, keeps its output and
    // still gets frames through Send. Any other close frees the seat through Leave, which tells
    // the other player, and drops what was queued.
    if (c.seat != 0 && inGame && !c.closeWhenSent) {
        c.lost = true; // frames for it wait for its reconnection
        return;
    }
    if (c.seat != 0)
        Leave(c, true);
    c.output.clear();
}

int TableServer::LostSeats() const {
    int n = 0;
    for (const auto& c : clients)
        n += c->lost ? 1 : 0;
    return n;
}

// Lost clients count as seated, so a login cannot take a seat held for a reconnect, and relays and
// results still reach its queue.
TableServer::Client* TableServer::Seated(std::uint8_t seat) {
    for (auto& c : clients)
        if ((c->connection || c->lost) && c->seat == seat)
            return c.get();
    return nullptr;
}

TableServer::Client* TableServer::Other(const Client& c) {
    return c.seat == 0 ? nullptr : Seated(c.seat == 1 ? 2 : 1);
}

void TableServer::OnFrame(Client& c, const WireFrame& frame) {
    if (frame.command() == CmdLogin) {
        OnLogin(c, frame);
        return;
    }
    if (frame.command() == CmdReconnect) {
        OnReconnect(c, frame);
        return;
    }
    if (c.seat == 0)
        return; // nothing but a login before the seat
    Client* other = Other(c);
    switch (frame.command()) {
    case CmdPlayerStatus:
        OnStatus(c, frame);
        break;
    case CmdMoves:
        OnMoves(c, frame);
        break;
    case CmdNextPair:
        Relay(c, frame);
        break;
    case CmdToppedOut:
        // Only a top-out frame with subKind 1 can end the game; any other is dropped without
        // relay.
        if (ReadToppedOut(frame).subKind == 1)
            OnToppedOut(c, frame);
        break;
    case CmdChat:
        // Chat is echoed back to the sender as well as sent to the other seat.
        Send(c, frame);
        if (other)
            Send(*other, frame);
        break;
    case CmdKeepAliveInGame: {
        // For the first withholdAttackMs after a start, keep-alives go unanswered; with the
        // default 0, every keep-alive gets an answer.
        if (inGame && loop.Now() - gameStartedAt < options.withholdAttackMs)
            break;
        AttackFrame answer;
        answer.seat = c.seat;
        answer.subKind = SubKeepAliveAnswer;
        Send(c, BuildAttack(answer));
        break;
    }
    default: // 24 and everything else: no answer
        break;
    }
}

void TableServer::OnLogin(Client& c, const WireFrame& frame) {
    if (c.seat != 0)
        return;
    // Seat 1 is given first, then 2. When both are held, including by a lost client, seat is 0 and
    // the reply is 3; any loginReply other than LoginOk refuses the same way.
    std::uint8_t seat = !Seated(1) ? 1 : !Seated(2) ? 2 : 0;
    LoginReplyFrame reply;
    reply.value = seat == 0 ? 3 : options.loginReply;
    reply.turnCountdownStart = 10;
    if (reply.value != LoginOk) {
        // The refused client keeps seat 0 and is closed by Flush once the reply is written.
        c.closeWhenSent = true;
        Send(c, BuildLoginReply(reply));
        return;
    }
    c.seat = seat;
    // The account read at offset 16 is also what PlayerInfoOf shows as the nickname and seat id.
    c.seatId = ReadAnsiText(frame, 16, LoginAccountSize);
    c.loginKey = ReadAnsiText(frame, 32, LoginKeySize);
    c.coins = options.startCoins;
    c.ready = false;
    Send(c, BuildLoginReply(reply));
    // Order: the reply, the client's own information, then the other player's information to it
    // and its information to the other player.
    Send(c, PlayerInfoOf(c));
    if (Client* other = Other(c)) {
        Send(c, PlayerInfoOf(*other));
        Send(*other, PlayerInfoOf(c));
    }
}

// A 28 for a lost seat with its account and key takes the seat over; any
// other is answered as a login.
void TableServer::OnReconnect(Client& r, const WireFrame& frame) {
    const std::string account = ReadAnsiText(frame, 16, LoginAccountSize);
    const std::string key = ReadAnsiText(frame, 32, LoginKeySize);
    Client* seat = nullptr;
    // The last lost client whose account and key both match wins. A 28 from an already seated
    // client, or with no match, is handled as an ordinary login.
    for (auto& c : clients)
        if (c->lost && c->seatId == account && c->loginKey == key)
            seat = c.get();
    if (!seat || r.seat != 0) {
        OnLogin(r, frame);
        return;
    }
    // On refusal, the reply goes out on the new connection, which closes after it, and the held
    // seat is freed through Leave, ending the game in progress with the other player told.
    if (options.reconnectReply != LoginOk) {
        r.closeWhenSent = true;
        Send(r, BuildReconnectReply(options.reconnectReply));
        seat->lost = false;
        seat->output.clear();
        Leave(*seat, true);
        return;
    }
    ++reconnections;
    const std::uint16_t echo =
        static_cast<std::uint16_t>(frame[FrameAt::echo] | frame[FrameAt::echo + 1] << 8);
    seat->lost = false;
    seat->connection = r.connection;
    // Bytes already buffered behind the 28 move to the seat; OnBytes goes on cutting frames there,
    // because Resolve now leads to the seat.
    seat->input.assign(r.input.begin(), r.input.end());
    r.connection = nullptr;
    r.input.clear();
    r.owner = seat->number;
    // The answer, then every frame after the echoed count in its order, then
    // what waited while the seat was lost.
    std::deque<Outgoing> out;
    // The reply carries the echoed number as its own, so it takes no new number and is not added
    // to `sent`.
    out.push_back({BuildReconnectReply(LoginOk), true, echo});
    for (const Outgoing& o : seat->sent)
        if (static_cast<std::uint16_t>(o.number - echo) - 1u < 0x8000u)
            out.push_back(o);
    out.insert(out.end(), seat->output.begin(), seat->output.end());
    seat->output = std::move(out);
    // Backdating by one period lets Flush send the reply at once; the replayed frames then follow
    // one per period from the pace timer.
    seat->lastSentAt = loop.Now() - options.framePeriodMs;
    Flush(*seat);
}

WireFrame TableServer::PlayerInfoOf(const Client& d) const {
    std::array<std::uint8_t, 218> payload{};
    PutText(payload, InfoNickname, 32, d.seatId);
    PutText(payload, InfoAvatar, 16, "m1");
    payload[InfoSex - PayloadAt] = 1;
    PutU64(payload, InfoCoins, d.coins);
    PutU32(payload, InfoWins, d.wins);
    PutU32(payload, InfoLosses, d.losses);
    PutText(payload, InfoSeatId, 16, d.seatId);
    // Never shown as ready while a game runs.
    payload[InfoReady - PayloadAt] = d.ready && !inGame ? 1 : 0;
    payload[InfoSeat - PayloadAt] = d.seat;
    return BuildPlayerInfo(d.seat, d.pattern, payload);
}

void TableServer::OnStatus(Client& c, const WireFrame& frame) {
    const PlayerStatusFrame status = ReadPlayerStatus(frame);
    if (status.value == StatusLeave) {
        Leave(c, false);
        return;
    }
    // Only the first ready between games counts, and the pattern is taken only then; a repeated
    // ready, or a ready during a game, is ignored.
    if (status.value != StatusReady || inGame || c.ready)
        return;
    c.ready = true;
    c.pattern = status.pattern;
    Client* other = Other(c);
    if (!other)
        return;
    // The other player learns the pattern; the second of the two readies starts the game.
    Send(*other, BuildPatternChanged({c.pattern, c.seatId}));
    if (other->ready)
        StartGame();
}

void TableServer::StartGame() {
    // Both seats are filled here, since OnStatus calls this only when Other found a client.
    Client* one = Seated(1);
    Client* two = Seated(2);
    inGame = true;
    loserSeat = 0;
    gameStartedAt = loop.Now();
    const auto game = static_cast<std::uint32_t>(games);
    // Rules and pair sequence share the seed plus the number of games so far: with seed 1, the
    // first game uses 1 and the second 2, so the same options repeat the same series of games.
    rules = TableRules({1, 2}, options.seed + game, options.orders, options.maxCounterGems);
    const auto sequence = SeededPairSequence(options.seed + game);
    ++games;
    for (Client* c : {one, two}) {
        // Ready is cleared so the next game needs new readies, and the chain tallies start again
        // for this game's result.
        c->ready = false;
        c->chainCounts = {};
        c->turnChain = 0;
    }
    for (Client* c : {one, two}) {
        const Client* other = c == one ? two : one;
        Send(*c, BuildPatternChoice({c->seat, c->pattern, other->pattern}));
    }
    const WireFrame start = BuildGameStart(sequence);
    Send(*one, start);
    Send(*two, start);
}

void TableServer::OnMoves(Client& c, const WireFrame& frame) {
    if (IsChainReport(frame)) {
        const ChainReportFrame report = ReadChainReport(frame);
        // turnChain keeps the highest step of the turn, counted once on the last report: a longest
        // step of 6 goes to chainCounts[2], 13 is capped at 11 and goes to [7], and steps below 4
        // are not counted.
        c.turnChain = std::max(c.turnChain, report.step);
        if (report.last) {
            if (c.turnChain >= 4)
                ++c.chainCounts[static_cast<std::size_t>(std::min<int>(c.turnChain, 11) - 4)];
            c.turnChain = 0;
        }
    } else if (frame.subKind() != 0) {
        // Moves frames that are not chain reports and have a nonzero subKind are neither relayed
        // nor given to the rules.
        return;
    }
    Relay(c, frame);
}

// What the table's rules answer goes out in their order.
void TableServer::Relay(Client& c, const WireFrame& frame) {
    // Seat 1 is rules player 0 and seat 2 is player 1; a frame for an empty seat is dropped.
    for (const TableFrame& out : rules.OnClientFrame(c.seat == 1 ? 0 : 1, frame))
        if (Client* to = Seated(out.to == 0 ? 1 : 2))
            Send(*to, out.frame);
}

void TableServer::OnToppedOut(Client& c, const WireFrame& frame) {
    // Only the first top-out of a game picks the loser; later ones are not relayed.
    if (!inGame || loserSeat != 0)
        return;
    loserSeat = c.seat;
    Relay(c, frame);
    // Both clients finish their round (about 5 s) before the result.
    loop.SetTimerEnabled(resultTimer, true);
}

void TableServer::SendResult() {
    Client* one = Seated(1);
    Client* two = Seated(2);
    // Without both seats filled, it returns and changes nothing, inGame included.
    if (!inGame || !one || !two)
        return;
    inGame = false;
    WireFrame f;
    f[FrameAt::command] = CmdResult;
    // The stake goes big-endian into bytes 8 to 11: stake 100 gives 0, 0, 0, 100.
    for (int i = 0; i < 4; ++i)
        f[8 + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(options.stake >> (24 - 8 * i));
    f[FrameAt::value] = 1; // coins
    // The winner gains 97% of the stake, rounded down, and the loser pays all of it: stake 100
    // gives +97 and -100, stake 150 gives +145. The loser's coins stop at zero, but the frame
    // still reports the whole stake.
    const std::uint64_t won = static_cast<std::uint64_t>(options.stake) * 97 / 100;
    const std::uint64_t lost = options.stake;
    std::size_t at = 16;
    for (Client* c : {one, two}) {
        const bool winner = c->seat != loserSeat;
        const std::uint64_t delta = winner ? won : lost;
        if (winner) {
            c->coins += delta;
            ++c->wins;
        } else {
            c->coins -= std::min(c->coins, delta);
            ++c->losses;
        }
        // Each seat fills a 40-byte block from offset 16, seat 1 at 16 and seat 2 at 56: the seat
        // at +0, the amount little-endian at +5 to +12, the chain tallies at +13 to +20, the level
        // at +21, and 1 for the winner or 2 for the loser at +23.
        f[at] = c->seat;
        for (std::size_t i = 0; i < 8; ++i) {
            f[at + 5 + i] = static_cast<std::uint8_t>(delta >> (8 * i));
            f[at + 13 + i] = c->chainCounts[i];
        }
        f[at + 21] = options.level;
        f[at + 22] = 0;
        f[at + 23] = winner ? 1 : 2;
        at += 40;
    }
    loserSeat = 0;
    Send(*one, f);
    Send(*two, f);
    ++results;
    if (onResult)
        onResult(results);
}

void TableServer::Leave(Client& c, bool closed) {
    Client* other = Other(c);
    // During a game the remaining player gets a status with value 1; between games it gets a gone
    // frame with the leaver's account. Either way it has to ready again, and a running game ends
    // with no result and the result timer off.
    if (other) {
        if (inGame) {
            PlayerStatusFrame left;
            left.seat = other->seat;
            left.value = 1;
            Send(*other, BuildPlayerStatus(left));
        } else {
            Send(*other, BuildPlayerGone(c.seatId));
        }
        other->ready = false;
    }
    if (inGame) {
        inGame = false;
        loserSeat = 0;
        loop.SetTimerEnabled(resultTimer, false);
    }
    (void)closed;
    c.seat = 0;
    c.ready = false;
}

void TableServer::Send(Client& c, WireFrame frame) {
    // Frames for a lost client are still queued for its reconnection; only a closed client that is
    // not lost drops them.
    if (!c.connection && !c.lost)
        return;
    c.output.push_back({frame, false, 0});
    Flush(c);
}

void TableServer::Flush() {
    for (auto& owned : clients)
        Flush(*owned);
}

// One frame per period at most; the pace timer sends the rest.
void TableServer::Flush(Client& c) {
    if (!c.connection || c.output.empty())
        return;
    // The first frame to a client (framesSent 0) goes out at once; after that, at most one per
    // framePeriodMs, and the rest wait for the pace timer.
    if (c.framesSent != 0 && loop.Now() - c.lastSentAt < options.framePeriodMs)
        return;
    Outgoing o = c.output.front();
    c.output.pop_front();
    if (!o.numbered) {
        o.number = ++c.framesSent;
        o.numbered = true;
        c.sent.push_back(o);
        if (c.sent.size() > SentKept)
            c.sent.pop_front();
    }
    c.lastSentAt = loop.Now();
    WireFrame frame = o.frame;
    // The frame's number is written little-endian into the echo field.
    SetEcho(frame, {static_cast<std::uint8_t>(o.number), static_cast<std::uint8_t>(o.number >> 8)});
    Log("->", c, frame);
    c.connection->Write(frame.bytes.data(), frame.bytes.size());
    // The connection is checked again because Write can report a failed send through OnClosed,
    // which clears it. With closeWhenSent, OnClosed runs before Close so the seat is freed rather
    // than held as lost; the pointer is saved because OnClosed clears it.
    if (c.connection && c.output.empty() && c.closeWhenSent) {
        ServerConnection* connection = c.connection;
        OnClosed(c.number);
        connection->Close();
    }
}

void TableServer::Log(const char* direction, const Client& c, const WireFrame& frame) const {
    if (!options.log)
        return;
    // One line per frame: time, direction, client number, seat and command, then offset=value for
    // every nonzero byte except the command byte; for 18 and 28, the range 32-259 is shown once as
    // redacted.
    std::fprintf(options.log, "%10u %s client %d seat %u cmd %u:", loop.Now(), direction, c.number,
                 c.seat, frame.command());
    bool redactedShown = false;
    for (std::size_t i = 0; i < FrameSize; ++i) {
        if (Redacted(frame.command(), i)) {
            if (!redactedShown)
                std::fprintf(options.log, " 32-259=redacted");
            redactedShown = true;
            continue;
        }
        if (i != FrameAt::command && frame[i] != 0)
            std::fprintf(options.log, " %zu=%u", i, frame[i]);
    }
    std::fputc('\n', options.log);
    std::fflush(options.log);
}
