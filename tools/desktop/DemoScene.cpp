/*
 * Builds one scene at launch that exercises sprites, shapes, clips, a canvas and touch input, and
 * leaves the stage to run it. A single atlas painted in memory supplies the board, the canvas
 * picture and the optional swarm. Each helper lays out its part from the visible size read at
 * launch, then adds it to the scene, with z orders that stack sky, board, clips and canvas
 * picture, and swarm from back to front. Afterwards only the looping actions and the two input
 * handlers change what is shown. Those handlers belong to the scene, because the drag handler
 * keeps plain pointers into its node tree.
 */
#include "DemoScene.h"

#include <cmath>
#include <memory>
#include <vector>

#include "engine/Actions.h"
#include "engine/Canvas.h"
#include "engine/ClipNode.h"
#include "engine/Log.h"
#include "engine/Shapes.h"
#include "engine/Sprite.h"
#include "engine/TextureStore.h"
#include "engine/Touch.h"

namespace demo {
namespace {

using eng::Color4;
using eng::Ref;
using eng::Vec2;

constexpr int kPieceSide = 64;
constexpr int kKinds = 6;
constexpr int kColumns = 6, kRows = 6;
const Color4 kKindColours[kKinds] = {{230, 60, 70, 255},  {250, 180, 40, 255},
                                     {70, 190, 90, 255},  {60, 140, 235, 255},
                                     {170, 90, 220, 255}, {240, 240, 240, 255}};

// Six shaded round pieces side by side, straight alpha with soft edges.
Ref<eng::Texture> makeAtlas() {
    // Six cells of 64 pixels give a 384 by 64 image. The size_t cast below makes the byte count
    // multiply in the wider type.
    const int w = kPieceSide * kKinds, h = kPieceSide;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 0);
    for (int k = 0; k < kKinds; ++k) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < kPieceSide; ++x) {
                // Samples at the pixel centre and maps the cell to -1..1, so x = 0 gives about
                // -0.98 and x = 63 about 0.98, symmetric around the middle.
                const float dx = (x + 0.5f) / kPieceSide * 2 - 1, dy = (y + 0.5f) / h * 2 - 1;
                const float r = std::sqrt(dx * dx + dy * dy);
                // Opacity is full up to a radius of about 0.88 and zero from 0.92. That ramp is
                // about 1.3 pixels wide, enough to smooth the rim, and it leaves a clear margin
                // between neighbouring pieces in the atlas.
                const float edge = std::clamp((0.92f - r) * 24.0f, 0.0f, 1.0f);
                // Light from the top left.
                const float light =
                    std::clamp(1.15f - 0.55f * (dx + dy + 1.2f) * 0.5f - 0.3f * r, 0.35f, 1.3f);
                // Rows span the whole atlas, so the cell offset k * 64 is added inside the row
                // before scaling by four bytes per pixel.
                uint8_t* p = px.data() + (static_cast<size_t>(y) * w + k * kPieceSide + x) * 4;
                const Color4 c = kKindColours[k];
                // Capped before the cast, since converting a float beyond the range of uint8_t is
                // undefined.
                p[0] = static_cast<uint8_t>(std::min(255.0f, c.r * light));
                p[1] = static_cast<uint8_t>(std::min(255.0f, c.g * light));
                p[2] = static_cast<uint8_t>(std::min(255.0f, c.b * light));
                p[3] = static_cast<uint8_t>(255 * edge);
            }
        }
    }
    return eng::TextureStore::get().fromPixels(w, h, std::move(px), "demo-pieces");
}

// Cuts one cell out of the atlas without copying pixels. The kind must be 0 to 5; kind 3 starts at
// x = 192 and is the blue piece.
Ref<eng::Sprite> piece(const Ref<eng::Texture>& atlas, int kind) {
    return eng::Sprite::create(atlas,
                               {static_cast<float>(kind * kPieceSide), 0, kPieceSide, kPieceSide});
}

// Drags the piece under the finger; lets go where the finger leaves it.
class Dragger : public eng::TouchHandler {
public:
    explicit Dragger(eng::Node* board) : mBoard(board) { eng::touchRouter().add(this, 0, true); }
    ~Dragger() override = default;

