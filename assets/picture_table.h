// The default asset set: every numbered picture file, built-in GIF picture
// and WAV file the client loads, with the size the drawing code relies on.
// The generator draws from this table and the asset test checks the built
// tree against it.
#pragma once

#include <string>
#include <vector>

namespace qvrn::assets {

// One asset the client expects with its pixel size; the number is read against the table holding
// it, so 263 names both a picture file in kPictureFiles and an unrelated GIF id in kGifPictures.
struct PictureEntry {
    int number; // file "\image\<number>.qk", or a GIF id
    // Full picture size in pixels; for a sheet it is cells per row times cell width by rows times
    // cell height.
    int width;
    int height;
    // Free text on what the picture holds; for sheets it gives the cell size and per-row count
    // that width and height must agree with.
    const char* use;
};

// Picture files by number. Sheet sizes follow from their cells: 684 x 228 at 38 x 38 is 18 x 6
// cells; 1200 x 1080 at 120 x 120 is 10 x 9 explosion frames; 288 x 36 holds 8 warning frames; the
// win and loss animations hold 10, 8 and 12 frames of 200 x 125; the start banner, 800 x 625, has
// 20 cells of which frames 0 to 16 are used; 258 = 6 x 43 for the item strip. Numbers 8 to 23 are
// sixteen patterns, and buttons from 200 come in pairs, even up and odd hover.
inline constexpr PictureEntry kPictureFiles[] = {
    {1, 684, 228, "gem sheet, 38x38 cells"},
    {2, 1200, 1080, "explosion frames, 120x120, 10 per row, 9 rows"},
    {3, 912, 152, "counter gems with countdown numbers, 38x38"},
    {4, 440, 180, "incoming counter gems and the scene's digit strips"},
    {5, 288, 36, "incoming-warning frames, 36x36"},
    {6, 1024, 768, "scene background with both wells"},
    {7, 1024, 75, "bottom panel"},
    {8, 42, 42, "attack pattern 1"},
    {9, 42, 42, "attack pattern 2"},
    {10, 42, 42, "attack pattern 3"},
    {11, 42, 42, "attack pattern 4"},
    {12, 42, 42, "attack pattern 5"},
    {13, 42, 42, "attack pattern 6"},
    {14, 42, 42, "attack pattern 7"},
    {15, 42, 42, "attack pattern 8"},
    {16, 42, 42, "attack pattern 9"},
    {17, 42, 42, "attack pattern 10"},
    {18, 42, 42, "attack pattern 11"},
    {19, 42, 42, "attack pattern 12"},
    {20, 42, 42, "attack pattern 13"},
    {21, 42, 42, "attack pattern 14"},
    {22, 42, 42, "attack pattern 15"},
    {23, 42, 42, "attack pattern 16"},
    {24, 1000, 250, "first win animation, 200x125, 5 per row"},
    {73, 800, 250, "second win animation, 200x125, 4 per row"},
    {97, 800, 375, "loss animation, 200x125, 4 per row"},
    {197, 800, 59, "bottom panel, small layout"},
    {198, 625, 148, "pattern chooser background, small layout"},
    {199, 800, 190, "pattern chooser background"},
    {200, 60, 24, "practice button, up"},
    {201, 60, 24, "practice button, hover"},
    {202, 60, 24, "ready button, up"},
    {203, 60, 24, "ready button, hover"},
    {204, 60, 24, "settings button, up"},
    {205, 60, 24, "settings button, hover"},
    {206, 60, 24, "minimise button, up"},
    {207, 60, 24, "minimise button, hover"},
    {208, 60, 24, "score board button, up"},
    {209, 60, 24, "score board button, hover"},
    {210, 60, 24, "hall of fame button, up"},
    {211, 60, 24, "hall of fame button, hover"},
    {212, 60, 24, "web page button, up"},
    {213, 60, 24, "web page button, hover"},
    {214, 60, 24, "exit button, up"},
    {215, 60, 24, "exit button, hover"},
    {216, 51, 24, "pattern button, up"},
    {217, 51, 24, "pattern button, hover"},
    {218, 51, 24, "background button, up"},
    {219, 51, 24, "background button, hover"},
    {220, 51, 24, "shop button, up"},
    {221, 51, 24, "shop button, hover"},
    {222, 50, 22, "send button, up"},
    {223, 50, 22, "send button, hover"},
    {225, 22, 26, "chat log button"},
    {229, 800, 625, "start banner, 200x125, 4 per row, frames 0-16"},
    {261, 258, 57, "item icon strip, 6 frames of 43x57"},
    {262, 51, 16, "volume slider, quietest zone"},
    {263, 51, 16, "volume slider, zone 2"},
    {264, 51, 16, "volume slider, zone 3"},
    {265, 51, 16, "volume slider, zone 4"},
    {266, 51, 16, "volume slider, loudest zone"},
    {267, 14, 14, "settings tick"},
    {268, 47, 21, "settings save, hover"},
    {269, 47, 21, "settings cancel, hover"},
    {270, 344, 196, "newcomer help: ready (first blink picture)"},
    {271, 344, 196, "newcomer help: ready (second blink picture)"},
    {272, 344, 196, "newcomer help: attack pattern"},
    {273, 344, 196, "newcomer help: keys"},
    {274, 344, 196, "newcomer help: clearing gems"},
    {275, 344, 196, "newcomer help: chains"},
};

// Built-in GIF pictures: the ids the client loads. Faces are drawn on pure
// red, which the avatar texture keys out.
inline constexpr PictureEntry kGifPictures[] = {
    {170, 70, 29, "dialog OK"},
    {171, 70, 29, "dialog OK, pressed"},
    {172, 70, 29, "dialog cancel"},
    {173, 70, 29, "dialog cancel, pressed"},
    {174, 64, 26, "switch on"},
    {175, 64, 26, "switch off"},
    {176, 64, 26, "background switch off"},
    {177, 64, 26, "background switch on"},
    {240, 85, 90, "face m1"},
    {241, 87, 92, "face m2"},
    {242, 85, 90, "face m3"},
    {243, 85, 90, "face m4"},
    {244, 85, 90, "face m5"},
    {245, 85, 90, "face m6"},
    {246, 85, 90, "face m7"},
    {247, 85, 90, "face m8"},
    {248, 85, 90, "face m9"},
    {249, 85, 90, "face m10"},
    {250, 85, 90, "face w1"},
    {251, 85, 90, "face w2"},
    {252, 85, 90, "face w3"},
    {253, 85, 90, "face w4"},
    {254, 85, 90, "face w5"},
    {255, 85, 90, "face w6"},
    {256, 85, 90, "face w7"},
    {257, 85, 90, "face w8"},
    {258, 85, 90, "face w9"},
    {259, 85, 90, "face w10"},
    {263, 102, 113, "border picture of the small screen"},
    {280, 70, 29, "wealth icon, below 20000 coins"},
    {281, 70, 29, "wealth icon, 20000 coins and more"},
    {282, 70, 29, "wealth icon, 60000 coins and more"},
    {516, 57, 13, "panel word 1"},
    {517, 57, 13, "panel word 2"},
    {518, 57, 13, "panel word 1, hover"},
    {519, 57, 13, "panel word 2, hover"},
};

// The window-design pictures of the forms, compiled in by name.
struct DesignEntry {
    // Matches a DesignResource name, which DesignResources lists in this table's order; names such
    // as ImgClose.hover join a control and its state with a dot.
    const char* name;
    // Expected size of the compiled PNG in pixels.
    int width;
    int height;
    const char* use;
};

// Seventeen entries; only the close and minimise buttons come in normal, hover and pressed states.
inline constexpr DesignEntry kDesignPictures[] = {
    {"Skin", 46, 220, "main window frame: title strip, sides and bottom"},
    {"ImgClose.normal", 16, 16, "close button"},
    {"ImgClose.hover", 16, 16, "close button, hover"},
    {"ImgClose.pressed", 16, 16, "close button, pressed"},
    {"ImgMin.normal", 16, 16, "minimise button"},
    {"ImgMin.hover", 16, 16, "minimise button, hover"},
    {"ImgMin.pressed", 16, 16, "minimise button, pressed"},
    {"Icon", 32, 32, "window icon"},
    {"frmSet", 190, 287, "settings window background with its labels"},
    {"frmExit", 319, 180, "exit question background"},
    {"frmOtherExit", 319, 180, "notice window background"},
    {"Score", 315, 350, "score board background"},
    {"Hero", 340, 350, "hall of fame background"},
    {"Talk", 318, 180, "chat log background"},
    {"frmweb", 796, 476, "web window background"},
    {"imgOK", 70, 30, "notice OK button"},
    {"imgCancel", 70, 30, "notice cancel button"},
};

// Effect sounds in "\sound\" of the program folder.
inline constexpr const char* kSoundFiles[] = {
    "pressbotton.wav", "slipbotton.wav",     "slippailie.wav",
    "time.wav",        "crystalload.wav",    "move.wav",
    "turn.wav",        "controlload.wav",    "bombone.wav",
    "ctystalbomb.wav", "numcrystaldiao.wav", "数字水晶落地后的声音.wav",
    "zbstart.wav",     "zbstart2.wav",       "win.wav",
    "lost.wav",        "game.wav",           "时间.wav",
};

// Music in "\..\common\music\" beside the program folder.
inline constexpr const char* kMusicFiles[] = {
    "select.wav",  "go.wav",       "eat.wav",      "dead.wav",           "gameover.wav",
    "gamewin.wav", "红楼箫曲.wav", "梅花三弄.wav", "爱江山更爱美人.wav", "沧海一声笑 .wav",
};

// Voice phrases of the quick chat: "v" voiceBase voiceSet sex voiceSex "a"
// phrase ".wav" for the four voice sets of each sex and phrases 0 to 7.
// They live in "\sound\" beside the effects.
inline std::vector<std::string> VoicePhraseFiles() {
    // Builds 4 sets x 2 pairs x 8 phrases = 64 names of 13 characters each, ordered by set, then
    // pair, then phrase.
    std::vector<std::string> names;
    // Each set code is two digits; its first digit, 1 to 4, lands at index 3 of the name, where
    // SynthesiseVoices reads it.
    for (const char* set : {"10", "20", "30", "40"}) {
        // The two-digit pair follows the set; its first digit, 0 or 1, lands at index 5.
        for (const char* sexes : {"02", "13"}) {
            for (int phrase = 0; phrase < 8; ++phrase) {
                // Set "10", pair "02" and phrase 0 give "v271002a0.wav"; phrases stay below 10, so
                // the phrase is the single digit at index 8.
                names.push_back(std::string("v27") + set + sexes + "a" + std::to_string(phrase) +
                                ".wav");
            }
        }
    }
    // When these names go to SynthesiseVoices, each one's position here becomes its random seed,
    // so reordering changes the voices.
    return names;
}

} // namespace qvrn::assets
