// Builders and readers of every command frame, field by field.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/board.h"
#include "engine/wire_frame.h"

inline constexpr std::size_t EventSize = 101;    // frame bytes 16..116
inline constexpr std::size_t MaxFrameMoves = 19; // byte 116 is the tag
inline constexpr std::size_t ResultBlockSize = 40;

// Texts of a frame. ANSI: one byte per character up to the first 0 or the
// end of the area. GBK: a byte of 0x80 or more starts a two-byte character.
std::string ReadAnsiText(const WireFrame& f, std::size_t at, std::size_t size);
std::string ReadGbkText(const WireFrame& f, std::size_t at, std::size_t size);

// Echo bytes 260-261.
std::array<std::uint8_t, 2> ReadEcho(const WireFrame& f);
void SetEcho(WireFrame& f, std::array<std::uint8_t, 2> echo);

// CmdGameStart (1), server to client.
WireFrame BuildGameStart(std::span<const std::uint8_t, PairSequenceSize> sequence);
std::array<std::uint8_t, PairSequenceSize> ReadGameStart(const WireFrame& f);

// CmdNextPair (2), both ways.
struct NextPairFrame {
    std::uint8_t seat = 0;
    std::uint8_t gemA = 0;
    std::uint8_t gemB = 0;
};
WireFrame BuildNextPair(const NextPairFrame& v);
NextPairFrame ReadNextPair(const WireFrame& f);

// CmdPlayAction (3): the client's action, or the server's incoming count.
struct PlayActionFrame {
    std::uint8_t seat = 0;
    std::uint8_t action = 0;      // client: ActionDrawOffer, ActionResign
    std::uint8_t subKind = 0;     // server: SubIncomingCount
    std::uint8_t subjectSeat = 0; // low four bits
    std::uint8_t value = 0;
};
WireFrame BuildPlayAction(const PlayActionFrame& v);
PlayActionFrame ReadPlayAction(const WireFrame& f);

// CmdPatternChoice (4), server to client.
struct PatternChoiceFrame {
    std::uint8_t seatA = 0; // low four bits
    std::uint8_t patternA = 0;
    std::uint8_t patternOther = 0;
};
WireFrame BuildPatternChoice(const PatternChoiceFrame& v);
PatternChoiceFrame ReadPatternChoice(const WireFrame& f);

// CmdAttack (5), server to client.
struct AttackFrame {
    std::uint8_t seat = 0;          // byte 6, all eight bits
    std::uint8_t subKind = 0;       // SubIncomingCount or SubCounterDrop
    std::uint8_t subjectSeat = 0;   // byte 14, all eight bits
    std::uint8_t value = 0;         // announced count
    std::vector<std::uint8_t> gems; // SubCounterDrop: colour x 16 + column
    std::uint8_t endMark = 0;
};
// Gems beyond 100 do not fit the frame and are not written.
WireFrame BuildAttack(const AttackFrame& v);
// Reads the drop count as sent (byte 16) and at most 100 gems; the
// dispatcher applies its own caps.
AttackFrame ReadAttack(const WireFrame& f);

// CmdRelayEvent (6), server to client: an opponent event as sent.
WireFrame BuildRelayEvent(std::uint8_t seat, std::span<const std::uint8_t, EventSize> event);
std::array<std::uint8_t, EventSize> ReadEvent(const WireFrame& f);

// CmdMoves (7), client to server: the 101-byte move record with its tag.
WireFrame BuildMoves(std::uint8_t seat, std::span<const std::uint8_t, EventSize> moveRecord);
struct MovesFrame {
    std::uint8_t seat = 0;
    std::uint8_t count = 0;
    std::vector<std::array<std::uint8_t, 5>> moves; // at most 19
};
MovesFrame ReadMoves(const WireFrame& f);

// CmdMoves (7) with SubChainReport: one chain step.
struct ChainReportFrame {
    std::uint8_t seat = 0;
    std::uint8_t step = 0;
    std::uint8_t removed = 0;
    std::vector<std::uint8_t> areas; // power-gem areas, at most 238
    bool last = false;
};
WireFrame BuildChainReport(const ChainReportFrame& v);
ChainReportFrame ReadChainReport(const WireFrame& f);
inline bool IsChainReport(const WireFrame& f) {
    return f.command() == CmdMoves && f.subKind() == SubChainReport;
}

