// Review pictures: a contact sheet of every packaged picture, strips of every animation
// and a board per graphics world assembled from the sheets exactly as the board places
// frames (cell-sized tiles, content centred on the cell, links shifted to their edge).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "BoardArt.h"
#include "Draw.h"
#include "Encode.h"
#include "Jobs.h"
#include "Pieces.h"
#include "Raster.h"
#include "Worlds.h"

namespace assetgen {
namespace {

// A cairo surface holding a copy of a picture (premultiplied, as cairo wants it).
class Surface {
public:
    // Copies the pixels instead of wrapping them, since the channel order and the alpha form both
    // differ from cairo's. Rows are stepped by cairo's stride, which may be larger than width * 4.
    explicit Surface(const ZuImage& image) {
        mSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
        unsigned char* data = cairo_image_surface_get_data(mSurface);
        const int stride = cairo_image_surface_get_stride(mSurface);
        for (int y = 0; y < image.height; ++y) {
            uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
            for (int x = 0; x < image.width; ++x) {
                const uint8_t* p = image.pixel(x, y);
                const uint32_t a = p[3];
                // Multiplies colour by alpha with rounding: 200 at alpha 128 gives (25600 + 127) /
                // 255 = 100. This is the reverse of the division in ZuRaster::image().
                const uint32_t r = (p[0] * a + 127) / 255, g = (p[1] * a + 127) / 255,
                               b = (p[2] * a + 127) / 255;
                row[x] = (a << 24) | (r << 16) | (g << 8) | b;
            }
        }
        // Cairo must be told that the pixels were written behind its back before the surface is
        // used as a source.
        cairo_surface_mark_dirty(mSurface);
    }
    ~Surface() { cairo_surface_destroy(mSurface); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    cairo_surface_t* get() const { return mSurface; }

private:
    cairo_surface_t* mSurface;
};

// Draws `image` centred at (cx, cy) scaled by `scale`.
void drawImage(cairo_t* cr, const ZuImage& image, double cx, double cy, double scale,
               double alpha = 1) {
    // Frames::get() returns an empty picture for an unknown name, so a missing frame simply leaves
    // its place undrawn and callers need no check of their own.
    if (image.empty()) return;
    Surface s(image);
    ZuSaved keep(cr);
    // Order matters: the origin moves to the centre first, then the scale applies around it. The
    // source is placed at minus half its size, so the picture's middle lands on (cx, cy) at any
    // scale.
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, s.get(), -image.width / 2.0, -image.height / 2.0);
    cairo_paint_with_alpha(cr, alpha);
}

// Squares at the right and bottom may reach past w and h when these are not multiples of `cell`;
// the surface edge cuts them off.
void checkerboard(cairo_t* cr, int w, int h, int cell) {
    for (int y = 0; y < h; y += cell) {
        for (int x = 0; x < w; x += cell) {
            const bool dark = ((x / cell) + (y / cell)) % 2;
            cairo_rectangle(cr, x, y, cell, cell);
            cairo_set_source_rgb(cr, dark ? 0.8 : 0.9, dark ? 0.8 : 0.9, dark ? 0.82 : 0.92);
            cairo_fill(cr);
        }
    }
}

// Frames of the written sheets, rebuilt at their source size.
class Frames {
public:
    // Indexes the placed frames of one resolution by frame name. The texture's file name tells the
    // resolutions apart, and filtering is needed because the name is the only key: a frame met
    // later under the same name replaces the earlier one.
    Frames(const ZuReviewInput& in, bool hd) : mDir(in.outDir) {
        for (const auto& sheet : in.sheets) {
            for (const ZuPlacedFrame& f : sheet.second) {
                const bool isHd = f.texture.find("-hd.png") != std::string::npos;
                if (isHd == hd) mPlaced[f.name] = f;
            }
        }
    }
    bool has(const std::string& name) const { return mPlaced.count(name) != 0; }
    // Cuts the frame out of its sheet and pastes it at its recorded offset in a picture of the
    // source size. Restoring the trimmed margin matters because the callers centre frames, and a
    // trimmed picture would sit off its place. An unknown name or an unreadable sheet gives an
    // empty picture.
    ZuImage get(const std::string& name) {
        auto it = mPlaced.find(name);
        if (it == mPlaced.end()) return {};
        const ZuPlacedFrame& f = it->second;
        // The lookup creates an empty entry on first use, which the next line fills from disk.
        // Later frames on the same sheet reuse the loaded picture.
        ZuImage& tex = mTextures[f.texture];
        if (tex.empty() && !ZuReadPng(mDir + "/" + f.texture, tex)) return {};
        ZuImage out(f.sourceW, f.sourceH);
        ZuImageBlit(out, ZuImageCrop(tex, f.rect), f.sourceRect.x, f.sourceRect.y);
        return out;
    }
    // Probes numbers from 0 upwards and stops at the first gap, so frames 0, 1 and 3 count as 2.
    // `anim` comes without the "ss_" prefix.
    int count(const std::string& anim) const {
        int n = 0;
        while (has("ss_" + anim + "_" + std::to_string(n) + ".png")) ++n;
        return n;
    }

private:
    std::string mDir;
    std::map<std::string, ZuPlacedFrame> mPlaced;
    std::map<std::string, ZuImage> mTextures;
};

std::string anim(const std::string& name, int i) {
    return "ss_" + name + "_" + std::to_string(i) + ".png";
}

// `k` is zero-based while the names count from 1, and `kind` brings its own trailing underscore: w
// = 2, k = 2, "Fixe_" and 0 give "ss_worlds_2_Piece3Fixe_0.png".
std::string pieceFrame(int w, int k, const char* kind, int i) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "ss_worlds_%d_Piece%d%s%d.png", w, k + 1, kind, i);
    return buf;
}

