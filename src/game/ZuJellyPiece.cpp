/*
 * Builds each animation's list of frame names once, by probing the frame store at construction,
 * and afterwards answers from those lists without touching the store.
 */
#include "game/ZuJellyPiece.h"

#include <utility>

#include "engine/SpriteFrames.h"

namespace {

// Indexed by ZuJellyPieceAnim, so the order must match the enum; a swapped pair would silently
// play the wrong animation.
const char* const kKindTexts[kZuPieceAnimCount] = {
    "ExplosionBase_", "ExplosionLevel0_", "ExplosionLevel3_", "ExplosionLevel4_", "ExplosionSlice_",
    "Fixe_",          "HSlice1_",         "HSlice2_",         "Locked1_",         "Over_",
    "VSlice1_",       "VSlice2_",
};

const std::vector<std::string>& noFrames() {
    static const std::vector<std::string> empty;
    return empty;
}

}  // namespace

const char* ZuJellyPiece::kindText(int kind) {
    if (kind < 0 || kind >= kZuPieceAnimCount) return nullptr;
    return kKindTexts[kind];
}

std::string ZuJellyPiece::framePrefix(const std::string& name, long world) {
    return "ss_worlds_" + std::to_string(world) + "_" + name;
}

ZuJellyPiece::ZuJellyPiece(std::string pieceName, long world) : name(std::move(pieceName)) {
    const std::string prefix = framePrefix(name, world);
    const auto& frames = eng::SpriteFrames::get();
    animations.resize(kZuPieceAnimCount);
    for (int kind = 0; kind < kZuPieceAnimCount; ++kind) {
        const std::string stem = prefix + kKindTexts[kind];
        // Counting ends at the first missing number: with frames 0, 1 and 3 loaded, only 0 and 1
        // are kept.
        for (int n = 0;; ++n) {
            std::string frame = stem + std::to_string(n) + ".png";
            if (!frames.contains(frame)) break;
            animations[static_cast<size_t>(kind)].push_back(std::move(frame));
        }
    }
}

const std::vector<std::string>& ZuJellyPiece::getAnimationFilenames(int kind) const {
    if (kind < 0 || kind >= static_cast<int>(animations.size())) return noFrames();
    return animations[static_cast<size_t>(kind)];
}