// CmdToppedOut (8), both ways.
WireFrame BuildToppedOut(std::uint8_t seat);
struct ToppedOutFrame {
    std::uint8_t seat = 0;
    std::uint8_t subKind = 0;
};
ToppedOutFrame ReadToppedOut(const WireFrame& f);

// CmdResult (9), server to client.
struct ResultFrame {
    std::int32_t stake = 0; // big-endian on the wire
    std::uint8_t currency = 0;
    std::array<std::array<std::uint8_t, ResultBlockSize>, 2> blocks{};
};
WireFrame BuildResult(const ResultFrame& v);
ResultFrame ReadResult(const WireFrame& f);

// CmdPlayerStatus (16).
struct PlayerStatusFrame {
    std::uint8_t seat = 0; // byte 6, all eight bits
    std::uint8_t pattern = 0;
    std::uint8_t value = 0;
};
WireFrame BuildPlayerStatus(const PlayerStatusFrame& v);
PlayerStatusFrame ReadPlayerStatus(const WireFrame& f);

// CmdLogin (18): the login frame of the client and the server's reply.
inline constexpr std::size_t LoginAccountSize = 16;
inline constexpr std::size_t LoginKeySize = 228; // bytes 32..259
WireFrame BuildLogin(const std::string& account, const std::string& key);
struct LoginReplyFrame {
    std::uint8_t autoHideLimit = 0;
    std::uint8_t turnCountdownStart = 0;
    std::uint8_t value = 0;
    std::string bannerBase;
    std::string bannerRest1;
    std::string bannerRest2;
};
WireFrame BuildLoginReply(const LoginReplyFrame& v);
LoginReplyFrame ReadLoginReply(const WireFrame& f);

// CmdChat (19), both ways; the text is GBK, at most 200 bytes.
struct ChatFrame {
    std::uint8_t seat = 0;
    std::uint8_t voiceFlag = 0;
    std::uint8_t target = 0;
    std::uint8_t phrase = 0;
    std::string text;
};
WireFrame BuildChat(const ChatFrame& v);
ChatFrame ReadChat(const WireFrame& f);

// CmdPlayerInfo (20), server to client; the payload is parsed elsewhere.
struct PlayerInfoFrame {
    std::uint8_t seat = 0;
    std::uint8_t pattern = 0;
    std::array<std::uint8_t, 218> payload{}; // bytes 16..233
    std::string seatId;                      // bytes 168..183
    bool ready = false;                      // byte 208
    std::uint8_t describedSeat = 0;          // byte 226, low four bits
};
WireFrame BuildPlayerInfo(std::uint8_t seat, std::uint8_t pattern,
                          std::span<const std::uint8_t, 218> payload);
PlayerInfoFrame ReadPlayerInfo(const WireFrame& f);

// CmdPlayerGone (21), CmdNotice (22), CmdPatternChanged (23).
WireFrame BuildPlayerGone(const std::string& seatId);
std::string ReadPlayerGone(const WireFrame& f);
WireFrame BuildNotice(const std::string& gbkText);
std::string ReadNotice(const WireFrame& f);
struct PatternChangedFrame {
    std::uint8_t pattern = 0;
    std::string seatId;
};
WireFrame BuildPatternChanged(const PatternChangedFrame& v);
PatternChangedFrame ReadPatternChanged(const WireFrame& f);

// CmdKeepAliveIdle (24) and CmdKeepAliveInGame (26).
WireFrame BuildKeepAlive(bool inGame, std::uint8_t seat);

// CmdReconnect (28): the login frame with the kept echo bytes.
WireFrame BuildReconnect(const WireFrame& loginFrame, std::array<std::uint8_t, 2> echo);
// CmdReconnectReply (29).
WireFrame BuildReconnectReply(std::uint8_t value);
inline std::uint8_t ReadReconnectReply(const WireFrame& f) {
    return f.value();
}