// One board of a graphics world with a bit of everything on it.
ZuImage board(const ZuReviewInput& in, Frames& frames, int w) {
    // `pitch` is the step from one cell to the next. A run of n cells measures n * pitch -
    // spacing, as no gap follows the last one.
    const int cols = 8, rows = 8, cell = kCellHd, spacing = 4, pitch = cell + spacing;
    const int W = 1000, H = 900;
    ZuRaster out(W, H);
    cairo_t* cr = out.cr();
    ZuImage bg;
    if (ZuReadPng(in.outDir + "/world_" + std::to_string(w) + "_bg-hd.png", bg)) {
        // The larger of the two ratios makes the background cover the whole canvas, cropping the
        // excess. A 500 x 900 picture has ratios 2 and 1 and is drawn at 2.
        drawImage(cr, bg, W / 2.0, H / 2.0, std::max(double(W) / bg.width, double(H) / bg.height));
    }
    const double x0 = (W - (cols * pitch - spacing)) / 2.0,
                 y0 = (H - (rows * pitch - spacing)) / 2.0;
    ZuPathRoundRect(cr, x0 - 14, y0 - 14, cols * pitch - spacing + 28, rows * pitch - spacing + 28,
                    26);
    cairo_set_source_rgba(cr, 78 / 255.0, 78 / 255.0, 78 / 255.0, 0.72);
    // Keeps the path alive so the stroke below can outline the same rounded panel.
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 5);
    cairo_set_source_rgba(cr, 65 / 255.0, 65 / 255.0, 65 / 255.0, 1);
    cairo_stroke(cr);
    ZuImage tile;
    ZuReadPng(in.outDir + "/cell_bg-hd.png", tile);
    // Content per cell: 1..6 pieces, 10..14 bonuses, 20.. obstacles; negative: locked piece.
    const int map[rows][cols] = {{1, 2, 3, 4, 5, 6, 1, 2},    {3, 10, 4, 20, 20, 5, 11, 6},
                                 {5, -2, 6, 21, 23, 1, 2, 3}, {6, 1, 12, 2, 3, 24, 4, 5},
                                 {2, 3, 4, 13, 5, 6, -1, 2},  {4, 25, 5, 6, 14, 1, 2, 27},
                                 {1, 6, -3, 1, 2, 3, 124, 4}, {3, 4, 5, 223, 6, 1, 2, 3}};
    // Each number is the level put into the jelly frame's name; 0 means no jelly. The grid lines
    // up with `map` by row and column.
    const int jelly[rows][cols] = {{0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0},
                                   {1, 1, 0, 0, 0, 0, 2, 2}, {1, 1, 0, 0, 0, 0, 2, 2},
                                   {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0},
                                   {0, 0, 0, 0, 0, 0, 0, 0}, {2, 1, 0, 0, 0, 0, 0, 0}};
    // Each number indexes kNames further down; 0 means no link. The link is placed relative to the
    // cell that holds the number.
    const int links[rows][cols] = {{0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0},
                                   {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0},
                                   {0, 1, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0},
                                   {0, 0, 0, 0, 2, 3, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}};
    auto centre = [&](int c, int r, double& x, double& y) {
        x = x0 + c * pitch + cell / 2.0;
        y = y0 + r * pitch + cell / 2.0;
    };
    // Tiles get a pass of their own because they are drawn 1.2 pitches wide and overlap their
    // neighbours. Drawn together with the content, a later tile would cover part of an earlier
    // cell's piece.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            double x, y;
            centre(c, r, x, y);
            // If the tile picture could not be read its width is 0; the max() keeps the division
            // valid and drawImage then skips the empty picture.
            drawImage(cr, tile, x, y, pitch * 1.2 / std::max(1, tile.width));
        }
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            double x, y;
            centre(c, r, x, y);
            // Jelly goes down before the cell's content so that the piece stays visible on top.
            if (jelly[r][c])
                drawImage(cr, frames.get(anim("jelly_JellyLevel" + std::to_string(jelly[r][c]), 0)),
                          x, y, 1);
            // Negative ids mirror the piece numbers: -2 gives k = 1 and so the locked frame of
            // Piece2. Ids of 100 and more select another state of the obstacle given by their last
            // two digits.
            const int id = map[r][c];
            if (id >= 1 && id <= 6)
                drawImage(cr, frames.get(pieceFrame(w, id - 1, "Fixe_", 0)), x, y, 1);
            else if (id < 0)
                drawImage(cr, frames.get(pieceFrame(w, -id - 1, "Locked1_", 0)), x, y, 1);
            else if (id >= 10 && id <= 14) {
                drawImage(cr,
                          frames.get(anim("bonus_" + std::to_string(id) + "_Bonus" +
                                              std::to_string(id) + "Normal",
                                          0)),
                          x, y, 1);
            } else if (id == 20 || id == 21 || id == 27) {
                drawImage(cr,
                          frames.get(anim("malus_" + std::to_string(id) + "_Malus" +
                                              std::to_string(id) + "Normal0",
                                          0)),
                          x, y, 1);
            } else if (id % 100 == 23) {
                // Plain 23 shows stage 2, while 223 also ends in 23 and shows stage 0, so both
                // looks appear on one board.
                const int stage = id == 23 ? 2 : 0;
                drawImage(cr, frames.get(anim("malus_23_Malus23Normal" + std::to_string(stage), 0)),
                          x, y, 1);
            } else if (id % 100 == 24) {
                // 24 draws the open hole and 124 the closed one; both reach this branch through id
                // % 100.
                const bool open = id == 24;
                drawImage(cr,
                          frames.get(anim(open ? "malus_24_Malus24Malus4HoleOn"
                                               : "malus_24_Malus24Malus4HoleOff",
                                          0)),
                          x, y, 1);
                // The open state uses the last frame of the animation and the closed state the
                // first. With no frames at all, n - 1 is -1, which matches no name, and nothing is
                // drawn.
                const int n = frames.count("malus_24_Malus24Malus4");
                drawImage(cr, frames.get(anim("malus_24_Malus24Malus4", open ? n - 1 : 0)), x, y,
                          1);
            } else if (id == 25) {
                // Two layers on the same centre: the base first, then the first loop frame over
                // it.
                drawImage(cr, frames.get(anim("malus_25_Malus25Normal0", 0)), x, y, 1);
                drawImage(cr, frames.get(anim("malus_25_Malus25Malus5Loop", 0)), x, y, 1);
            }
        }
    }
    // Links wait until the cells are filled, because they are shifted off their cell's centre and
    // a neighbour drawn later would cover them.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            if (!links[r][c]) continue;
            double x, y;
            centre(c, r, x, y);
            // Entry 0 is a filler that keeps the indices equal to the numbers in `links`; the
            // check above skips it.
            static const char* kNames[] = {"", "link_link10", "link_link01", "link_link11"};
            drawImage(cr, frames.get(anim(kNames[links[r][c]], 0)), x + 0.37 * cell,
                      y + 0.21 * cell, 1);
        }
    }
    double sx, sy;
    // centre() takes the column first, unlike the grids, which are indexed by row first. This is
    // column 2 of row 4.
    centre(2, 4, sx, sy);
    drawImage(cr, frames.get(anim("tile_TileSelected", 0)), sx, sy, 1);
    for (int k = 0; k < 2; ++k) {
        centre(5 + k, 4, sx, sy);
        // Frame 2 of the highlight goes on columns 5 and 6 of the same row, a plain piece and a
        // locked one, on top of what is already there.
        drawImage(cr, frames.get(anim("tile_TileHighligh", 2)), sx, sy, 1);
    }
    return out.image();
}

