// Text routines of incoming chat: wrapping, padding, the banned words, the
// chat line's prefix, the ticker and the voice phrase file. Texts are GBK.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int ChatLogWidth = 44;
inline constexpr std::size_t TickerChars = 45;

// Appends the text to the list as lines of about width columns (a two-byte
// character takes two); continuation lines start with one blank. The text
// ends at its first NUL.
void AddWrappedLines(std::vector<std::string>& list, std::string_view text, int width);

// True when the text's first character is a single-byte character.
bool IsSingleByteChar(std::string_view text);

// The text with blanks in front up to n characters.
std::string PadLeft(std::string_view text, std::size_t n);

// The 15 banned words, longer ones before the shorter ones they contain.
const std::array<std::string, 15>& BannedWords();

// The text with every banned word removed, word by word in the list's order.
std::string FilterChatWords(std::string text);

// True when a regular file of exactly the bare name is at the path.
bool FileExists(const std::string& path, std::string_view bareName);

// The first n characters of a text.
std::string FirstChars(std::string_view text, std::size_t n);

// Every occurrence of from in text replaced by to; an empty from replaces nothing.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to);

// The displayed line: a whisper (target 0 or 1) gets the "A对B说道： "
// prefix; the own nickname becomes "你" in lines this client took part in.
// nicknames[0] is this client's.
std::string ComposeChatLine(std::string_view text, int sender, std::optional<int> target,
                            const std::array<std::string, 2>& nicknames);

// The two-line ticker: two list boxes of at most one line each.
using Ticker = std::array<std::vector<std::string>, 2>;

// Writes a line into the ticker: the first empty box takes it; with both
// filled, the second line moves up and the new line takes its place.
void PutTickerLine(Ticker& sysmsg, std::string line);

// The system path ("\sound\v...wav") of a voice phrase, or nothing when a
// part of the name holds anything but ASCII letters and digits.
std::optional<std::string> VoicePhrasePath(std::string_view voiceBase, std::string_view voiceSet,
                                           int sex, int voiceSex, int phrase);
