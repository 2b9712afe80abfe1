/*
 * Encodes and decodes each command frame into a fixed-size WireFrame. Every builder starts from
 * Frame, which sets the command and seat bytes, then writes its fields at FrameAt positions or
 * fixed byte numbers, and the matching reader takes the same positions back into a struct.
 * Variable-length parts such as attack gems, chain areas and moves keep their count in byte 16 and
 * their items from byte 17. Both sides cap that count, so neither the writes nor the reads leave
 * the frame.
 */
#include "engine/frames.h"

#include <algorithm>

namespace {

// Sets the command and seat bytes. Every other byte stays as a default-constructed WireFrame has
// it, so frames built without a seat carry seat 0.
WireFrame Frame(std::uint8_t command, std::uint8_t seat = 0) {
    WireFrame f;
    f[FrameAt::command] = command;
    f[FrameAt::seat] = seat;
    return f;
}

// std::copy checks no bounds, so `at` plus the span size must end inside the frame. Every caller
// here keeps to that by using fixed-size spans or capped counts.
void PutBytes(WireFrame& f, std::size_t at, std::span<const std::uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), f.bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

// Writes up to `size` bytes of `s` and leaves the rest of the area 0.
void PutText(WireFrame& f, std::size_t at, std::size_t size, const std::string& s) {
    f.SetText(at, size, s);
}

} // namespace

std::string ReadAnsiText(const WireFrame& f, std::size_t at, std::size_t size) {
    return f.Text(at, size);
}

// Reads up to the first 0 or the end of the area, and the area end is cut to FrameSize. A byte of
// 0x80 or more is copied together with the byte after it, and the index jumps past both. A trail
// byte of 0 is therefore kept and never ends the text: the bytes 0x41, 0xB0, 0x00 read as three
// bytes, not one.
std::string ReadGbkText(const WireFrame& f, std::size_t at, std::size_t size) {
    std::string s;
    const std::size_t end = std::min(at + size, FrameSize);
    std::size_t i = at;
    while (i < end) {
        const std::uint8_t b = f.bytes[i];
        if (b == 0)
            break;
        s.push_back(static_cast<char>(b));
        if (b >= 0x80) {
            // A lead byte in the last place takes its trail from past the area.
            if (i + 1 < FrameSize)
                s.push_back(static_cast<char>(f.bytes[i + 1]));
            i += 2;
        } else {
            ++i;
        }
    }
    return s;
}

std::array<std::uint8_t, 2> ReadEcho(const WireFrame& f) {
    return {f[FrameAt::echo], f[FrameAt::echo + 1]};
}

void SetEcho(WireFrame& f, std::array<std::uint8_t, 2> echo) {
    f[FrameAt::echo] = echo[0];
    f[FrameAt::echo + 1] = echo[1];
}

WireFrame BuildGameStart(std::span<const std::uint8_t, PairSequenceSize> sequence) {
    WireFrame f = Frame(CmdGameStart);
    PutBytes(f, FrameAt::payload, sequence);
    return f;
}

std::array<std::uint8_t, PairSequenceSize> ReadGameStart(const WireFrame& f) {
    std::array<std::uint8_t, PairSequenceSize> seq{};
    for (std::size_t i = 0; i < PairSequenceSize; ++i)
        seq[i] = f[FrameAt::payload + i];
    return seq;
}

// Both gems sit at the fixed bytes 16 and 17, and ReadNextPair takes them from the same places.
WireFrame BuildNextPair(const NextPairFrame& v) {
    WireFrame f = Frame(CmdNextPair, v.seat);
    f[16] = v.gemA;
    f[17] = v.gemB;
    return f;
}

NextPairFrame ReadNextPair(const WireFrame& f) {
    return {f[FrameAt::seat], f[16], f[17]};
}

WireFrame BuildPlayAction(const PlayActionFrame& v) {
    WireFrame f = Frame(CmdPlayAction, v.seat);
    f[FrameAt::action] = v.action;
    f[FrameAt::subKind] = v.subKind;
    f[FrameAt::subjectSeat] = v.subjectSeat;
    f[FrameAt::value] = v.value;
    return f;
}