// Every frame of each listed animation in a row, at most `cell` pixels per frame.
ZuImage strips(Frames& frames, const std::vector<std::string>& names, int cell) {
    // Starting at 1 keeps the width above zero even when no listed animation has frames. The
    // longest animation sets the width, and shorter rows leave checkerboard at their end.
    int maxFrames = 1;
    for (const std::string& n : names) maxFrames = std::max(maxFrames, frames.count(n));
    const int W = maxFrames * cell, H = static_cast<int>(names.size()) * cell;
    ZuRaster out(std::max(W, 1), std::max(H, 1));
    checkerboard(out.cr(), W, H, 16);
    for (size_t row = 0; row < names.size(); ++row) {
        const int n = frames.count(names[row]);
        for (int i = 0; i < n; ++i) {
            const ZuImage f = frames.get(anim(names[row], i));
            // Capped at 1 so that small frames keep their real size and only larger ones shrink:
            // with a cell of 110, a 220 x 110 frame is drawn at 0.5.
            const double s = std::min(1.0, double(cell) / std::max(f.width, f.height));
            drawImage(out.cr(), f, i * cell + cell / 2.0, row * cell + cell / 2.0, s);
        }
    }
    return out.image();
}

// Gives each piece two rows of 34 slots, room for 68 frames, and runs its animation kinds one
// after another without a break between them.
ZuImage pieceStrips(Frames& frames, int w, int cell) {
    const auto& kinds = ZuPieceAnimationKinds();
    const int perRow = 34;
    ZuRaster out(perRow * cell, kPieceKinds * 2 * cell);
    checkerboard(out.cr(), out.width(), out.height(), 16);
    for (int k = 0; k < kPieceKinds; ++k) {
        int slot = 0;
        for (const std::string& kind : kinds) {
            // The loop has no upper bound of its own; the first missing frame number ends the
            // kind.
            for (int i = 0;; ++i) {
                const std::string name = pieceFrame(w, k, kind.c_str(), i);
                if (!frames.has(name)) break;
                const ZuImage f = frames.get(name);
                const double s = std::min(1.0, double(cell) / std::max(f.width, f.height));
                // Slots wrap into the piece's second row: slot 40 of piece 1 lands in column 6 of
                // row 3.
                const int col = slot % perRow, row = k * 2 + slot / perRow;
                drawImage(out.cr(), f, col * cell + cell / 2.0, row * cell + cell / 2.0, s);
                ++slot;
            }
        }
    }
    return out.image();
}

