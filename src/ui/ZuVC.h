#pragma once
// The base of every view controller (the application object, the level controller). A
// controller is a layer of the scene that builds its views through the creation helpers
// below, each element registered with the layout model of ZuNode.h and laid out at once;
// re-applies the layout to its subtree when the screen turns, letting the derived
// controller place named nodes itself (nodeLayout); and animates its views with fixed
// timings. Assets are looked up with the "-hd" and "-portrait" variants.
//
// Main thread only: creation, layout, per-frame update, action callbacks. The elements a
// helper creates are owned by the parent it was given; the helpers return borrowed
// pointers (nullptr when there is no parent to own the element).
//
// Bodies by concern: ZuVC.cpp (state, per-frame update, node helpers), ZuVCCreate.cpp
// (creation helpers), ZuVCLabels.cpp (labels), ZuVCLayout.cpp (layout pass, orientation,
// transition), ZuVCAnimations.cpp (fades, moves, pop-ups, breathing, easings),
// ZuVCSheets.cpp (sprite sheets and frame animations), ZuVCOrientation.cpp (device
// orientation and asset lookup).
#include <string>
#include <vector>

#include "engine/Actions.h"
#include "engine/Geometry.h"
#include "engine/Node.h"
#include "ui/ZuNode.h"

namespace eng {
class MenuItem;
class Sprite;
class TextLabel;
}  // namespace eng
class ZuScrollView;

// After the layout's fitting: a label whose text wrapped into more lines than it is fitted
// for (it wraps at its box's width before scaling down) is wrapped again at the width that
// shows it largest on at most that many lines.
void ZuLabelFitLines(eng::TextLabel* label);

// ---- device orientation, as the host reports it through the platform bridge ----
// Sets is-portrait to (text == "portrait") and marks the orientation as known.
void ZuUtilsSetDeviceOrientation(const std::string& text);
bool ZuUtilsDeviceOrientationIsPortrait();
bool ZuUtilsDeviceOrientationNeedsInit();
// Back to portrait and not yet known (tests).
void ZuUtilsDeviceOrientationReset();

// ZuFileFind(name, gZuAssetFileSuffix, "-portrait" in portrait else "").
std::string ZuFileFindAsset(const std::string& name);

// Frames per second of frame animations at speed 1.
extern double gZuAnimationFPS;
// When the last scheduled pop-up starts, wall-clock seconds.
extern double gLastPopupAnimation;

// The easings of easeAction; other values leave an action as it is.
enum ZuEasing : int {
    ZuEasingNone = -1,
    ZuEasingBackIn = 0,
    ZuEasingBackInOut = 1,
    ZuEasingBackOut = 2,
    ZuEasingBounce = 3,
    ZuEasingBounceIn = 4,
    ZuEasingBounceInOut = 5,
    ZuEasingBounceOut = 6,
    ZuEasingElastic = 7,
    ZuEasingElasticIn = 8,
    ZuEasingElasticInOut = 9,
    ZuEasingElasticOut = 10,
    ZuEasingExponentialIn = 11,
    ZuEasingExponentialInOut = 12,
    ZuEasingExponentialOut = 13,
    ZuEasingIn = 14,     // rate 3
    ZuEasingInOut = 15,  // rate 3
    ZuEasingOut = 16,    // rate 3
    ZuEasingSineIn = 17,
    ZuEasingSineInOut = 18,
    ZuEasingSineOut = 19,
};

// Text alignment of labels (and the container alignment it implies).
enum ZuLabelAlignment : int { ZuLabelLeft = 0, ZuLabelCenter = 1, ZuLabelRight = 2 };

class ZuVC : public eng::Node {
public:
    // Seconds of the standard fade.
    static constexpr float kFadeSeconds = 0.35f;
    // Pop-ups requested together start this far apart.
    static constexpr double kPopupSpacing = 0.15;

    ZuVC() = default;
    ~ZuVC() override = default;

    // Checks the orientation once and gives the controller its own record (a full box).
    virtual bool init();
    // Every frame: follows orientation changes.
    void update(float dt) override;

    // ---- hooks for derived controllers ----
    // True when the controller placed the node itself; the generic layout is skipped.
    virtual bool nodeLayout(eng::Node* node);
    virtual void nodeLayoutPost(eng::Node* node);
    // The displayed form of a text key, from the language dictionary (ZuUtilsLocalize.h);
    // the application adds the fallback texts of what it shows.
    virtual std::string localizeText(const std::string& text);