PlayActionFrame ReadPlayAction(const WireFrame& f) {
    return {f[FrameAt::seat], f[FrameAt::action], f[FrameAt::subKind], f[FrameAt::subjectSeat],
            f[FrameAt::value]};
}

WireFrame BuildPatternChoice(const PatternChoiceFrame& v) {
    WireFrame f = Frame(CmdPatternChoice);
    f[16] = v.seatA;
    f[17] = v.patternA;
    f[27] = v.patternOther;
    return f;
}

// The builder writes all eight bits of byte 16, but only the low four are kept as the seat.
PatternChoiceFrame ReadPatternChoice(const WireFrame& f) {
    return {static_cast<std::uint8_t>(f[16] & 0x0F), f[17], f[27]};
}

WireFrame BuildAttack(const AttackFrame& v) {
    WireFrame f = Frame(CmdAttack, v.seat);
    f[FrameAt::subKind] = v.subKind;
    f[FrameAt::subjectSeat] = v.subjectSeat;
    f[FrameAt::value] = v.value;
    // Gems are written only for SubCounterDrop. The count goes to byte 16 and gem i to byte 17 +
    // i, so a full 100 gems fill bytes 17..116. Any further gems are dropped, and byte 16 then
    // reads 100.
    if (v.subKind == SubCounterDrop) {
        const std::size_t n = std::min<std::size_t>(v.gems.size(), 100);
        f[16] = static_cast<std::uint8_t>(n);
        PutBytes(f, 17, std::span(v.gems).first(n));
    }
    f[FrameAt::endMark] = v.endMark;
    return f;
}

AttackFrame ReadAttack(const WireFrame& f) {
    AttackFrame v;
    v.seat = f[FrameAt::seat];
    v.subKind = f[FrameAt::subKind];
    v.subjectSeat = f[FrameAt::subjectSeat];
    v.value = f[FrameAt::value];
    v.endMark = f[FrameAt::endMark];
    if (v.subKind == SubCounterDrop) {
        // The count is capped again on reading, so a count byte above 100 still reads no further
        // than byte 116.
        const std::size_t n = std::min<std::size_t>(f[16], 100);
        for (std::size_t i = 0; i < n; ++i)
            v.gems.push_back(f[17 + i]);
    }
    return v;
}

WireFrame BuildRelayEvent(std::uint8_t seat, std::span<const std::uint8_t, EventSize> event) {
    WireFrame f = Frame(CmdRelayEvent, seat);
    PutBytes(f, FrameAt::payload, event);
    return f;
}

std::array<std::uint8_t, EventSize> ReadEvent(const WireFrame& f) {
    std::array<std::uint8_t, EventSize> e{};
    for (std::size_t i = 0; i < EventSize; ++i)
        e[i] = f[FrameAt::payload + i];
    return e;
}

WireFrame BuildMoves(std::uint8_t seat, std::span<const std::uint8_t, EventSize> moveRecord) {
    WireFrame f = Frame(CmdMoves, seat);
    PutBytes(f, FrameAt::payload, moveRecord);
    // The tag is written after the record is copied, so the eventTag byte holds TagMoves whatever
    // the record carried there.
    f[FrameAt::eventTag] = TagMoves;
    return f;
}

MovesFrame ReadMoves(const WireFrame& f) {
    MovesFrame v;
    v.seat = f[FrameAt::seat];
    v.count = f[16];
    // count keeps the byte as sent, while at most MaxFrameMoves moves are read. Move k spans bytes
    // 17 + 5k to 21 + 5k, so the last one, k = 18, ends at byte 111.
    const std::size_t n = std::min<std::size_t>(v.count, MaxFrameMoves);
    for (std::size_t k = 0; k < n; ++k) {
        std::array<std::uint8_t, 5> m{};
        for (std::size_t j = 0; j < 5; ++j)
            m[j] = f[17 + 5 * k + j];
        v.moves.push_back(m);
    }
    return v;
}