// Returns the sheet and appends to `index` one line per picture actually drawn. The caller uses an
// index left empty as the sign that there is nothing to write.
ZuImage contactSheet(const ZuReviewInput& in, std::string& index) {
    std::vector<std::string> files;
    for (const ZuAssetRecord& r : in.records) {
        if (r.kind != "image") continue;
        // Drops the high-resolution files so that a picture packaged in both sizes does not appear
        // twice.
        if (r.file.find("-hd") != std::string::npos) continue;
        // The length test must come first, since size() - 4 would wrap round for a shorter name.
        if (r.file.size() < 4 || r.file.compare(r.file.size() - 4, 4, ".png") != 0) continue;
        files.push_back(r.file);
    }
    // Sorting makes the layout depend on the file names and not on the order of the records.
    std::sort(files.begin(), files.end());
    const int cell = 96, perRow = 16;
    // Rounds up so a part-filled last row still gets space: 33 files give (33 + 15) / 16 = 3 rows.
    const int rows = static_cast<int>((files.size() + perRow - 1) / perRow);
    ZuRaster out(perRow * cell, std::max(1, rows) * cell);
    checkerboard(out.cr(), out.width(), out.height(), 16);
    for (size_t i = 0; i < files.size(); ++i) {
        ZuImage img;
        // An unreadable file leaves its slot blank and gets no index line. Positions come from i,
        // so the files after it keep their places.
        if (!ZuReadPng(in.outDir + "/" + files[i], img)) continue;
        const ZuImage thumb = ZuImageShrink(img, cell - 8, cell - 8);
        const int col = static_cast<int>(i % perRow), row = static_cast<int>(i / perRow);
        drawImage(out.cr(), thumb, col * cell + cell / 2.0, row * cell + cell / 2.0, 1);
        // The half-pixel shift puts the one-pixel line on whole pixels; on integer coordinates it
        // would blur across two.
        cairo_rectangle(out.cr(), col * cell + 0.5, row * cell + 0.5, cell - 1, cell - 1);
        cairo_set_source_rgba(out.cr(), 0.4, 0.4, 0.45, 0.5);
        cairo_set_line_width(out.cr(), 1);
        cairo_stroke(out.cr());
        // Rows and columns count from 0, so the file at i = 18 is listed as row 1 col 2.
        index +=
            "row " + std::to_string(row) + " col " + std::to_string(col) + "\t" + files[i] + "\n";
    }
    return out.image();
}

