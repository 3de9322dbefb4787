// The sweep's chart of the difficulty curve, drawn straight into RGBA pixels: a bar per
// level for its win rate (coloured by goal, a red cap when it is under its band), the mean
// stars as a dark line on the same scale (3 stars at the top), the bands as dashed lines,
// and a light rule between worlds with the world numbers under the axis.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "SimSweep.h"
#include "engine/Image.h"

namespace sim {

namespace {

// Turns the sweep's rows into a picture by painting single pixels, then hands it to the engine's
// PNG encoder. `drawSweepChart` sizes one `Canvas`, and two lambdas map a level to an x and a
// fraction from 0 to 1 to a y, so bars, bands and star points share one scale. Lines, text and
// blocks all go through `rect`, which goes through the clipping `pixel`. Nothing is blended: later
// drawing covers earlier, so the order grid, world rules, bars, bands, stars, axes decides what
// stays visible.
struct Rgb {
    uint8_t r, g, b;
};

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kGrid{228, 228, 228};
constexpr Rgb kWorldRule{200, 200, 200};
constexpr Rgb kAxis{60, 60, 60};
constexpr Rgb kBand{200, 40, 40};
constexpr Rgb kStars{30, 30, 30};
// Indexed by a row's mode. The legend pairs entries 1 to 4 with its own `names` array, so both
// must keep the same order.
constexpr Rgb kModeColours[] = {
    {120, 120, 120}, {66, 133, 204}, {214, 96, 160}, {236, 150, 40}, {70, 170, 90}};

constexpr int kLeft = 70, kRight = 20, kTop = 60, kBottom = 60;
constexpr int kPlotHeight = 400;
// Pixels from one level's left edge to the next: the bar takes five, and the sixth is a gap that
// the world rules use.
constexpr int kBarPitch = 6;

// A 5 × 7 font for the few words the chart carries.
struct Glyph {
    char c;
    // Top row first, five characters each, leftmost pixel first; only '1' is painted.
    const char* rows[7];
};

// `text` looks characters up here. One with no entry, such as a space or a lower-case letter,
// leaves a blank cell, so a new caption may need new glyphs.
constexpr Glyph kFont[] = {
    {'0', {"01110", "10001", "10011", "10101", "11001", "10001", "01110"}},
    {'1', {"00100", "01100", "00100", "00100", "00100", "00100", "01110"}},
    {'2', {"01110", "10001", "00001", "00010", "00100", "01000", "11111"}},
    {'3', {"11110", "00001", "00001", "01110", "00001", "00001", "11110"}},
    {'4', {"00010", "00110", "01010", "10010", "11111", "00010", "00010"}},
    {'5', {"11111", "10000", "11110", "00001", "00001", "10001", "01110"}},
    {'6', {"00110", "01000", "10000", "11110", "10001", "10001", "01110"}},
    {'7', {"11111", "00001", "00010", "00100", "01000", "01000", "01000"}},
    {'8', {"01110", "10001", "10001", "01110", "10001", "10001", "01110"}},
    {'9', {"01110", "10001", "10001", "01111", "00001", "00010", "01100"}},
    {'%', {"11001", "11010", "00010", "00100", "01000", "01011", "10011"}},
    {'A', {"01110", "10001", "10001", "11111", "10001", "10001", "10001"}},
    {'B', {"11110", "10001", "10001", "11110", "10001", "10001", "11110"}},
    {'C', {"01110", "10001", "10000", "10000", "10000", "10001", "01110"}},
    {'D', {"11110", "10001", "10001", "10001", "10001", "10001", "11110"}},
    {'E', {"11111", "10000", "10000", "11110", "10000", "10000", "11111"}},
    {'G', {"01110", "10001", "10000", "10111", "10001", "10001", "01111"}},
    {'H', {"10001", "10001", "10001", "11111", "10001", "10001", "10001"}},
    {'I', {"01110", "00100", "00100", "00100", "00100", "00100", "01110"}},
    {'J', {"00111", "00010", "00010", "00010", "00010", "10010", "01100"}},
    {'K', {"10001", "10010", "10100", "11000", "10100", "10010", "10001"}},
    {'L', {"10000", "10000", "10000", "10000", "10000", "10000", "11111"}},
    {'M', {"10001", "11011", "10101", "10101", "10001", "10001", "10001"}},
    {'N', {"10001", "11001", "10101", "10011", "10001", "10001", "10001"}},
    {'O', {"01110", "10001", "10001", "10001", "10001", "10001", "01110"}},
    {'P', {"11110", "10001", "10001", "11110", "10000", "10000", "10000"}},
    {'R', {"11110", "10001", "10001", "11110", "10100", "10010", "10001"}},
    {'S', {"01111", "10000", "10000", "01110", "00001", "00001", "11110"}},
    {'T', {"11111", "00100", "00100", "00100", "00100", "00100", "00100"}},
    {'U', {"10001", "10001", "10001", "10001", "10001", "10001", "01110"}},
    {'V', {"10001", "10001", "10001", "10001", "10001", "01010", "00100"}},
    {'W', {"10001", "10001", "10001", "10101", "10101", "10101", "01010"}},
    {'Y', {"10001", "10001", "01010", "00100", "00100", "00100", "00100"}},
    {'-', {"00000", "00000", "00000", "11111", "00000", "00000", "00000"}},
    {'.', {"00000", "00000", "00000", "00000", "00000", "01100", "01100"}},
    {'/', {"00001", "00010", "00010", "00100", "01000", "01000", "10000"}},
    {'(', {"00010", "00100", "01000", "01000", "01000", "00100", "00010"}},
    {')', {"01000", "00100", "00010", "00010", "00010", "00100", "01000"}},
    {',', {"00000", "00000", "00000", "00000", "01100", "00100", "01000"}},
};

class Canvas {
public:
    Canvas(int w, int h) {
        mImage.width = w;
        mImage.height = h;
        // Filling every byte with 255 gives opaque white. The cast comes first so that the product
        // is computed in `size_t` rather than `int`.
        mImage.rgba.assign(static_cast<size_t>(w) * h * 4, 255);
    }
    void pixel(int x, int y, Rgb c) {
        // Clipping here lets the other drawing methods run past the edges without writing outside
        // the buffer.
        if (x < 0 || y < 0 || x >= mImage.width || y >= mImage.height) return;
        uint8_t* p = &mImage.rgba[(static_cast<size_t>(y) * mImage.width + x) * 4];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = 255;
    }
    // Both corners are included and may come in either order, so a width of n pixels needs x1 = x0
    // + n - 1.
    void rect(int x0, int y0, int x1, int y1, Rgb c) {
        for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y) {
            for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) pixel(x, y, c);
        }
    }
    void line(int x0, int y0, int x1, int y1, Rgb c, int thickness = 1) {
        // Stepping along the longer axis moves at most one pixel in either direction, so the line
        // has no holes. A zero-length line has 0 steps and paints a single dot.
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= steps; ++i) {
            const double t = steps ? static_cast<double>(i) / steps : 0;
            const int x = static_cast<int>(std::lround(x0 + t * (x1 - x0)));
            const int y = static_cast<int>(std::lround(y0 + t * (y1 - y0)));
            rect(x, y, x + thickness - 1, y + thickness - 1, c);
        }
    }
    // Text at (x, y) top-left, each font pixel `scale` pixels wide.
    int text(int x, int y, const std::string& s, Rgb c, int scale = 2) {
        for (char ch : s) {
            for (const auto& g : kFont) {
                if (g.c != ch) continue;
                for (int r = 0; r < 7; ++r) {
                    for (int k = 0; k < 5; ++k) {
                        if (g.rows[r][k] != '1') continue;
                        rect(x + k * scale, y + r * scale, x + k * scale + scale - 1,
                             y + r * scale + scale - 1, c);
                    }
                }
            }
            // Five font pixels plus one of spacing: 12 pixels per character at scale 2. The
            // returned x is where the next character would start, which the legend uses to place
            // its items.
            x += 6 * scale;
        }
        return x;
    }
    const eng::Image& image() const { return mImage; }

