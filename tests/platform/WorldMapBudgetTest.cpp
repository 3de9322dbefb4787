// What the world map costs the renderer and the scene while it is scrolled from the first
// world to the last and back, both ways round: the draw calls of every frame stay within
// the budget, and the planets and level buttons live only near the visible part (made when
// it comes near, released, the planets with their pictures, when it goes far), so the
// scene and the pictures held stay as small at the far end as at the start.
#include "LevelScreenTest.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/TextureStore.h"

namespace lstest {
namespace {

constexpr int kDrawCallBudget = 30;

// The batches of a frame by texture, in drawing order: what a failure shows.
std::string batchesOf(const eng::RenderList& list) {
    std::ostringstream out;
    for (const eng::RenderCommand& c : list.commands()) {
        if (c.op != eng::RenderOp::Draw) {
            out << " [clip " << static_cast<int>(c.op) << "]";
            continue;
        }
        const eng::Texture* t = c.batch.texture;
        out << " " << (t ? t->key().substr(t->key().rfind('/') + 1) : std::string("colour"))
            << (c.batch.program ? "*" : "") << "x" << c.batch.indexCount / 6;
    }
    return out.str();
}

size_t nodesUnder(const eng::Node* node) {
    size_t n = 1;
    for (const auto& c : node->children()) n += nodesUnder(c.get());
    return n;
}

class WorldMapBudget : public LevelScreenWindow {
protected:
    long planetsMade() const {
        long n = 0;
        for (const auto& planet : app()->mWorldsPlanets) n += planet ? 1 : 0;
        return n;
    }
    // The planet pictures the texture store holds, in the variant the screen shows.
    long planetPicturesHeld() const {
        long n = 0;
        for (long k = 1; k <= app()->mWorldsCount; ++k) {
            char name[48];
            std::snprintf(name, sizeof name, "planetes_map_%02ld.png", k);
            n += eng::TextureStore::get().find(ZuFileFindAsset(name)) ? 1 : 0;
        }
        return n;
    }
    long worldsWithButtons() const {
        long n = 0;
        for (long w = 0; w < app()->mWorldsCount; ++w) n += app()->worldsViewLevelsMade(w) ? 1 : 0;
        return n;
    }
};

TEST_F(WorldMapBudget, ScrollingEveryWorldBothWaysStaysWithinTheBudgetAndReleasesFarPlanets) {
    const struct { int width, height; } kWindows[] = {{360, 640}, {640, 360}};
    for (const auto& window : kWindows) {
        SCOPED_TRACE(std::to_string(window.width) + "x" + std::to_string(window.height));
        start(window.width, window.height);
        app()->worldsViewShow();
        run(1.5);
        ASSERT_EQ(app()->mScreenState, 2);
        eng::ScrollView* view = app()->mWorldsLevelsView.get();
        ASSERT_EQ(app()->mWorldsPlanets.size(), 23u);
        const size_t nodesAtRest = nodesUnder(app()->mWorldsView.get());
        const long planetsAtRest = planetsMade();
        ASSERT_GT(planetsAtRest, 0);
        // Only the first world has its level buttons at the start; what one world's add.
        ASSERT_EQ(worldsWithButtons(), 1);
        ASSERT_TRUE(app()->worldsViewLevelsMade(0));
        const size_t perWorld = nodesUnder(app()->mWorldsPaths[0].get()) -
                                nodesUnder(app()->mWorldsPaths[22].get());
        ASSERT_GT(perWorld, 20u);
        const float span = view->contentSize().width - app()->mWorldsView->contentSize().width;
        ASSERT_GT(span, 0);
        // Three stops a world, to the end and back.
        constexpr int kStops = 69;
        int most = 0;
        size_t mostNodes = 0;
        long mostPictures = 0, mostWorlds = 0;
        for (int k = 0; k <= 2 * kStops; ++k) {
            const int at = k <= kStops ? k : 2 * kStops - k;
            view->setContentOffset({-span * static_cast<float>(at) / kStops, 0}, false);
            run(kFrame * 2);
            const eng::RenderList& list = eng::Stage::get().buildFrame();
            most = std::max(most, list.drawCalls());
            EXPECT_LE(list.drawCalls(), kDrawCallBudget)
                << "at stop " << at << " of " << kStops << ":" << batchesOf(list);
            // Only the planets near the view exist.
            const long made = planetsMade();
            EXPECT_GE(made, 1) << "at stop " << at;
            EXPECT_LE(made, 4) << "at stop " << at;
            mostPictures = std::max(mostPictures, planetPicturesHeld());
            mostNodes = std::max(mostNodes, nodesUnder(app()->mWorldsView.get()));
            mostWorlds = std::max(mostWorlds, worldsWithButtons());
        }
        EXPECT_GT(most, 10) << "the map was drawn";
        // Level buttons of at most four worlds at a time: the one in view, the next a
        // screen ahead, and those passed not yet released.
        EXPECT_LE(mostWorlds, 4);
        EXPECT_LE(mostNodes, nodesAtRest + 3 * perWorld + 12) << "the scene grew while scrolling";
        // The pictures of released planets go too: one scroll past all 23 worlds would
        // otherwise hold every one of them.
        EXPECT_GE(mostPictures, 1);
        EXPECT_LE(mostPictures, 4) << "planet pictures held grew while scrolling";
        // Back at the start: the first world's planet made again, with its picture.
        EXPECT_EQ(view->contentOffset().x, 0);
        ASSERT_NE(app()->mWorldsPlanets[0], nullptr);
        const eng::Sprite* first = ZuNodeButtonSprite(app()->mWorldsPlanets[0].get());
        ASSERT_NE(first, nullptr);
        EXPECT_NE(first->texture(), nullptr);
        EXPECT_EQ(app()->mWorldsPlanets[22], nullptr);
        EXPECT_EQ(planetsMade(), planetsAtRest);
        // The buttons of worlds passed go a world a frame; the second world's may stay,
        // being near.
        run(0.5);
        EXPECT_TRUE(app()->worldsViewLevelsMade(0));
        EXPECT_FALSE(app()->worldsViewLevelsMade(22));
        EXPECT_LE(worldsWithButtons(), 2);
        size_t others = 0;
        for (long w = 1; w < app()->mWorldsCount; ++w) {
            if (!app()->worldsViewLevelsMade(w)) continue;
            others += nodesUnder(app()->mWorldsPaths[w].get()) -
                      nodesUnder(app()->mWorldsPaths[22].get());
        }
        EXPECT_EQ(nodesUnder(app()->mWorldsView.get()), nodesAtRest + others);
        TearDown();
        SetUp();
    }
}

}  // namespace
}  // namespace lstest