    // ---- creation helpers ----
    eng::MenuItem* createRawButtonInternal(eng::Node* parent, const std::string& name,
                                           bool enabled);
    eng::MenuItem* createButton(eng::Node* parent, eng::Vec2 position, eng::Vec2 size,
                                eng::Vec2 grid, const std::string& name, bool enabled = true);
    eng::MenuItem* createButton(eng::Node* parent, const std::string& name);
    eng::MenuItem* createImage(eng::Node* parent, eng::Vec2 position, eng::Vec2 size,
                               eng::Vec2 grid, const std::string& name);
    eng::MenuItem* createImage(eng::Node* parent, const std::string& name);
    // A full-box image whose box is `sizeInPoints` at the parent's top-left corner.
    eng::MenuItem* createImage(eng::Node* parent, const std::string& name, eng::Vec2 sizeInPoints);
    eng::MenuItem* createGhostImage(eng::Node* parent, eng::Vec2 position, eng::Vec2 size,
                                    eng::Vec2 grid, const std::string& name);
    eng::MenuItem* createGhostImage(eng::Node* parent, const std::string& name);
    eng::MenuItem* createImageStretched(eng::Node* parent, eng::Vec2 position, eng::Vec2 size,
                                        eng::Vec2 grid, const std::string& name);
    // The image filling the parent; with `clip`, inside an inverted clipping node cut by a
    // thick horizontal band (returned instead of the image).
    eng::Node* createBgImage(eng::Node* parent, const std::string& name, bool clip);
    eng::MenuItem* createButtonColored(eng::Node* parent, eng::Vec2 position, eng::Vec2 size,
                                       eng::Vec2 grid, eng::Color4 colour, bool enabled);
    eng::MenuItem* createButtonColored(eng::Node* parent, eng::Color4 colour, bool enabled);
    // A text label in a container button; returns the container.
    eng::MenuItem* createLabel(eng::Node* parent, eng::Vec2 position, eng::Vec2 size,
                               eng::Vec2 grid, const std::string& text, int alignment, bool outline,
                               bool shadow, int lineCount);
    eng::MenuItem* createLabel(eng::Node* parent, const std::string& text, int alignment,
                               bool outline, bool shadow, int lineCount);
    eng::Node* createSubview(eng::Node* parent, const std::string& name);
    ZuScrollView* createScrollView(eng::Node* parent, const std::string& name);
    // A sprite of a frame of the loaded sheets, else of the file, covering `size`.
    eng::Ref<eng::Sprite> createSprite(const std::string& name, eng::Vec2 size);
    // The normal sprite of an asset, and the selected and disabled ones when asked for;
    // `name` becomes the resolved file name. nullptr (logged) when there is no such image.
    eng::Ref<eng::Sprite> loadSprite(std::string& name, eng::Ref<eng::Sprite>* selectedOut,
                                     eng::Ref<eng::Sprite>* disabledOut);

    // ---- labels ----
    void setLabelText(eng::Node* node, const std::string& text, bool localize = true);
    std::string getLabelText(eng::Node* node);
    void setLabelColor(eng::Node* node, eng::Color3 colour);
    void setLabelAlignement(eng::Node* node, int alignment);
    std::string getLocalizedPrice(long amount, const std::string& unitKey);

    // ---- node helpers ----
    void nodeShow(eng::Node* node);
    void nodeHide(eng::Node* node);
    void nodeDestroy(eng::Node* node);
    void nodeDestroy(const std::string& name);
    // For an item, its wrapping menu takes the z-order.
    void nodeSetZOrder(eng::Node* node, int z);
    void nodeRecenter(eng::Node* node);
    void nodeSetEnabled(eng::Node* node, bool enabled, bool grey);
    void setAlpha(eng::Node* node, float alpha);
    void nodeClearAllButtonCallbacks(eng::Node* node);
    static void nodeVoid(eng::MenuItem* sender);
    eng::Sprite* getButtonSprite(eng::Node* node);
    // Moves `node` into an inverted clipping node added to `newParent`; returns the stencil.
    eng::Node* nodeConvertToClipper(eng::Node* node, eng::Node* newParent);
    eng::Node* nodeUpdateClipperStencil(eng::Node* clipper, eng::Node* node);
    bool nodeResumeAllAnimations(eng::Node* node);
    void setSpriteSize(eng::Sprite* sprite, eng::Vec2 size);

    // ---- layout ----
    void nodeApplyLayout(eng::Node* node, bool recursive, bool passDown);
    void checkOrientationChanges();
    void nodeApplyTransitionAnimation(eng::Node* node);