// Shares CmdMoves and is told apart only by subKind, which IsChainReport checks. The area cap of
// FrameAt::endMark - 17 makes the areas, starting at byte 17, end just before the end mark. last
// goes out as 1 or 0, and the reader takes only 1 as true.
WireFrame BuildChainReport(const ChainReportFrame& v) {
    WireFrame f = Frame(CmdMoves, v.seat);
    f[FrameAt::subKind] = SubChainReport;
    f[FrameAt::chainStep] = v.step;
    f[FrameAt::value] = v.removed;
    const std::size_t n = std::min<std::size_t>(v.areas.size(), FrameAt::endMark - 17);
    f[16] = static_cast<std::uint8_t>(n);
    PutBytes(f, 17, std::span(v.areas).first(n));
    f[FrameAt::endMark] = v.last ? 1 : 0;
    return f;
}

ChainReportFrame ReadChainReport(const WireFrame& f) {
    ChainReportFrame v;
    v.seat = f[FrameAt::seat];
    v.step = f[FrameAt::chainStep];
    v.removed = f[FrameAt::value];
    const std::size_t n = std::min<std::size_t>(f[16], FrameAt::endMark - 17);
    for (std::size_t i = 0; i < n; ++i)
        v.areas.push_back(f[17 + i]);
    v.last = f[FrameAt::endMark] == 1;
    return v;
}

WireFrame BuildToppedOut(std::uint8_t seat) {
    WireFrame f = Frame(CmdToppedOut, seat);
    f[FrameAt::subKind] = 1;
    return f;
}

ToppedOutFrame ReadToppedOut(const WireFrame& f) {
    return {f[FrameAt::seat], f[FrameAt::subKind]};
}

WireFrame BuildResult(const ResultFrame& v) {
    WireFrame f = Frame(CmdResult);
    // Writes the stake big-endian into bytes 8..11: i = 0 shifts by 24, so 400 (0x190) becomes 0,
    // 0, 1, 0x90. A negative stake travels as its two's-complement bits, and ReadResult casts it
    // back. The two blocks fill bytes 16..55 and 56..95.
    const auto stake = static_cast<std::uint32_t>(v.stake);
    for (int i = 0; i < 4; ++i)
        f[8 + i] = static_cast<std::uint8_t>(stake >> (24 - 8 * i));
    f[FrameAt::value] = v.currency;
    PutBytes(f, 16, v.blocks[0]);
    PutBytes(f, 56, v.blocks[1]);
    return f;
}

ResultFrame ReadResult(const WireFrame& f) {
    ResultFrame v;
    std::uint32_t stake = 0;
    for (int i = 0; i < 4; ++i)
        stake = (stake << 8) | f[8 + i];
    v.stake = static_cast<std::int32_t>(stake);
    v.currency = f[FrameAt::value];
    for (std::size_t i = 0; i < ResultBlockSize; ++i) {
        v.blocks[0][i] = f[16 + i];
        v.blocks[1][i] = f[56 + i];
    }
    return v;
}

WireFrame BuildPlayerStatus(const PlayerStatusFrame& v) {
    WireFrame f = Frame(CmdPlayerStatus, v.seat);
    f[FrameAt::subKind] = v.pattern;
    f[FrameAt::value] = v.value;
    return f;
}

PlayerStatusFrame ReadPlayerStatus(const WireFrame& f) {
    return {f[FrameAt::seat], f[FrameAt::subKind], f[FrameAt::value]};
}

// The account is cut to its 16 bytes and the key to the bytes before the
// echo, so that neither runs into the other field.
WireFrame BuildLogin(const std::string& account, const std::string& key) {
    WireFrame f = Frame(CmdLogin);
    PutText(f, 16, LoginAccountSize, account);
    PutText(f, 32, LoginKeySize, key);
    return f;
}

WireFrame BuildLoginReply(const LoginReplyFrame& v) {
    WireFrame f = Frame(CmdLogin);
    f[FrameAt::voiceFlag] = v.autoHideLimit;
    f[FrameAt::subKind] = v.turnCountdownStart;
    f[FrameAt::value] = v.value;
    PutText(f, 16, 100, v.bannerBase);
    PutText(f, 217, 19, v.bannerRest1);
    PutText(f, 237, 19, v.bannerRest2);
    return f;
}