// Finds the animations of one sheet job by looking for their frame 0, so an animation without that
// frame is left out. Names come back in sheet order, in the form that anim() and Frames::count()
// expect.
std::vector<std::string> levelAnimations(const Frames& frames, const ZuReviewInput& in,
                                         const std::string& job) {
    std::vector<std::string> names;
    for (const auto& sheet : in.sheets) {
        if (sheet.first != job) continue;
        for (const ZuPlacedFrame& f : sheet.second) {
            const std::string& n = f.name;
            if (n.compare(0, 3, "ss_") != 0 || n.size() < 7 ||
                n.compare(n.size() - 6, 6, "_0.png") != 0)
                continue;
            // Both resolutions may carry the same frame name; taking one of them keeps an
            // animation from being listed twice.
            if (f.texture.find("-hd") == std::string::npos) continue;
            // Cuts the "ss_" in front and the "_0.png" behind, 9 characters together:
            // "ss_tile_TileSelected_0.png" becomes "tile_TileSelected".
            names.push_back(n.substr(3, n.size() - 9));
        }
    }
    (void)frames;
    return names;
}

}  // namespace

// Only builds the job list; reading and drawing happen when a job runs. The jobs hold `in` by
// reference, so it must outlive them and already contain the sheets and records by then. Each job
// that needs frames builds its own Frames, so the texture cache is not shared between jobs.
std::vector<ZuJob> ZuReviewJobs(const ZuReviewInput& in) {
    std::vector<ZuJob> jobs;
    for (int w : ZuGraphicsWorlds()) {
        jobs.push_back(
            {"review/world_" + std::to_string(w), 2, [&in, w](ZuJobContext& ctx) {
                 Frames hd(in, true);
                 // A world whose first piece frame is not on the sheets is skipped, and neither of
                 // its pictures is written.
                 if (!hd.has(pieceFrame(w, 0, "Fixe_", 0))) return;
                 ctx.sink.writeJpeg("board_world_" + std::to_string(w) + ".jpg", board(in, hd, w),
                                    "review", "board of graphics world " + std::to_string(w));
                 ctx.sink.writeJpeg("pieces_world_" + std::to_string(w) + ".jpg",
                                    pieceStrips(hd, w, 64), "review",
                                    "every piece frame of graphics world " + std::to_string(w));
             }});
    }
    for (const char* job : {"sheets/level_", "sheets/level_ext_"}) {
        // `key` has to match the sheet job's name exactly, because levelAnimations() compares
        // whole names. The lambda copies it, as the loop's string is gone by the time the job
        // runs. substr(7) drops "sheets/", which leaves "review/level_" as a job name.
        const std::string key = job;
        jobs.push_back({"review/" + key.substr(7), 2, [&in, key](ZuJobContext& ctx) {
                            Frames hd(in, true);
                            const std::vector<std::string> names = levelAnimations(hd, in, key);
                            if (names.empty()) return;
                            const std::string file = key == "sheets/level_"
                                                         ? "animations_level.jpg"
                                                         : "animations_obstacles.jpg";
                            ctx.sink.writeJpeg(file, strips(hd, names, 110), "review",
                                               "every frame of the level sheets");
                        }});
    }
    jobs.push_back(
        {"review/contact", 4, [&in](ZuJobContext& ctx) {
             std::string index;
             const ZuImage contact = contactSheet(in, index);
             // An empty index means no picture could be placed, so neither the sheet nor its list
             // of names is written.
             if (index.empty()) return;
             ctx.sink.writeJpeg("contact_sheet.jpg", contact, "review", "every packaged picture");
             ctx.sink.writeText("contact_sheet.txt", index, "review", "names on the contact sheet");
         }});
    return jobs;
}

}  // namespace assetgen
