// The stored form of a numbered picture file (".qk"): the picture's first 13
// bytes, one key byte, a 32-bit big-endian length field (file length - 6),
// then the remaining picture bytes with byte pairs exchanged. Used by the
// client to read the files and by the asset generator and qk-tool to write
// them; standard library only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qvrn {

inline constexpr std::size_t kQkKeptBytes = 13;  // picture bytes stored as they are
inline constexpr std::size_t kQkHeaderBytes = 5; // key byte and length field

// Exchanges byte pairs of a rebuilt picture in place. The pairs are disjoint,
// so the same call scrambles and unscrambles.
inline void ScrambleQk(std::vector<std::uint8_t>& picture, std::uint8_t key) {
    const std::size_t n = picture.size();
    if (n <= kQkKeptBytes + 1)
        return;
    const std::size_t stride = 3 + (key % 5);
    std::size_t low = kQkKeptBytes;
    std::size_t high = n - 1;
    for (std::uint32_t t = 0; low < high; ++t) {
        // mixes the pair index with the key; about three pairs in four move
        const std::uint32_t mix = (t * 0x9E3779B1u) ^ (key * 0x85EBCA77u);
        if ((mix >> 29) != 0) {
            std::uint8_t held = picture[low];
            picture[low] = picture[high];
            picture[high] = held;
        }
        low += stride;
        if (high < stride)
            break;
        high -= stride;
    }
}

// Builds the stored form of a picture. A picture of 13 bytes or fewer has no
// stored form (the length field would not fit its rule).
inline std::optional<std::vector<std::uint8_t>> PackQk(std::span<const std::uint8_t> picture,
                                                       std::uint8_t key) {
    if (picture.size() <= kQkKeptBytes || picture.size() > 0xFFFFFFFFu)
        return std::nullopt;
    std::vector<std::uint8_t> rebuilt(picture.begin(), picture.end());
    ScrambleQk(rebuilt, key);
    std::vector<std::uint8_t> file;
    file.reserve(rebuilt.size() + kQkHeaderBytes);
    file.insert(file.end(), rebuilt.begin(), rebuilt.begin() + kQkKeptBytes);
    file.push_back(key);
    const auto length = static_cast<std::uint32_t>(rebuilt.size() - 1); // file length - 6
    for (int shift = 24; shift >= 0; shift -= 8) {
        file.push_back(static_cast<std::uint8_t>(length >> shift));
    }
    file.insert(file.end(), rebuilt.begin() + kQkKeptBytes, rebuilt.end());
    return file;
}

// Reads the stored form back: nothing when the length field plus 6 is not
// the file's length, else the unscrambled picture bytes.
inline std::optional<std::vector<std::uint8_t>> UnpackQk(std::span<const std::uint8_t> file) {
    if (file.size() < kQkKeptBytes + kQkHeaderBytes + 1)
        return std::nullopt;
    std::uint64_t length = 0;
    for (std::size_t i = 14; i < 18; ++i)
        length = (length << 8) | file[i];
    if (length + 6 != file.size())
        return std::nullopt;
    std::vector<std::uint8_t> rebuilt;
    rebuilt.reserve(file.size() - kQkHeaderBytes);
    rebuilt.insert(rebuilt.end(), file.begin(), file.begin() + kQkKeptBytes);
    rebuilt.insert(rebuilt.end(), file.begin() + kQkKeptBytes + kQkHeaderBytes, file.end());
    ScrambleQk(rebuilt, file[kQkKeptBytes]);
    return rebuilt;
}

} // namespace qvrn
