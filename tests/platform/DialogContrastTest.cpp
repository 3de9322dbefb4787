// Every text of the level dialogs, the lose offer, the shop and the lives dialogs can be
// read against what the window draws behind it, portrait and landscape: the frame is drawn
// once with the dialog's texts hidden, and the mean colour under each text's box is set
// against the colours the text is drawn in (the contrast ratio of the sRGB luminances).
// Large text needs 3:1, any other 4.5:1. Outlined and shadowed letters keep their own rim:
// their fill must stand out from the rim, and one of the two from what lies behind.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <tuple>
#include <vector>

#include "LevelScreenTest.h"
#include "app/ZuDialogKinds.h"
#include "app/ZuSceneBoxes.h"
#include "engine/BitmapFont.h"
#include "engine/TextLabel.h"
#include "ui/ZuShaders.h"

namespace lstest {
namespace {

constexpr double kLargeRatio = 3.0;
constexpr double kBodyRatio = 4.5;
// Large text, as in the usual readability rules, is 24 of the 360 points across a phone's
// short side: here a line of that share of the window's short side.
constexpr double kLargeShare = 24.0 / 360.0;
// The shadow font's rim: a dark blue-grey tinted by the label's colour, nearly opaque.
constexpr double kShadowRim[3] = {0.1, 0.1, 0.18};
constexpr double kShadowRimAlpha = 0.85;

using dialogkind::Kind;
using dialogkind::KindCase;

// A small phone both ways and a tablet's shape: the frames change their art with the
// orientation, and the texts move over other parts of it.
const eng::Size kWindows[] = {{360, 640}, {640, 360}, {768, 1024}};

struct Rgb {
    double r = 0, g = 0, b = 0;  // 0..1, sRGB
};

double linear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(Rgb c) {
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double ratio(Rgb a, Rgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::string describe(Rgb c) {
    std::ostringstream s;
    s << "(" << std::lround(c.r * 255) << "," << std::lround(c.g * 255) << ","
      << std::lround(c.b * 255) << ")";
    return s.str();
}

Rgb ofColor(eng::Color3 c) {
    return {c.r / 255.0, c.g / 255.0, c.b / 255.0};
}

// The mean colour of the picture's pixels in a box of window pixels (top-left origin).
bool meanColour(const eng::Image& image, double left, double top, double right, double bottom,
                Rgb& out) {
    const int x0 = std::max(0, static_cast<int>(std::floor(left)));
    const int y0 = std::max(0, static_cast<int>(std::floor(top)));
    const int x1 = std::min(image.width, static_cast<int>(std::ceil(right)));
    const int y1 = std::min(image.height, static_cast<int>(std::ceil(bottom)));
    double r = 0, g = 0, b = 0;
    long n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
            r += p[0];
            g += p[1];
            b += p[2];
            ++n;
        }
    }
    if (n == 0) return false;
    out = {r / n / 255.0, g / n / 255.0, b / n / 255.0};
    return true;
}

class DialogContrast : public LevelScreenWindow,
                       public ::testing::WithParamInterface<dialogkind::Param> {
protected:
    void SetUp() override {
        LevelScreenWindow::SetUp();
        // The packaged levels and shop: the shop lists what the game sells.
        eng::Files::get().setSearchPaths({MORSELMAW_ASSET_DIR, MORSELMAW_DATA_DIR});
    }

    void intoPlay() {
        ASSERT_NO_FATAL_FAILURE(openAndPlay(1));
        if (level()->currentTip >= 0) level()->tipEndAction(nullptr);
        run(1.0);
        ASSERT_EQ(top(), nullptr);
    }

    void open(Kind kind) {
        switch (kind) {
            case Kind::Start:
                app()->levelStart(1);
                break;
            case Kind::Goal:
                app()->levelStart(1);
                run(0.8);
                clickMain();
                run(3.6);
                break;
            case Kind::EndWon:
            case Kind::EndLost:
                ASSERT_NO_FATAL_FAILURE(intoPlay());
                dialogkind::openEndDialog(level(), kind == Kind::EndWon);
                break;
            case Kind::LoseOffer:
                ASSERT_NO_FATAL_FAILURE(intoPlay());
                level()->showLoseDialog();
                break;
            case Kind::Shop:
                app()->shopAction(nullptr);
                break;
            case Kind::Lives:
                app()->livesAction(nullptr);
                break;
            case Kind::NoLives:
                app()->popupNoMoreLivesDialog();
                break;
            case Kind::SwapTip:
            case Kind::OkTip:
                FAIL() << "the tips are not opened here";
        }
        // The slide in, the main button's pop and the boosters' one after the other.
        run(1.5);
        ASSERT_NE(top(), nullptr) << "no dialog";
    }

    // Keeps the picture where a person can look at it: on a failure, and always when
    // MORSELMAW_KEEP_PICTURES names a folder.
    void keep(const std::string& file, bool failed) {
        const char* folder = std::getenv("MORSELMAW_KEEP_PICTURES");
        std::string to;
        if (folder && *folder) {
            to = std::string(folder) + "/" + file;
        } else if (failed) {
            to = ::testing::TempDir() + "morselmaw-" + file;
        } else {
            return;
        }
        std::error_code ec;
        std::filesystem::copy_file(out.file(file), to,
                                   std::filesystem::copy_options::overwrite_existing, ec);
        if (failed) ADD_FAILURE() << "the dialog is kept in " << to;
    }
};

TEST_P(DialogContrast, EveryTextStandsOutFromWhatIsBehindIt) {
    const KindCase kindCase = std::get<0>(GetParam());
    const eng::Size window = std::get<1>(GetParam());
    const int w = static_cast<int>(window.width), h = static_cast<int>(window.height);
    ASSERT_NO_FATAL_FAILURE(start(w, h));
    ASSERT_NO_FATAL_FAILURE(open(kindCase.kind));

    std::vector<eng::TextLabel*> labels;
    scenebox::collectLabels(top()->root.get(), labels);
    std::vector<eng::TextLabel*> read;
    for (eng::TextLabel* label : labels) {
        if (scenebox::shown(label) && !label->text().empty()) read.push_back(label);
    }
    ASSERT_FALSE(read.empty()) << "no text";

    const std::string name = std::string(kindCase.name) + "-" + std::to_string(w) + "x" +
                             std::to_string(h);
    eng::Image behind, whole;
    for (eng::TextLabel* label : read) label->setVisible(false);
    ASSERT_TRUE(shoot(out.file(name + "-behind.png"), behind));
    for (eng::TextLabel* label : read) label->setVisible(true);
    ASSERT_TRUE(shoot(out.file(name + ".png"), whole));
    ASSERT_EQ(behind.width, whole.width);

    const eng::Program* outlined = ZuGetShader(ZuShaderTypeColorInverted).get();
    const double large = kLargeShare * std::min(w, h);
    const eng::Node* title = top()->titleNode.get();
    const bool before = ::testing::Test::HasFailure();
    size_t measured = 0;
    for (eng::TextLabel* label : read) {
        const eng::Size s = label->contentSize();
        const eng::Vec2 a = windowPointOfScene(label->convertToWorldSpace({0, 0}));
        const eng::Vec2 b = windowPointOfScene(label->convertToWorldSpace({s.width, s.height}));
        const double left = std::min(a.x, b.x), right = std::max(a.x, b.x);
        const double top_ = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
        // Rows of a list scrolled out of the window are not seen.
        if (right <= 0 || bottom <= 0 || left >= w || top_ >= h) continue;
        Rgb back;
        if (!meanColour(behind, left, top_, right, bottom, back)) continue;
        ++measured;

        const std::string what = "\"" + label->text() + "\"";
        const double line = (bottom - top_) / std::max(1, label->lineCount());
        const bool big = line >= large || (title && label->parent() == title);
        const double need = big ? kLargeRatio : kBodyRatio;
        const Rgb colour = ofColor(label->color());
        const std::string font = label->font() ? label->font()->name() : "";
        const bool outline = label->program() == outlined;
        const bool shadow = !outline && font.find("Shadow") != std::string::npos;
        if (!outline && !shadow) {
            EXPECT_GE(ratio(colour, back), need)
                << what << " " << describe(colour) << " on " << describe(back) << ", lines of "
                << line << " pixels";
            continue;
        }
        // The outline font's rim takes the label's colour and its fill stays white; the
        // shadow font's fill takes the colour and its rim is dark.
        const Rgb fill = outline ? Rgb{1, 1, 1} : colour;
        Rgb rim = colour;
        if (shadow) {
            rim = {kShadowRim[0] * colour.r * kShadowRimAlpha + back.r * (1 - kShadowRimAlpha),
                   kShadowRim[1] * colour.g * kShadowRimAlpha + back.g * (1 - kShadowRimAlpha),
                   kShadowRim[2] * colour.b * kShadowRimAlpha + back.b * (1 - kShadowRimAlpha)};
        }
        EXPECT_GE(ratio(fill, rim), need) << what << ": its fill " << describe(fill)
                                          << " is lost in its rim " << describe(rim);
        EXPECT_GE(std::max(ratio(fill, back), ratio(rim, back)), need)
            << what << ": neither its fill " << describe(fill) << " nor its rim "
            << describe(rim) << " stands out from " << describe(back) << ", lines of " << line
            << " pixels";
    }
    EXPECT_GT(measured, 0u) << "no text on the window";
    keep(name + ".png", !before && ::testing::Test::HasFailure());
}

// The dialogs but the tips, which lie over the level rather than in a frame.
INSTANTIATE_TEST_SUITE_P(
    Shapes, DialogContrast,
    ::testing::Combine(::testing::ValuesIn(std::begin(dialogkind::kKinds),
                                           std::end(dialogkind::kKinds) - dialogkind::kTips),
                       ::testing::ValuesIn(kWindows)),
    dialogkind::caseName);

}  // namespace
}  // namespace lstest
