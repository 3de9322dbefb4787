#pragma once
// The animations of one character kind. A level has six, "Piece1" .. "Piece6"; entry k of
// the level's `pieces` serves cell id k + 1. Frame lists are read from the loaded sprite
// sheets once, when the level's world sheets are in the frame store. Plain value.
#include <string>
#include <vector>

// The animation kinds of a piece, in storage order.
enum ZuJellyPieceAnim : int {
    kZuPieceExplosionBase = 0,
    kZuPieceExplosionLevel0 = 1,
    kZuPieceExplosionLevel3 = 2,
    kZuPieceExplosionLevel4 = 3,
    kZuPieceExplosionSlice = 4,
    kZuPieceFixe = 5,
    kZuPieceHSlice1 = 6,
    kZuPieceHSlice2 = 7,
    kZuPieceLocked1 = 8,
    kZuPieceOver = 9,
    kZuPieceVSlice1 = 10,
    kZuPieceVSlice2 = 11,
};
constexpr int kZuPieceAnimCount = 12;

class ZuJellyPiece {
public:
    // The text of each kind inside a frame name ("Fixe_"); nullptr outside 0..11.
    static const char* kindText(int kind);
    // The frame-name prefix of a piece of a graphics world: "ss_worlds_2_Piece3".
    static std::string framePrefix(const std::string& name, long world);

    // Collects, for every kind, the frames "<prefix><kind><n>.png" for n = 0, 1, ... while
    // the frame store holds them; a kind may end up with no frames.
    ZuJellyPiece(std::string name, long world);

    // The frames of one kind; an empty list outside 0..11.
    const std::vector<std::string>& getAnimationFilenames(int kind) const;

    std::string name;
    std::vector<std::vector<std::string>> animations;
};