    // Works in board space, because the children's boxes are relative to the board. The first
    // match in list order is taken, and mHeld is set only on the path that returns true.
    bool touchBegan(const eng::Touch& t) override {
        const Vec2 at = mBoard->convertToNodeSpace(t.location);
        for (const auto& child : mBoard->children()) {
            if (!child->boundingBox().contains(at)) continue;
            mHeld = child.get();
            // A child caught again within 0.15 s of its release may still be scaling; stopping
            // that first keeps two scale actions from competing.
            mHeld->stopAllActions();
            mHeld->runAction(eng::act::scaleTo(0.1f, 1.25f));
            return true;
        }
        return false;
    }
    void touchMoved(const eng::Touch& t) override {
        // The position becomes the touch point itself, with no grab offset kept.
        if (mHeld) mHeld->setPosition(mBoard->convertToNodeSpace(t.location));
    }
    void touchEnded(const eng::Touch&) override { release(); }
    void touchCancelled(const eng::Touch&) override { release(); }

private:
    // Shared by a normal end and a cancel. Clearing mHeld makes a second call, or a later move, do
    // nothing.
    void release() {
        if (mHeld) mHeld->runAction(eng::act::scaleTo(0.15f, 1.0f));
        mHeld = nullptr;
    }
    // Neither pointer owns its node, so the board has to outlive this handler.
    eng::Node* mBoard;
    eng::Node* mHeld = nullptr;
};

class Quitter : public eng::BackKeyHandler {
public:
    Quitter() { eng::touchRouter().addBackKeyHandler(this); }
    void keyBackClicked() override { eng::Stage::get().end(); }
};

// The scene owns its input handlers, so they go with it.
class DemoScene : public eng::Scene {
public:
    std::unique_ptr<Dragger> dragger;
    std::unique_ptr<Quitter> quitter;
};

// The scene passed in must be a DemoScene, because the cast at the end is unchecked.
void addBoard(eng::Scene& scene, const Ref<eng::Texture>& atlas, eng::Size view) {
    // Dividing by one more than the column count leaves half a cell free on either side. A 720 by
    // 1280 view gives min(720, 768) / 7, about 103 units per cell.
    const float cell = std::min(view.width, view.height * 0.6f) / (kColumns + 1);
    Ref<eng::Node> board = eng::Node::create();
    board->setContentSize({cell * kColumns, cell * kRows});
    board->setAnchor({0.5f, 0.5f});
    board->setPosition(view.width / 2, view.height * 0.58f);
    Ref<eng::ColorRect> back = eng::ColorRect::create({20, 24, 48, 200}, board->contentSize());
    board->addChild(back, -1);
    for (int row = 0; row < kRows; ++row) {
        for (int col = 0; col < kColumns; ++col) {
            Ref<eng::Sprite> s =
                piece(atlas, (row * 7 + col * 11 + row * col * 5 + col * col) % kKinds);
            // Scales the 64-pixel picture to 92 percent of a cell, so neighbours do not touch.
            s->setScale(cell / kPieceSide * 0.92f);
            s->setPosition((col + 0.5f) * cell, (row + 0.5f) * cell);
            board->addChild(s);
        }
    }
    scene.addChild(board, 1);
    static_cast<DemoScene&>(scene).dragger = std::make_unique<Dragger>(board.get());
}

// A spinning star through a round window, and a hole in a dark veil.
void addClips(eng::Scene& scene, eng::Size view) {
    const float r = std::min(view.width, view.height) * 0.12f;
    Ref<eng::ShapeNode> window = eng::ShapeNode::create();
    window->drawDot({0, 0}, r, {255, 255, 255, 255});
    Ref<eng::ClipNode> clip = eng::ClipNode::create(window);
    clip->setPosition(view.width * 0.2f, view.height * 0.14f);
    Ref<eng::ShapeNode> stripes = eng::ShapeNode::create();
    // Nine stripes reach from -1.6r to 1.6r and run 2r both ways from the centre, so their ends
    // stay outside the round window at any angle. Odd negative i gives -1 for i % 2, which still
    // counts as true, so the colours alternate across zero.
    for (int i = -4; i <= 4; ++i) {
        const float x = i * r * 0.4f;
        stripes->drawSegment({x, -r * 2}, {x, r * 2}, r * 0.1f,
                             i % 2 ? Color4{255, 200, 40, 255} : Color4{40, 120, 255, 255},
                             eng::LineCap::Square);
    }
    // A whole turn per pass means each repeat starts at the angle where the last one ended.
    stripes->runAction(eng::act::loopForever(eng::act::rotateBy(6.0f, 360)));
    clip->addChild(stripes);
    scene.addChild(clip, 2);

    Ref<eng::ShapeNode> hole = eng::ShapeNode::create();
    hole->drawPolygon({{-r, -r * 0.6f}, {r, -r * 0.6f}, {0, r}}, {255, 255, 255, 255});
    hole->runAction(eng::act::loopForever(eng::act::rotateBy(4.0f, -360)));
    Ref<eng::ClipNode> veil = eng::ClipNode::create(hole);
    veil->setInverted(true);
    veil->setPosition(view.width * 0.5f, view.height * 0.14f);
    // The square is 2.4r wide and centred on the clip's origin. The triangle's farthest corners
    // lie about 1.17r from that origin, inside the 1.2r half side, so the turning hole never cuts
    // the square's edge.
    Ref<eng::ColorRect> dark = eng::ColorRect::create({0, 0, 0, 170}, {r * 2.4f, r * 2.4f});
    dark->setPosition(-r * 1.2f, -r * 1.2f);
    veil->addChild(dark);
    scene.addChild(veil, 2);
}

