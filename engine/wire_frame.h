// One 272-byte protocol message and its command and value codes.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

inline constexpr std::size_t FrameSize = 272;

enum : std::uint8_t {
    CmdGameStart = 1,
    CmdNextPair = 2,
    CmdPlayAction = 3,
    CmdPatternChoice = 4,
    CmdAttack = 5,
    CmdRelayEvent = 6,
    CmdMoves = 7,
    CmdToppedOut = 8,
    CmdResult = 9,
    CmdPlayerStatus = 16,
    CmdLogin = 18,
    CmdChat = 19,
    CmdPlayerInfo = 20,
    CmdPlayerGone = 21,
    CmdNotice = 22,
    CmdPatternChanged = 23,
    CmdKeepAliveIdle = 24,
    CmdKeepAliveInGame = 26,
    CmdReconnect = 28,
    CmdReconnectReply = 29,
};

enum : std::uint8_t {
    SubIncomingCount = 1,
    SubChainReport = 3,
    SubCounterDrop = 4,
    ActionDrawOffer = 4,
    ActionResign = 7,
    StatusLeave = 0,
    StatusReady = 1,
    LoginOk = 1,
    LoginStartFailed = 2,
    AttackEndMark = 100,
};

// Opponent-event tags, byte 116 of a frame.
enum : std::uint8_t {
    TagMoves = 1,
    TagCounterDrop = 2,
    TagOtherLost = 3,
    TagNextPair = 4,
    TagIncomingCount = 5,
    TagIncomingEnd = 6,
};

// Byte offsets of the common fields.
namespace FrameAt {
inline constexpr std::size_t command = 3;
inline constexpr std::size_t seat = 6;
inline constexpr std::size_t action = 8;
inline constexpr std::size_t voiceFlag = 9;
inline constexpr std::size_t subKind = 11;
inline constexpr std::size_t chainStep = 13;
inline constexpr std::size_t subjectSeat = 14;
inline constexpr std::size_t value = 15;
inline constexpr std::size_t payload = 16;
inline constexpr std::size_t eventTag = 116;
inline constexpr std::size_t endMark = 255;
inline constexpr std::size_t echo = 260;
} // namespace FrameAt

// A frame built by the client starts as 272 zero bytes. Fields are read and
// written by offset with their exact widths; integers are little-endian.
struct WireFrame {
    std::array<std::uint8_t, FrameSize> bytes{};

    std::uint8_t& operator[](std::size_t i) { return bytes.at(i); }
    std::uint8_t operator[](std::size_t i) const { return bytes.at(i); }

    std::uint8_t command() const { return bytes[FrameAt::command]; }
    std::uint8_t seat() const { return bytes[FrameAt::seat] & 0x0F; }
    std::uint8_t subKind() const { return bytes[FrameAt::subKind]; }
    std::uint8_t value() const { return bytes[FrameAt::value]; }
    std::uint8_t eventTag() const { return bytes[FrameAt::eventTag]; }

    std::uint16_t U16(std::size_t at) const {
        return static_cast<std::uint16_t>(bytes.at(at) | (bytes.at(at + 1) << 8));
    }
    std::uint32_t U32(std::size_t at) const {
        return static_cast<std::uint32_t>(bytes.at(at)) |
               (static_cast<std::uint32_t>(bytes.at(at + 1)) << 8) |
               (static_cast<std::uint32_t>(bytes.at(at + 2)) << 16) |
               (static_cast<std::uint32_t>(bytes.at(at + 3)) << 24);
    }
    void SetU16(std::size_t at, std::uint16_t v) {
        bytes.at(at) = static_cast<std::uint8_t>(v);
        bytes.at(at + 1) = static_cast<std::uint8_t>(v >> 8);
    }
    void SetU32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
    }
    // A NUL-ended text of at most `size` bytes starting at `at`.
    std::string Text(std::size_t at, std::size_t size) const {
        std::string s;
        for (std::size_t i = at; i < at + size && i < FrameSize && bytes[i] != 0; ++i)
            s.push_back(static_cast<char>(bytes[i]));
        return s;
    }
    // Writes `s` at `at`, cut to `size` bytes; the rest of the area stays as it is.
    void SetText(std::size_t at, std::size_t size, const std::string& s) {
        for (std::size_t i = 0; i < size && i < s.size() && at + i < FrameSize; ++i)
            bytes[at + i] = static_cast<std::uint8_t>(s[i]);
    }
};

// Cuts a byte stream into whole frames; the bytes of a frame not yet whole
// wait for the next call.
class FrameCutter {
public:
    template <typename Take> void Add(const std::uint8_t* bytes, std::size_t size, Take take) {
        pending_.insert(pending_.end(), bytes, bytes + size);
        while (pending_.size() >= FrameSize) {
            WireFrame f;
            std::copy_n(pending_.begin(), FrameSize, f.bytes.begin());
            pending_.erase(pending_.begin(), pending_.begin() + FrameSize);
            take(f);
        }
    }
    void Clear() { pending_.clear(); }

private:
    std::deque<std::uint8_t> pending_;
};
