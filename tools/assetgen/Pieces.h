#pragma once
// The six characters of each graphics world and their twelve animation kinds. Frame
// names are built the way the board builds them: "ss_worlds_" + world + "_Piece" + k,
// then the kind text and the frame number ("ss_worlds_2_Piece3Fixe_0.png").
#include <string>
#include <vector>

#include "Atlas.h"
#include "Draw.h"

namespace assetgen {

constexpr int kPieceKinds = 6;

// The twelve kind texts in the board's order.
const std::vector<std::string>& ZuPieceAnimationKinds();

struct ZuPiecePose {
    double sx = 1, sy = 1;  // squash and stretch, about the piece's bottom
    double rotDeg = 0;
    double dx = 0, dy = 0;  // offset in units of the frame side
    bool customFace = false;
    ZuFaceStyle face;
    double whiten = 0;  // 0..1 towards white (flashes)
    double alpha = 1;
};

ZuColor ZuPieceColor(int kind, int graphicsWorld);
// Draws piece `kind` (0..5) centred at (cx, cy) for a cell of `side` pixels.
void ZuDrawPiece(cairo_t* cr, int kind, int graphicsWorld, double cx, double cy, double side,
                 const ZuPiecePose& pose = {});
// Every frame of the six pieces of one graphics world; `side` is the cell size in pixels.
void ZuAddPieceFrames(int graphicsWorld, int side, std::vector<ZuFrame>& frames);

}  // namespace assetgen
