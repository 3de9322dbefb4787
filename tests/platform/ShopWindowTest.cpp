// The shop dialog in a real window: its rows must reach the screen, not only the scene
// graph. Each picture is set against the same dialog with the rows hidden; the part of
// every row that lies inside the list must look different, both ways round.
#include "LevelScreenTest.h"

#include <algorithm>
#include <cstdlib>

#include "engine/ScrollView.h"

namespace lstest {
namespace {

struct ShopCase {
    const char* name;
    int width, height;
};
void PrintTo(const ShopCase& c, std::ostream* os) {
    *os << c.name;
}

class ShopWindow : public LevelScreenWindow, public ::testing::WithParamInterface<ShopCase> {
protected:
    void SetUp() override {
        LevelScreenWindow::SetUp();
        // The packaged catalogue: its shop lists 8 products.
        eng::Files::get().setSearchPaths({MORSELMAW_ASSET_DIR, MORSELMAW_DATA_DIR});
        gLastPopupAnimation = 0;
    }

    // The window pixels of a node's box, clipped to `within` (both in scene points).
    struct PixelBox {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x1 <= x0 || y1 <= y0; }
    };
    static eng::Rect sceneBoxOf(const eng::Node* node) {
        const eng::Size s = node->contentSize();
        const eng::Vec2 a = node->convertToWorldSpace({0, 0});
        const eng::Vec2 b = node->convertToWorldSpace({s.width, s.height});
        return eng::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x),
                         std::abs(b.y - a.y));
    }
    PixelBox pixelsOf(const eng::Rect& box, const eng::Rect& within, const eng::Image& image) {
        const float lx = std::max(box.origin.x, within.origin.x);
        const float ly = std::max(box.origin.y, within.origin.y);
        const float hx =
            std::min(box.origin.x + box.size.width, within.origin.x + within.size.width);
        const float hy =
            std::min(box.origin.y + box.size.height, within.origin.y + within.size.height);
        PixelBox p;
        if (hx <= lx || hy <= ly) return p;
        const eng::Stage& stage = eng::Stage::get();
        const eng::Vec2 lo = stage.frameFromScene({lx, ly});
        const eng::Vec2 hi = stage.frameFromScene({hx, hy});
        const float fh = stage.frameSize().height;
        p.x0 = std::clamp(static_cast<int>(std::min(lo.x, hi.x)) + 1, 0, image.width);
        p.x1 = std::clamp(static_cast<int>(std::max(lo.x, hi.x)) - 1, 0, image.width);
        p.y0 = std::clamp(static_cast<int>(fh - std::max(lo.y, hi.y)) + 1, 0, image.height);
        p.y1 = std::clamp(static_cast<int>(fh - std::min(lo.y, hi.y)) - 1, 0, image.height);
        return p;
    }
    // The share of a box's pixels that differ clearly between two pictures.
    static double changedShare(const eng::Image& a, const eng::Image& b, const PixelBox& p) {
        long changed = 0, all = 0;
        for (int y = p.y0; y < p.y1; ++y) {
            for (int x = p.x0; x < p.x1; ++x) {
                const size_t i = (static_cast<size_t>(y) * a.width + x) * 4;
                int d = 0;
                for (int c = 0; c < 3; ++c)
                    d = std::max(d, std::abs(a.rgba[i + c] - b.rgba[i + c]));
                changed += d > 24 ? 1 : 0;
                ++all;
            }
        }
        return all ? static_cast<double>(changed) / all : 0;
    }
};

TEST_P(ShopWindow, RowsInsideTheListAreDrawn) {
    const ShopCase& c = GetParam();
    start(c.width, c.height);
    clickNode(app()->mPlayButton.get());
    run(1.5);
    ASSERT_EQ(app()->mScreenState, 2);
    clickNode(ZuNodeGetByName("map_shop_button"));
    run(1.5);
    ASSERT_NE(top(), nullptr);
    ASSERT_EQ(top()->title, "shop");
    eng::ScrollView* view = app()->mShopScrollView.get();
    ASSERT_NE(view, nullptr);
    // The visible part of the list: the view's own size, not its content's.
    const eng::Size viewSize = view->viewSize();
    const eng::Vec2 a = view->convertToWorldSpace({0, 0});
    const eng::Vec2 b = view->convertToWorldSpace({viewSize.width, viewSize.height});
    const eng::Rect shown(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x),
                          std::abs(b.y - a.y));

    eng::Image full, empty;
    ASSERT_TRUE(shoot(out.file(std::string("shop-") + c.name + ".png"), full));
    view->container()->setVisible(false);
    ASSERT_TRUE(shoot(out.file(std::string("shop-empty-") + c.name + ".png"), empty));
    view->container()->setVisible(true);
    ASSERT_EQ(full.width, empty.width);
    ASSERT_EQ(full.height, empty.height);

    // Each row is a picture under its own menu in the list's container.
    int rowsSeen = 0, rows = 0;
    for (const eng::Ref<eng::Node>& menu : view->container()->children()) {
        for (const eng::Ref<eng::Node>& row : menu->children()) {
            ++rows;
            const PixelBox p = pixelsOf(sceneBoxOf(row.get()), shown, full);
            // Rows scrolled out of sight, or showing only a sliver, prove nothing either way.
            if (p.empty() || (p.x1 - p.x0) * (p.y1 - p.y0) < 400) continue;
            ++rowsSeen;
            EXPECT_GT(changedShare(full, empty, p), 0.2)
                << "row " << rows << " at pixels " << p.x0 << "," << p.y0 << " - " << p.x1 << ","
                << p.y1 << " looks like the empty list";
        }
    }
    EXPECT_EQ(rows, 8);
    EXPECT_GE(rowsSeen, 2) << "the list shows at least two of the 8 products";
}

INSTANTIATE_TEST_SUITE_P(Shapes, ShopWindow,
                         ::testing::Values(ShopCase{"Portrait", 360, 640},
                                           ShopCase{"Landscape", 640, 360}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lstest
