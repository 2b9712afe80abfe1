// Synthesised sound effects, voice phrases and music loops.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace qvrn::assets {

using SoundSet = std::map<std::string, std::vector<float>>; // file name -> samples

SoundSet SynthesiseEffects(); // the "\sound\" effects
SoundSet SynthesiseVoices(const std::vector<std::string>& names);
SoundSet SynthesiseMusic(); // "common\music"

} // namespace qvrn::assets
