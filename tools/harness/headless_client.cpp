/*
 * Builds a headless client and the canned server answers the harness gives it. The constructor
 * ties the Client and its ClientGame to recording ports and a scripted keyboard over a MemoryLink
 * whose far side is this object: bytes the client writes arrive in OnReceive, are cut into whole
 * frames, kept in sent and passed to onFrame, while Deliver writes server frames back into the
 * link. The game's hooks forward to the std::function members, which may be empty. TableAnswer,
 * CellText and WellText are free helpers for server scripts and logs.
 */
#include "tools/harness/headless_client.h"

#include "engine/frames.h"
#include "link/player_records.h"

namespace {

// The attack sub-kind that answers an in-game keep-alive.
constexpr std::uint8_t SubKeepAliveAnswer = 2;

std::string Account(std::uint8_t seat) {
    return "seat" + std::to_string(seat);
}

// The information of the player at `described`, sent to the player at `to`.
WireFrame PlayerInfoOf(std::uint8_t described) {
    WireFrame f;
    f[FrameAt::command] = CmdPlayerInfo;
    f[FrameAt::seat] = described;
    // Nickname and seat id both come from Account, the same name the login uses: seat 1 gives
    // "seat1".
    f.SetText(InfoAt::nickname, 32, Account(described));
    f.SetText(InfoAt::avatarCode, 16, "m1");
    f[InfoAt::sex] = 1;
    f.SetText(InfoAt::seatId, 16, Account(described));
    f[InfoAt::describedSeat] = described;
    return f;
}

} // namespace

HeadlessClient::HeadlessClient(EventLoop& loop, std::uint8_t s, std::uint8_t other,
                               SceneLayout layout)
    : seat(s), otherSeat(other), socket(loop),
      client(loop, socket,
             ClientPorts{&sound, nullptr, nullptr, &screen, &hall, &messages, &program}),
      game(loop, client), engine(client.engine), scene(game.scene), drawer(game.drawer),
      stepOtherBoard(game.stepOtherBoard), framesRendered(game.framesRendered),
      pairsDealt(game.pairsDealt) {
    // The link reaches OnReceive through this pointer; the destructor sets it back to null.
    socket.peer = this;
    game.Attach();
    game.scene.layout = layout;
    game.keyboard = &keyboard;
    // Each hook tests its member when it runs, so callbacks can be set or replaced after
    // construction.
    game.beforeKeyboardTick = [this] {
        if (beforeKeyboardTick)
            beforeKeyboardTick(*this);
    };
    game.afterDeal = [this] {
        if (afterDeal)
            afterDeal(*this);
    };
    game.afterSpawnTick = [this] {
        if (afterSpawnTick)
            afterSpawnTick(*this);
    };
    game.afterFrame = [this] {
        if (afterFrame)
            afterFrame(*this);
    };
    client.keyBindings = {"0", "208", "203", "205", "57", "200"};
    client.link.serverHost = "127.0.0.1";
    client.link.serverPort = 7000;
    client.link.loginFrame = BuildLogin(Account(seat), "harness-key");
    engine.pivotMarker.spriteRow = 1;
    engine.pivotMarker.spriteCol = 1;
    engine.pivotMarker.texture = 1;
    ConnectDirect(client);
}

HeadlessClient::~HeadlessClient() {
    socket.peer = nullptr;
}

// Any host and port are accepted; the connection always succeeds.
bool HeadlessClient::OnConnect(const std::string&, std::uint16_t) {
    return true;
}

void HeadlessClient::OnReceive(std::span<const std::uint8_t> bytes) {
    // The cutter keeps partial bytes between calls and calls back once per whole frame, in arrival
    // order.
    received.Add(bytes.data(), bytes.size(), [this](const WireFrame& f) {
        sent.push_back(f);
        if (onFrame)
            onFrame(f);
    });
}

void HeadlessClient::Deliver(const WireFrame& frame) {
    socket.PeerWrite(frame.bytes);
}

std::vector<WireFrame> TableAnswer(const WireFrame& f, std::uint8_t seat, std::uint8_t otherSeat) {
    // A login gets three frames in order: the reply with a turn countdown of 10, this seat's info,
    // then the opponent's.
    if (f.command() == CmdLogin) {
        LoginReplyFrame reply;
        reply.value = LoginOk;
        reply.turnCountdownStart = 10;
        return {BuildLoginReply(reply), PlayerInfoOf(seat), PlayerInfoOf(otherSeat)};
    }
    if (f.command() == CmdKeepAliveInGame) {
        AttackFrame answer;
        answer.seat = seat;
        answer.subKind = SubKeepAliveAnswer;
        return {BuildAttack(answer)};
    }
    return {};
}

std::string CellText(const BoardCell& cell) {
    if (cell.occupied != 1)
        return ".";
    // Only the colour's last decimal digit is shown: colour 12 gives '2'.
    const std::string colour(1, static_cast<char>('0' + cell.colour % 10));
    std::string t;
    switch (cell.kind) {
    case KindCrash:
        t = "x" + colour;
        break;
    case KindDiamond:
        t = "d";
        break;
    case KindCounter:
        // Colour then count: colour 3 with counter 5 gives "k35".
        t = "k" + colour + std::to_string(cell.counter);
        break;
    case KindIncoming:
        t = "i" + colour + std::to_string(cell.counter);
        break;
    case KindNormal:
        t = colour + (cell.inPowerGem == 1 ? "p" : "");
        break;
    default:
        // appended piece by piece: GCC 12 warns falsely (-Wrestrict) on the chain of +
        t = "?";
        t += std::to_string(cell.kind);
        t += ":";
        t += colour;
    }
    // A cell marked for clearing gets a trailing '*', e.g. "x2*".
    if (cell.clearMark == 1)
        t += "*";
    return t;
}

std::string WellText(const Board& board) {
    std::string out;
    for (int r = FirstVisibleRow; r <= BoardRows; ++r) {
        for (int c = 1; c <= BoardCols; ++c) {
            std::string t = CellText(board.Cell(r, c));
            // Each cell is padded to four characters so columns line up, and the trailing spaces
            // of each row are then trimmed.
            t.resize(4, ' ');
            out += t;
        }
        while (!out.empty() && out.back() == ' ')
            out.pop_back();
        out += '\n';
    }
    return out;
}