LoginReplyFrame ReadLoginReply(const WireFrame& f) {
    LoginReplyFrame v;
    v.autoHideLimit = f[FrameAt::voiceFlag];
    v.turnCountdownStart = f[FrameAt::subKind];
    v.value = f[FrameAt::value];
    v.bannerBase = ReadAnsiText(f, 16, 100);
    v.bannerRest1 = ReadAnsiText(f, 217, 19);
    v.bannerRest2 = ReadAnsiText(f, 237, 19);
    return v;
}

WireFrame BuildChat(const ChatFrame& v) {
    WireFrame f = Frame(CmdChat, v.seat);
    f[FrameAt::voiceFlag] = v.voiceFlag;
    f[FrameAt::subKind] = v.target;
    f[FrameAt::value] = v.phrase;
    PutText(f, 16, 200, v.text);
    return f;
}

ChatFrame ReadChat(const WireFrame& f) {
    return {f[FrameAt::seat], f[FrameAt::voiceFlag], f[FrameAt::subKind], f[FrameAt::value],
            ReadGbkText(f, 16, 200)};
}

WireFrame BuildPlayerInfo(std::uint8_t seat, std::uint8_t pattern,
                          std::span<const std::uint8_t, 218> payload) {
    WireFrame f = Frame(CmdPlayerInfo, seat);
    f[FrameAt::subKind] = pattern;
    PutBytes(f, 16, payload);
    return f;
}

// Copies the whole payload first, then reads seatId, ready and describedSeat from positions inside
// it. ready is true only for an exact 1 at byte 208.
PlayerInfoFrame ReadPlayerInfo(const WireFrame& f) {
    PlayerInfoFrame v;
    v.seat = f[FrameAt::seat];
    v.pattern = f[FrameAt::subKind];
    for (std::size_t i = 0; i < v.payload.size(); ++i)
        v.payload[i] = f[16 + i];
    v.seatId = ReadAnsiText(f, 168, 16);
    v.ready = f[208] == 1;
    v.describedSeat = f[226] & 0x0F;
    return v;
}

WireFrame BuildPlayerGone(const std::string& seatId) {
    WireFrame f = Frame(CmdPlayerGone);
    PutText(f, 16, 16, seatId);
    return f;
}

std::string ReadPlayerGone(const WireFrame& f) {
    return ReadAnsiText(f, 16, 16);
}

WireFrame BuildNotice(const std::string& gbkText) {
    WireFrame f = Frame(CmdNotice);
    PutText(f, 16, 200, gbkText);
    return f;
}

std::string ReadNotice(const WireFrame& f) {
    return ReadGbkText(f, 16, 200);
}

WireFrame BuildPatternChanged(const PatternChangedFrame& v) {
    WireFrame f = Frame(CmdPatternChanged);
    f[FrameAt::subKind] = v.pattern;
    PutText(f, 16, 16, v.seatId);
    return f;
}

PatternChangedFrame ReadPatternChanged(const WireFrame& f) {
    return {f[FrameAt::subKind], ReadAnsiText(f, 16, 16)};
}

WireFrame BuildKeepAlive(bool inGame, std::uint8_t seat) {
    return Frame(inGame ? CmdKeepAliveInGame : CmdKeepAliveIdle, seat);
}

// Copies the kept login frame, so account and key go out again unchanged; only the command byte
// and the two echo bytes are replaced.
WireFrame BuildReconnect(const WireFrame& loginFrame, std::array<std::uint8_t, 2> echo) {
    WireFrame f = loginFrame;
    f[FrameAt::command] = CmdReconnect;
    SetEcho(f, echo);
    return f;
}

WireFrame BuildReconnectReply(std::uint8_t value) {
    WireFrame f = Frame(CmdReconnectReply);
    f[FrameAt::value] = value;
    return f;
}
