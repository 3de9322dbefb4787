/*
 * Builds one still picture out of the engine's drawing features, at fixed design coordinates, so
 * that a change in rendering shows when two screenshots are compared. Launching sets the design
 * size and loads the sprite sheet, then passes one scene through the add helpers, which hang their
 * own nodes on it, and hands the finished scene to the stage. The sheet has to come first, because
 * the helpers look frames up by name while they build. A picture that cannot be loaded does not
 * stop the launch.
 */
#include "TestScreen.h"

#include <string>

#include "engine/Canvas.h"
#include "engine/ClipNode.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Shapes.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrames.h"
#include "engine/TextLabel.h"
#include "engine/Touch.h"
#include "ui/ZuShaders.h"

namespace demo {
namespace {

using eng::Color4;
using eng::Node;
using eng::Ref;
using eng::Sprite;

constexpr const char* kSheet = "world_1_0.plist";
constexpr const char* kPieceFrame = "ss_worlds_1_Piece1Fixe_0.png";
constexpr const char* kOtherFrame = "ss_worlds_1_Piece4Fixe_0.png";

// Logged and replaced by a magenta square, so a missing asset shows in the picture.
Ref<Node> picture(const Ref<Sprite>& sprite, const char* what) {
    // Callers get a node either way, so they can place it and add it without a null test. The
    // substitute is a plain ColorRect, though, so sprite-specific calls need a cast first.
    if (sprite) return sprite;
    eng::log("test screen: no picture for %s", what);
    return eng::ColorRect::create({255, 0, 255, 255}, {40, 40});
}

Ref<Node> file(const char* name) {
    return picture(Sprite::create(std::string(name)), name);
}

// Finds the frame by name among the sheets, so it depends on addSheet having run.
Ref<Node> frame(const char* name) {
    return picture(Sprite::createWithFrameName(name), name);
}

// Returns the node it was given, so a picture can be made, placed and added in one expression. It
// overwrites the scale even when none is passed, so other scaling has to come after it.
Ref<Node> at(Ref<Node> node, float x, float y, float scale = 1) {
    node->setPosition(x, y);
    node->setScale(scale);
    return node;
}

void addLabel(Node& parent, const char* text, const char* font, float x, float y, float scale,
              eng::Color3 colour = {255, 255, 255}) {
    Ref<eng::TextLabel> label = eng::TextLabel::create(text, font);
    // With the anchor at the left edge and half the height, x is where the text starts and y its
    // middle line, which keeps labels of different lengths aligned at x = 12.
    label->setAnchor({0, 0.5f});
    label->setPosition(x, y);
    label->setScale(scale);
    label->setColor(colour);
    parent.addChild(label);
}

void addFonts(Node& screen) {
    addLabel(screen, "Test screen", "FontRaw.fnt", 12, 616, 0.35f, {255, 220, 120});
    addLabel(screen, "FontRaw 0123 àéç", "FontRaw.fnt", 12, 574, 0.5f);
    addLabel(screen, "FontWithOutline 45", "FontWithOutline.fnt", 12, 536, 0.5f);
    addLabel(screen, "FontWithShadow 67", "FontWithShadow.fnt", 12, 498, 0.5f, {140, 220, 255});
}

// A loose picture, a sheet frame as it is, then tinted and faded, turned, flipped.
void addSprites(Node& screen) {
    screen.addChild(at(file("startup_pieces.png"), 52, 420, 0.36f));
    screen.addChild(at(frame(kPieceFrame), 130, 420));
    Ref<Node> tinted = at(frame(kPieceFrame), 196, 420);
    tinted->setColor({255, 120, 120});
    tinted->setOpacity(150);
    tinted->setRotation(30);
    screen.addChild(tinted);
    Ref<Node> flipped = at(frame(kOtherFrame), 262, 420, 0.8f);
    // The cast gives null for the magenta square, which then stays unflipped.
    if (auto* s = dynamic_cast<Sprite*>(flipped.get())) s->setFlipY(true);
    screen.addChild(flipped);
    screen.addChild(at(file("settings_logo.png"), 324, 420, 0.6f));
}

// A character seen through a round window, a veil with a triangular hole over a
// picture, and stripes kept only where a picture is more than half opaque.
void addClips(Node& screen) {
    Ref<eng::ShapeNode> window = eng::ShapeNode::create();
    // Drawn around its own origin: the clip node is what moves to (64, 300), and the picture
    // inside is placed relative to it.
    window->drawDot({0, 0}, 44, {255, 255, 255, 255});
    Ref<eng::ClipNode> round = eng::ClipNode::create(window);
    round->setPosition(64, 300);
    round->addChild(at(file("startup_perso.png"), 0, -20, 0.6f));
    screen.addChild(round);

    screen.addChild(at(file("startup_pieces.png"), 180, 300, 0.4f));
    Ref<eng::ShapeNode> hole = eng::ShapeNode::create();
    hole->drawPolygon({{-34, -26}, {34, -26}, {0, 36}}, {255, 255, 255, 255});
    Ref<eng::ClipNode> veil = eng::ClipNode::create(hole);
    // Inverted, the clip keeps what lies outside the triangle, so the veil is drawn with a hole in
    // it.
    veil->setInverted(true);
    veil->setPosition(180, 300);
    Ref<eng::ColorRect> dark = eng::ColorRect::create({10, 10, 30, 220}, {100, 100});
    // Half of the 100 × 100 size, which centres the veil on the picture under it.
    dark->setPosition(-50, -50);
    veil->addChild(dark);
    screen.addChild(veil);

    Ref<eng::ClipNode> cut = eng::ClipNode::create(at(file("startup_pieces.png"), 0, 0, 0.4f));
    cut->setAlphaThreshold(0.5f);
    cut->setPosition(296, 300);
    Ref<eng::ShapeNode> stripes = eng::ShapeNode::create();
    // Eleven diagonals, 10 points apart: i = -5 runs from (-100, -50) to (0, 50), i = 5 from (0,
    // -50) to (100, 50). For odd negative i the remainder is -1, which still counts as true, so
    // the colours alternate across zero.
    for (int i = -5; i <= 5; ++i) {
        const float x = static_cast<float>(i) * 10;
        stripes->drawSegment({x - 50, -50}, {x + 50, 50}, 3,
                             i % 2 ? Color4{255, 200, 40, 255} : Color4{40, 200, 255, 255},
                             eng::LineCap::Square);
    }
    cut->addChild(stripes);
    screen.addChild(cut);
}

// A picture drawn once into a canvas (a gradient, a frame, a label and a circle through
// its own alpha), shown upright and again turned and faded.
void addCanvas(Node& screen) {
    Ref<eng::Canvas> canvas = eng::Canvas::create({110, 80});
    // Without a canvas this section is left out and the rest of the screen is still drawn.
    if (!canvas) return;
    Ref<eng::GradientRect> back =
        eng::GradientRect::create({250, 120, 60, 255}, {120, 40, 160, 120}, {110, 80});
    Ref<eng::ShapeNode> ring = eng::ShapeNode::create();
    ring->drawDot({84, 54}, 20, {255, 255, 255, 90});
    // The canvas starts fully transparent, so the gradient's end with alpha 120 stays see-through
    // in the finished texture. The visits then paint in order, later ones on top, in the canvas's
    // own 110 × 80 coordinates.
    canvas->begin({0, 0, 0, 0});
    canvas->visit(*back);
    canvas->visit(*ring);
    canvas->visit(*at(frame(kOtherFrame), 32, 44, 0.7f));
    Ref<eng::TextLabel> label = eng::TextLabel::create("canvas", "FontWithShadow.fnt");
    label->setPosition(62, 14);
    label->setScale(0.35f);
    canvas->visit(*label);
    canvas->end();
    screen.addChild(at(Sprite::create(canvas->texture()), 70, 190));
    Ref<Node> turned = at(Sprite::create(canvas->texture()), 166, 176, 0.7f);
    turned->setRotation(-12);
    turned->setOpacity(170);
    screen.addChild(turned);
}

// The same frame through each of the game's programs; the node's colour and opacity are
// chosen so each program's look shows.
void addShaders(Node& screen) {
    struct Look {
        int type;
        eng::Color3 colour;
        uint8_t opacity;
        eng::Blend blend;
    };
    // Sized by the program count: an extra row would not compile, while a row too few would leave
    // a zeroed entry with opacity 0.
    const Look looks[kZuShaderTypeCount] = {
        {ZuShaderTypeDefault, {60, 60, 255}, 255, eng::Blend::Alpha},  // colour ignored
        {ZuShaderTypeColor, {120, 255, 120}, 255, eng::Blend::Alpha},
        {ZuShaderTypeColorInverted, {255, 60, 60}, 255, eng::Blend::Premultiplied},
        {ZuShaderTypeGray, {255, 255, 255}, 255, eng::Blend::Alpha},
        {ZuShaderTypeBurn, {255, 255, 255}, 128, eng::Blend::Alpha},
    };
    for (int i = 0; i < kZuShaderTypeCount; ++i) {
        Ref<Sprite> s = Sprite::createWithFrameName(kPieceFrame);
        if (!s) continue;
        // Five programs stand at x = 40, 110, 180, 250 and 320, within the 360-point width.
        s->setPosition(40 + static_cast<float>(i) * 70, 70);
        s->setColor(looks[i].colour);
        s->setOpacity(looks[i].opacity);
        s->setBlend(looks[i].blend);
        s->setProgram(ZuGetShader(looks[i].type));
        screen.addChild(s);
    }
}

// A button in the toolkit's form (a one-item menu); pressing it lights the lamp.
void addButton(Node& screen) {
    const eng::Rect b = kTestScreenButton, l = kTestScreenLamp;
    Ref<eng::ColorRect> lamp = eng::ColorRect::create({80, 80, 90, 255}, l.size);
    lamp->setPosition(l.origin);
    screen.addChild(lamp);
    Ref<eng::TextLabel> state = eng::TextLabel::create("off", "FontRaw.fnt");
    state->setPosition(l.midX(), l.minY() - 14);
    state->setScale(0.3f);
    screen.addChild(state);

    // Makes a new node per call, since the normal and pressed states need one each. The two axes
    // are scaled separately to fill the button's rectangle exactly, and the magenta substitute has
    // that same size.
    const auto image = [&](eng::Color3 tint) -> Ref<Node> {
        Ref<Sprite> s = Sprite::create(std::string("startup_bouton_jouer.png"));
        if (!s) return eng::ColorRect::create({255, 0, 255, 255}, b.size);
        s->setScaleX(b.size.width / s->contentSize().width);
        s->setScaleY(b.size.height / s->contentSize().height);
        s->setColor(tint);
        return s;
    };
    // Plain pointers are enough for the callback: the screen that holds the menu also holds the
    // lamp and the label as children.
    eng::ColorRect* lampPtr = lamp.get();
    eng::TextLabel* statePtr = state.get();
    Ref<eng::MenuItem> item = eng::MenuItem::create(image({255, 255, 255}), image({170, 170, 170}),
                                                    nullptr, [lampPtr, statePtr](eng::MenuItem*) {
                                                        // The lamp has no way back to off; pressing again
                                                        // sets the same colour and text.
                                                        lampPtr->setColor({90, 240, 110});
                                                        statePtr->setText("on");
                                                    });
    item->setPosition(b.midX(), b.midY());
    Ref<eng::Menu> menu = eng::Menu::create(item);
    screen.addChild(menu);
}

}  // namespace

bool TestScreenApp::didFinishLaunching() {
    eng::Stage& stage = eng::Stage::get();
    stage.setDesignSize(kTestScreenDesign, eng::Fit::ShowAll);
    stage.setClearColor({0, 0, 0, 255});
    // A failed load is only logged: the frames taken from the sheet then turn into magenta squares
    // or, in the shader row, are skipped.
    if (!eng::SpriteFrames::get().addSheet(kSheet)) eng::log("test screen: no sheet %s", kSheet);
    Ref<eng::Scene> scene = eng::Scene::create();
    // Order -10 keeps the backdrop behind the sections, which are added without an order of their
    // own.
    scene->addChild(
        eng::GradientRect::create({36, 52, 110, 255}, {14, 16, 36, 255}, kTestScreenDesign), -10);
    addFonts(*scene);
    addSprites(*scene);
    addClips(*scene);
    addCanvas(*scene);
    addShaders(*scene);
    addButton(*scene);
    stage.runScene(scene);
    return true;
}

}  // namespace demo
