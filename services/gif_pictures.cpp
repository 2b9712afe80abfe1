/*
 * Maps built-in GIF ids to decimal-text tables and turns an id into a decoded picture.
 * FillGifIdTables writes the ids as text. LoadGifPicture(string) parses that text back to a 16-bit
 * id, and ExtractGifResource binary-searches the resource list for it. The bytes are then decoded
 * straight from memory. A failed lookup or decode yields no picture and one stderr line.
 */
#include "services/gif_pictures.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>

#include "assets/gif_data.h"

namespace {

template <std::size_t N> void FillRun(std::array<std::string, N>& table, int firstId) {
    for (std::size_t i = 0; i < N; ++i) {
        table[i] = std::to_string(firstId + static_cast<int>(i));
    }
}

bool IsGifType(std::string_view type) {
    return type.size() == 3 && std::toupper(static_cast<unsigned char>(type[0])) == 'G' &&
           std::toupper(static_cast<unsigned char>(type[1])) == 'I' &&
           std::toupper(static_cast<unsigned char>(type[2])) == 'F';
}

} // namespace

void FillGifIdTables(GifIdTables& tables, float layoutScaleX) {
    if (layoutScaleX == 1.0f) {
        for (int i = 0; i < 24; ++i) {
            // The first 20 entries get ids 150 to 169; the last four get 178 to 181 (i = 20 gives
            // 158 + 20 = 178).
            tables.layoutGifIds[i] = std::to_string(i < 20 ? 150 + i : 158 + i);
        }
    } else {
        for (int i = 0; i < 24; ++i) {
            // Entries 0 and 1 keep 150 and 151; the rest run from 283 (i = 2) to 304 (i = 23).
            tables.layoutGifIds[i] = std::to_string(i < 2 ? 150 + i : 281 + i);
        }
    }
    FillRun(tables.dialogButtonGifIds, 170);
    FillRun(tables.barButtonGifIds, 178);
    FillRun(tables.pictureGifIds, 430);
    FillRun(tables.smallButtonGifIds, 470);
    FillRun(tables.faceGifIds, 240);
    FillRun(tables.wealthGifIds, 280);
    // FillRun left 283 here; overwriting it makes the fourth wealth id repeat the first.
    tables.wealthGifIds[3] = "280";
    FillRun(tables.spareButtonGifIds, 360);
}

std::span<const std::uint8_t> ExtractGifResource(std::int16_t id, std::string_view type) {
    if (!IsGifType(type)) {
        return {};
    }
    std::span<const qvrn::GifResource> all = qvrn::GifResources();
    // lower_bound requires GifResources() sorted by id. The equality check after it turns the
    // nearest larger id into "not found".
    auto it = std::lower_bound(all.begin(), all.end(), id,
                               [](const qvrn::GifResource& r, int key) { return r.id < key; });
    if (it == all.end() || it->id != id) {
        return {};
    }
    return {it->bytes, it->size};
}

std::optional<Image> LoadGifPicture(std::int16_t id) {
    std::span<const std::uint8_t> bytes = ExtractGifResource(id, "GIF");
    std::optional<Image> image = bytes.empty() ? std::nullopt : DecodeImage(bytes);
    if (!image) {
        // Repaired: a missing resource is told, not answered as extracted.
        std::fprintf(stderr, "qvrn: the built-in picture %d is missing\n", id);
    }
    return image;
}

std::optional<Image> LoadGifPicture(const std::string& idText) {
    int id = 0;
    auto [end, error] = std::from_chars(idText.data(), idText.data() + idText.size(), id);
    // The whole text must be one in-range number. "12x" stops early and "70000" exceeds int16, so
    // both are refused.
    if (error != std::errc() || end != idText.data() + idText.size() || id < INT16_MIN ||
        id > INT16_MAX) {
        std::fprintf(stderr, "qvrn: \"%s\" is not a built-in picture id\n", idText.c_str());
        return std::nullopt;
    }
    return LoadGifPicture(static_cast<std::int16_t>(id));
}