private:
    eng::Image mImage;
};

}  // namespace

bool drawSweepChart(const std::vector<SweepRow>& rows, long from, long to,
                    std::vector<unsigned char>& png) {
    // A reversed range still counts as one level, which keeps the canvas size positive.
    const int count = static_cast<int>(std::max(1L, to - from + 1));
    // Wide enough for the title and legend even for a few levels.
    const int plotWidth = std::max(count * kBarPitch, 1100);
    Canvas canvas(kLeft + plotWidth + kRight, kTop + kPlotHeight + kBottom);
    const int baseline = kTop + kPlotHeight;
    // Pixel rows grow downwards, so the height is subtracted: 0.9 gives 460 - 360 = 100. Clamping
    // keeps out-of-range values inside the plot.
    auto yOf = [&](double fraction) {
        return baseline -
               static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * kPlotHeight));
    };
    auto xOf = [&](long level) { return kLeft + static_cast<int>(level - from) * kBarPitch; };

    for (int p = 0; p <= 100; p += 25) {
        const int y = yOf(p / 100.0);
        canvas.line(kLeft, y, kLeft + plotWidth, y, kGrid);
        const std::string label = std::to_string(p) + "%";
        // Right-aligned, ending 8 pixels before the axis: "100%" starts at 70 - 8 - 48 = 14 and
        // "0%" at 38. Text is 14 pixels tall, so y - 7 centres it on the grid line.
        canvas.text(kLeft - 8 - 12 * static_cast<int>(label.size()), y - 7, label, kAxis);
    }
    // Runs one past `to` so that a range ending on a full world gets its closing rule: with `to` =
    // 20, level 21 draws it.
    for (long level = from; level <= to + 1; ++level) {
        if ((level - 1) % 10 != 0) continue;
        const int x = xOf(level) - 1;
        canvas.line(x, kTop, x, baseline, kWorldRule);
        const long world = (level - 1) / 10 + 1;
        // A world is numbered only if its first five levels are in range: world 2 starts at level
        // 11 and needs `to` to be at least 15.
        if (level + 4 <= to) {
            const std::string label = std::to_string(world);
            // Ten levels span 60 pixels, so 30 is the middle, and 6 per character is half the
            // label's width.
            canvas.text(xOf(level) + 30 - 6 * static_cast<int>(label.size()), baseline + 10, label,
                        kAxis);
        }
    }
    for (const auto& row : rows) {
        if (row.level < from || row.level > to) continue;
        const Rgb colour = kModeColours[std::clamp<long>(row.mode, 0, 4)];
        const int x = xOf(row.level);
        const int top = yOf(row.winRate);
        // A win rate of 0 puts `top` on the baseline; without this test `rect` would swap the
        // corners and still paint two rows.
        if (top < baseline) canvas.rect(x, top, x + kBarPitch - 2, baseline - 1, colour);
        // The small tolerance keeps a rate equal to its band, give or take rounding, from being
        // marked. The cap sits on the four rows above the bar, so it shows even at a rate of 0.
        if (row.winRate + 1e-9 < sweepBand(row.level)) {
            canvas.rect(x, top - 4, x + kBarPitch - 2, top - 1, kBand);
        }
    }
    // The bands: dashed.
    for (long level = from; level <= to; ++level) {
        const int x = xOf(level);
        const int y = yOf(sweepBand(level));
        // Three pixels painted out of each six make the dashes.
        canvas.rect(x, y, x + kBarPitch / 2 - 1, y, kBand);
    }
    // Mean stars, 3 at the top.
    const SweepRow* previous = nullptr;
    for (const auto& row : rows) {
        if (row.level < from || row.level > to) continue;
        const int x = xOf(row.level) + kBarPitch / 2 - 1;
        const int y = yOf(row.meanStars / 3.0);
        // Only neighbouring levels are joined, so a missing level breaks the line. This compares
        // with the row drawn just before, so `rows` must be in ascending level order for a
        // continuous line.
        if (previous && previous->level + 1 == row.level) {
            canvas.line(xOf(previous->level) + kBarPitch / 2 - 1, yOf(previous->meanStars / 3.0), x,
                        y, kStars, 2);
        }
        canvas.rect(x - 1, y - 1, x + 1, y + 1, kStars);
        previous = &row;
    }
    canvas.line(kLeft, baseline, kLeft + plotWidth, baseline, kAxis, 2);
    canvas.line(kLeft, kTop, kLeft, baseline, kAxis, 2);

    // Title and legend.
    int x =
        canvas.text(kLeft, 14, "WIN RATE PER LEVEL (BARS) AND MEAN STARS (LINE, 3 AT TOP)", kAxis);
    x += 30;
    const char* names[] = {"", "SCORE", "JELLY", "TIME", "RECIPES"};
    for (int m = 1; m <= 4; ++m) {
        canvas.rect(x, 14, x + 13, 27, kModeColours[m]);
        x = canvas.text(x + 20, 14, names[m], kAxis) + 18;
    }
    canvas.rect(x, 20, x + 20, 21, kBand);
    canvas.text(x + 28, 14, "BAND", kAxis);
    canvas.text(kLeft + plotWidth / 2 - 30, baseline + 34, "WORLD", kAxis);
    return eng::encodePng(canvas.image(), png);
}

}  // namespace sim