    // ---- sprite sheets and frame animations ----
    std::vector<std::string> getSpriteSheetFiles(const std::string& name);
    void loadSpriteSheet(const std::string& name);
    void loadSpriteSheet(const std::vector<std::string>& files);
    void unloadSpriteSheet(const std::string& name);
    void unloadSpriteSheet(const std::vector<std::string>& files);
    std::vector<std::string> getAnimationFiles(const std::string& name);
    eng::Ref<eng::Action> createActionFromFiles(const std::vector<std::string>& files, float speed);
    eng::Ref<eng::Sprite> createAnimationFromFiles(const std::vector<std::string>& files,
                                                   eng::Vec2 size, bool loop, bool keepLastFrame);

    // ---- animations ----
    // `callback` is an engine call-back action appended to the sequence (may be null);
    // `delay` is a leading wait, applied only when positive.
    void animateAlpha(eng::Node* node, float from, float to, float duration,
                      const eng::Ref<eng::Action>& callback = nullptr, float delay = 0);
    void nodeFadeIn(eng::Node* node, float factor = 1);
    void nodeFadeOut(eng::Node* node);
    void nodeFadeOutAndHide(eng::Node* node);
    void nodeFadeOutAndDestroy(eng::Node* node);
    void animateFadeInOut(eng::Node* node, float duration, float delay, bool destroy);
    void animateScale(eng::Node* node, eng::Vec2 from, eng::Vec2 to, float duration,
                      const eng::Ref<eng::Action>& callback = nullptr, float delay = 0,
                      int easing = ZuEasingNone);
    void animateScale(eng::Node* node, float from, float to, float duration,
                      const eng::Ref<eng::Action>& callback = nullptr, float delay = 0,
                      int easing = ZuEasingNone);
    void animateRotation(eng::Node* node, float from, float to, float duration,
                         const eng::Ref<eng::Action>& callback = nullptr, float delay = 0,
                         int easing = ZuEasingNone);
    void animatePosition(eng::Node* node, eng::Vec2 from, eng::Vec2 to, float duration,
                         const eng::Ref<eng::Action>& callback = nullptr, float delay = 0,
                         int easing = ZuEasingNone);
    void animatePosition(eng::Node* node, const eng::Bezier& bezier, float duration,
                         const eng::Ref<eng::Action>& callback = nullptr, float delay = 0,
                         int easing = ZuEasingNone);
    void animateZoomInOut(eng::Node* node, float duration,
                          const eng::Ref<eng::Action>& callback = nullptr, float delay = 0,
                          bool flash = false);
    void animatePopup(eng::Node* node);
    void animatePopupandBreathe(eng::Node* node);
    void animatePopupWithDelay(eng::Node* node, double extra);
    void animatePopupandBreatheWithDelay(eng::Node* node, double extra);
    void animatePopupDelay(double x);
    double animatePopupIncrementDelay(double x);
    void animateBreathe(eng::Node* node);
    void animateBreatheNow(eng::Node* node);
    void animateBreatheNowInverted(eng::Node* node);
    static eng::Ref<eng::TimedAction> easeAction(const eng::Ref<eng::TimedAction>& action,
                                                 int easing);

    // ---- state given to the next created elements ----
    int mMargin = 0;
    eng::Vec2 mAlignment{1, 1};
    int mTouchPriority = 0;
    int mButtonZOrder = 0;

    // ---- the shared text colours ----
    eng::Color3 mColorWhite{255, 255, 255};
    eng::Color3 mColorBlack{0, 0, 0};
    eng::Color3 mColorBrown{114, 80, 67};
    eng::Color3 mColorDarkBrown{86, 66, 48};
    eng::Color3 mColorTeal{30, 144, 150};
    eng::Color3 mColorDarkTeal{20, 98, 101};
    eng::Color3 mColorBlue{58, 188, 211};  // outlined labels
    eng::Color3 mColorOrange{249, 166, 87};
    eng::Color3 mColorPink{249, 104, 177};
    eng::Color3 mColorGreen{127, 200, 103};
    eng::Color3 mColorRed{254, 95, 29};
    eng::Color3 mColorGrey{162, 162, 162};
    eng::Color3 mColorLightGrey{200, 200, 200};

    // ---- orientation ----
    bool mIsPortrait = true;
    bool mOrientationChanged = false;

    // How far a breathing node grows across and down, in points: it depends on the
    // controller's smaller side only.
    float breatheAmplitude() const;

private:
    // Selected image darkened, disabled image greyed: the look of a pressed or dead button.
    static void applyPressLook(eng::MenuItem* item);
    void swapImageVariant(eng::MenuItem* item);
};