// A picture drawn once into a canvas, shown turning on a sprite.
void addCanvas(eng::Scene& scene, const Ref<eng::Texture>& atlas, eng::Size view) {
    Ref<eng::Canvas> canvas = eng::Canvas::create({96, 96});
    // Without a canvas the demo goes on and just lacks this picture.
    if (!canvas) return;
    Ref<eng::ShapeNode> art = eng::ShapeNode::create();
    art->drawDot({48, 48}, 44, {255, 255, 255, 60});
    art->drawSegment({12, 12}, {84, 84}, 5, {255, 90, 90, 255});
    art->drawSegment({12, 84}, {84, 12}, 5, {90, 255, 140, 255});
    Ref<eng::Sprite> gem = piece(atlas, 3);
    gem->setPosition(48, 48);
    gem->setScale(0.6f);
    // Starts from full transparency, and the visits draw in call order, so the gem lands on top of
    // the cross. Neither node joins the scene; only the finished texture is used afterwards.
    canvas->begin({0, 0, 0, 0});
    canvas->visit(*art);
    canvas->visit(*gem);
    canvas->end();
    Ref<eng::Sprite> shown = eng::Sprite::create(canvas->texture());
    shown->setPosition(view.width * 0.8f, view.height * 0.14f);
    // The motion is a pulse in scale: up to 1.15, then down to 0.9, taking 1.2 s each way.
    shown->runAction(eng::act::loopForever(
        eng::act::chain({eng::act::scaleTo(1.2f, 1.15f), eng::act::scaleTo(1.2f, 0.9f)})));
    scene.addChild(shown, 2);
}

// Many small sprites of the one atlas drifting about: a single batch however many.
void addSwarm(eng::Scene& scene, const Ref<eng::Texture>& atlas, eng::Size view, int count) {
    Ref<eng::Node> swarm = eng::Node::create();
    for (int i = 0; i < count; ++i) {
        Ref<eng::Sprite> s = piece(atlas, i % kKinds);
        s->setScale(0.25f);
        // Wraps a fixed stride into the view: at width 720, sprite 20 lands at 740 - 720 = 20. The
        // view must not be empty, as fmod by zero gives NaN.
        const float x = std::fmod(i * 37.0f, view.width), y = std::fmod(i * 61.0f, view.height);
        s->setPosition(x, y);
        // Drifts lie between -30 and 29 on each axis; sprite 5 gets (-25, -5). The opposite move
        // then brings the sprite back, so it never wanders off over time.
        const float dx = std::fmod(i * 13.0f, 60.0f) - 30, dy = std::fmod(i * 29.0f, 60.0f) - 30;
        s->runAction(eng::act::loopForever(eng::act::chain(
            {eng::act::moveBy(1.5f, {dx, dy}), eng::act::moveBy(1.5f, {-dx, -dy})})));
        swarm->addChild(s);
    }
    scene.addChild(swarm, 3);
}

}  // namespace

// The size is read once, and nothing here lays the scene out again if it changes later. The scene
// is filled completely, handlers included, before the stage gets it.
bool DemoApp::didFinishLaunching() {
    eng::Stage& stage = eng::Stage::get();
    stage.setClearColor({12, 14, 30, 255});
    const eng::Size view = stage.visibleSize();
    Ref<DemoScene> scene = eng::make<DemoScene>();
    Ref<eng::GradientRect> sky =
        eng::GradientRect::create({40, 60, 130, 255}, {10, 12, 28, 255}, view);
    scene->addChild(sky, -10);
    const Ref<eng::Texture> atlas = makeAtlas();
    addBoard(*scene, atlas, view);
    addClips(*scene, view);
    addCanvas(*scene, atlas, view);
    if (mExtraSprites > 0) addSwarm(*scene, atlas, view, mExtraSprites);
    scene->quitter = std::make_unique<Quitter>();
    stage.runScene(scene);
    return true;
}

// The counters record how often each hook ran, for callers to read through the accessors; the
// scene itself is left untouched.
void DemoApp::didEnterBackground() {
    ++mBackgrounds;
    eng::log("demo: in the background");
}

void DemoApp::willEnterForeground() {
    ++mForegrounds;
    eng::log("demo: back in the foreground");
}

}  // namespace demo
