#pragma once
// The catalogue of packaged pictures: every file the screens ask for by name, its pixel
// size in the high-resolution set (the base set is half), its portrait size when the
// portrait layout needs a different shape, and the painter that draws it.
#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

namespace assetgen {

struct ZuUiPaint {
    bool portrait = false;
    int param = 0;
    const std::string* font = nullptr;  // bold TrueType face (logo)
};

using ZuUiPainter = std::function<void(cairo_t*, double w, double h, const ZuUiPaint&)>;

struct ZuUiImage {
    std::string name;    // exact file name the game asks for
    int w = 0, h = 0;    // high-resolution landscape (or only) size
    int pw = 0, ph = 0;  // high-resolution portrait size; 0: no portrait variant
    ZuUiPainter paint;
    std::string use;
    std::string group;  // job that draws it
    int param = 0;
};

void ZuAddScreenImages(std::vector<ZuUiImage>& out);   // start screen, map, level screen
void ZuAddDialogImages(std::vector<ZuUiImage>& out);   // dialogs, shop, social, settings
void ZuAddProductImages(std::vector<ZuUiImage>& out);  // product icons
void ZuAddWorldImages(std::vector<ZuUiImage>& out);    // backgrounds, planets, spinners

// "cell.png" + "-hd" gives "cell-hd.png": the suffix goes before the extension.
std::string ZuAddSuffix(const std::string& name, const std::string& suffix);

}  // namespace assetgen
