// The scene's texture slots: each a decoded picture with a count of its
// changes, which the drawer uploads when the count moves.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/neighbour_state.h"
#include "platform/image.h"

struct PictureFiles;

struct SceneTexture {
    std::optional<Image> image;
    unsigned changes = 0;
    int face = -1; // the face an avatar slot holds; -1 none
};

inline constexpr int SceneTextureCount = 20; // TexGems .. TexOtherAvatar

using FaceDecoder = std::function<std::optional<Image>(const std::string& gifId)>;

struct SceneTextures {
    std::array<SceneTexture, 10> textures;
    std::array<SceneTexture, 6> helpTextures;
    SceneTexture ownPatternTexture;
    SceneTexture otherPatternTexture;
    SceneTexture ownAvatarTexture;
    SceneTexture otherAvatarTexture;

    // The built-in face GIF ids ("240" to "259") and how they are decoded.
    std::array<std::string, 20> faceGifIds;
    FaceDecoder decodeFace;
    // Each face decoded once, pure red already keyed out.
    std::map<int, std::optional<Image>> faceCache;

    SceneTextures();
    // The slot of a TextureSlot number; nullptr outside 0..19.
    SceneTexture* Slot(int slot);
    const SceneTexture* Slot(int slot) const;
};

// Picture n of the program's "\image\" folder into the slot; a missing or
// damaged file leaves it as it was. False then.
bool LoadSlotPicture(SceneTexture& slot, PictureFiles& files, int picture);

// textures[0..9] and helpTextures[0..5], in their loading order.
bool LoadTextures(SceneTextures& t, PictureFiles& files);

// The avatars of the first (and with avatarCount 2 the second) arrival, each
// into the slot of the player whose seat it is.
void LoadAvatarTextures(SceneTextures& t, const SceneFields& scene, const LinkFields& link);

// The attack pattern's icon (picture pattern + 7) into the own or the
// opponent's pattern slot. A pattern outside 1..16 loads nothing.
bool LoadPatternTexture(SceneTextures& t, PictureFiles& files, bool own, int pattern);
