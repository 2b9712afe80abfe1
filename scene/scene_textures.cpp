/*
 * Fills the scene's texture slots from picture files and face GIFs. Each successful load replaces
 * the slot's image and raises its change count, which tells the drawer to upload it again.
 * LoadTextures loads the fixed pictures, LoadPatternTexture the attack icons and
 * LoadAvatarTextures the player faces. Faces are decoded through a cache keyed by face index. Slot
 * maps a texture number to one of the arrays or single slots.
 */
#include "scene/scene_textures.h"

#include "platform/video.h"
#include "scene/draw_list.h"
#include "services/gif_pictures.h"
#include "services/picture_files.h"

SceneTextures::SceneTextures() {
    // Face 0 gets "240" and face 19 gets "259".
    for (int i = 0; i < 20; ++i)
        faceGifIds[i] = std::to_string(240 + i);
    decodeFace = [](const std::string& id) { return LoadGifPicture(id); };
}

SceneTexture* SceneTextures::Slot(int slot) {
    // The non-const overload forwards to the const one, so the number-to-slot mapping lives in one
    // place.
    return const_cast<SceneTexture*>(static_cast<const SceneTextures*>(this)->Slot(slot));
}

const SceneTexture* SceneTextures::Slot(int slot) const {
    if (slot >= TexGems && slot <= TexLoss)
        return &textures[slot];
    if (slot >= TexHelp0 && slot < TexHelp0 + 6)
        return &helpTextures[slot - TexHelp0];
    switch (slot) {
    case TexOwnPattern:
        return &ownPatternTexture;
    case TexOtherPattern:
        return &otherPatternTexture;
    case TexOwnAvatar:
        return &ownAvatarTexture;
    case TexOtherAvatar:
        return &otherAvatarTexture;
    default:
        return nullptr;
    }
}

bool LoadSlotPicture(SceneTexture& slot, PictureFiles& files, int picture) {
    // Picture 24, for example, becomes "\image\24.qk" under the program folder.
    const std::string path = "\\image\\" + std::to_string(picture) + ".qk";
    std::optional<Image> loaded;
    LoadImageTexture(files, DiskPath(files.programFolder, path), loaded);
    if (!loaded)
        return false;
    slot.image = std::move(loaded);
    // The drawer compares this count with what it last uploaded.
    ++slot.changes;
    return true;
}

bool LoadTextures(SceneTextures& t, PictureFiles& files) {
    // Each load's result is ignored, so a missing picture leaves only its own slot as it was.
    for (int n = 1; n <= 5; ++n)
        LoadSlotPicture(t.textures[n - 1], files, n);
    LoadSlotPicture(t.textures[5], files, 6);
    for (int n = 270; n <= 275; ++n)
        LoadSlotPicture(t.helpTextures[n - 270], files, n);
    LoadSlotPicture(t.textures[6], files, 229);
    LoadSlotPicture(t.textures[7], files, 24);
    LoadSlotPicture(t.textures[8], files, 73);
    LoadSlotPicture(t.textures[9], files, 97);
    return true;
}

namespace {

const std::optional<Image>& Face(SceneTextures& t, int face) {
    auto it = t.faceCache.find(face);
    // A failed decode is cached too, as an empty optional, so a broken face is never decoded
    // twice.
    if (it != t.faceCache.end())
        return it->second;
    std::optional<Image> image = t.decodeFace(t.faceGifIds[face]);
    if (image)
        KeyOutColour(*image, 255, 0, 0);
    // emplace hands back the stored element, and std::map nodes never move, so the returned
    // reference stays valid.
    return t.faceCache.emplace(face, std::move(image)).first->second;
}

void LoadAvatar(SceneTextures& t, const LinkFields& link, int face, std::uint8_t seat) {
    // Repaired: a face index from the wire outside the table makes no avatar.
    if (face < 0 || face >= static_cast<int>(t.faceGifIds.size()))
        return;
    SceneTexture* slot = nullptr;
    if (seat == link.playerSlots[0].seat)
        slot = &t.ownAvatarTexture;
    else if (seat == link.playerSlots[1].seat)
        slot = &t.otherAvatarTexture;
    // A seat that belongs to neither player loads nothing. A slot that already holds this face is
    // left alone, so its change count does not move and nothing is uploaded again.
    if (slot == nullptr || slot->face == face)
        return;
    const std::optional<Image>& image = Face(t, face);
    if (!image)
        return;
    // The slot gets its own copy of the cached image.
    slot->image = image;
    slot->face = face;
    ++slot->changes;
}

} // namespace

void LoadAvatarTextures(SceneTextures& t, const SceneFields& scene, const LinkFields& link) {
    // faceOrder[0] and [1] are the faces, and faceOrder[2] and [3] the seats of the same arrivals.
    if (scene.avatarCount != 1 && scene.avatarCount != 2)
        return;
    LoadAvatar(t, link, scene.faceOrder[0], scene.faceOrder[2]);
    if (scene.avatarCount == 2)
        LoadAvatar(t, link, scene.faceOrder[1], scene.faceOrder[3]);
}

bool LoadPatternTexture(SceneTextures& t, PictureFiles& files, bool own, int pattern) {
    // Repaired: a pattern number outside 1..16 loads nothing.
    if (pattern < 1 || pattern > 16)
        return false;
    // Pattern 1 loads picture 8, and pattern 16 loads picture 23.
    return LoadSlotPicture(own ? t.ownPatternTexture : t.otherPatternTexture, files, pattern + 7);
}
