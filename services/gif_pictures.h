// The GIF pictures built into the client: the id tables and the resource
// bytes, decoded from memory (no scratch file).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/image.h"

struct GifIdTables {
    std::array<std::string, 24> layoutGifIds;
    std::array<std::string, 8> dialogButtonGifIds;
    std::array<std::string, 15> barButtonGifIds;
    std::array<std::string, 24> pictureGifIds;
    std::array<std::string, 39> smallButtonGifIds;
    std::array<std::string, 20> faceGifIds;
    std::array<std::string, 4> wealthGifIds;
    std::array<std::string, 3> spareButtonGifIds;
};

// Fills the eight tables; layoutGifIds depends on whether layoutScaleX is
// exactly 1.0.
void FillGifIdTables(GifIdTables& tables, float layoutScaleX);

// The bytes of the built-in resource of that id and type (the type "GIF",
// in any letter case); empty when there is none.
std::span<const std::uint8_t> ExtractGifResource(std::int16_t id, std::string_view type);

// The decoded picture of built-in GIF id; nothing, with a line on stderr,
// when the id has no picture.
std::optional<Image> LoadGifPicture(std::int16_t id);

// The same for an id table entry (its decimal text).
std::optional<Image> LoadGifPicture(const std::string& idText);
