#pragma once
// Metadata of every view node and the resolution-independent layout model. Each node the
// toolkit makes carries a ZuNodeUserData record in its user-data pointer; a node's place is
// a box on a grid laid over its layout reference, turned into a position, a size and (for
// image buttons) an image scale when the layout is applied. Labels are fitted into their
// parent instead.
//
// Free functions over the node, main thread only. A record lives from its first
// ZuNodeInitUserData / ZuNodeSetUserData until ZuNodeDeleteUserData, ZuNodeDestroy or the
// node's own destruction, whichever comes first; the name registry gNodes never holds a
// node that is gone.
//
// Bodies: ZuNode.cpp (records, names, sizes, engine kinds), ZuNodeLayout.cpp (the layout
// model), ZuNodeDestroy.cpp (completing animations, destruction).
#include <map>
#include <string>

#include "engine/Geometry.h"
#include "engine/Node.h"

namespace eng {
class Menu;
class MenuItem;
class ScrollView;
class Sprite;
class TextLabel;
}  // namespace eng

// How an image button's images are scaled into the box; any other value leaves them at 1.
enum ZuNodeScale : int {
    ZuNodeScaleFit = 0,      // uniform, whole image inside the box, letterboxed by alignment
    ZuNodeScaleFill = 1,     // uniform, the image covers the box, overflow placed by alignment
    ZuNodeScaleStretch = 2,  // each axis to the box
};

// Tags of the toolkit's animations.
constexpr int kZuNodeTagPosition = 10001;
constexpr int kZuNodeTagOpacity = 10002;
constexpr int kZuNodeTagPopup = 10003;

struct ZuNodeUserData {
    eng::Vec2 savedPosition{0, 0};  // position just before the last layout pass
    eng::Vec2 baseScale{1, 1};      // scale the breathing animation swings around
    eng::Vec2 position{0, 0};       // box's top-left corner, grid units, y down
    eng::Vec2 size{1, 1};           // box size, grid units
    eng::Vec2 grid{1, 1};           // grid units across the reference
    eng::Vec2 alignment{1, 1};      // per axis: 0 left/top, 1 centre, 2 right/bottom
    double margin = 0;              // points around and between boxes
    bool transitionAnimated = false;
    int scaleMode = ZuNodeScaleFit;
    std::string name;
    std::string imageName;  // asset name the images were requested with
    std::string imageFile;  // file they were loaded from
    int lineCount = 0;      // lines a label is fitted for; 0 counts the text's lines
    bool hideImage = false;
    bool layoutHookEnabled = true;
};

// Name -> node; borrowed pointers, the last node given a name wins.
extern std::map<std::string, eng::Node*> gNodes;

// ---- records ----
void ZuNodeInitUserData(eng::Node* node);
bool ZuNodeHasUserData(const eng::Node* node);
// A copy of the record, or a default one.
ZuNodeUserData ZuNodeGetUserData(const eng::Node* node);
void ZuNodeSetUserData(eng::Node* node, const ZuNodeUserData& data);
void ZuNodeDeleteUserData(eng::Node* node, bool recursive);
eng::Node* ZuNodeGetRoot(eng::Node* node);

// ---- names ----
void ZuNodeSetName(eng::Node* node, const std::string& name);
std::string ZuNodeGetName(const eng::Node* node);
// nullptr for "" and for unknown names.
eng::Node* ZuNodeGetByName(const std::string& name);
void ZuNodePrintDescription(const eng::Node* node, const std::string& title = "");

// ---- engine kinds the layout treats specially ----
eng::ScrollView* ZuNodeAsScrollView(eng::Node* node);
eng::Menu* ZuNodeAsMenu(eng::Node* node);
eng::MenuItem* ZuNodeAsMenuItem(eng::Node* node);
eng::TextLabel* ZuNodeAsLabel(eng::Node* node);
// The normal image of a menu item when it is a sprite (an image button), else nullptr.
eng::Sprite* ZuNodeButtonSprite(eng::Node* node);

// ---- sizes ----
// A scroll view's visible size, any other node's content size.
eng::Size ZuNodeGetViewSize(const eng::Node* node);
void ZuNodeSetViewSize(eng::Node* node, eng::Size size);
// The parent, skipping a wrapping menu; a scroll view when the result is its container.
eng::Node* ZuNodeGetLayoutReference(const eng::Node* node);

// ---- layout ----
// Labels are fitted into their parent; other nodes go to the box of their metrics.
void ZuNodeApplyLayout(eng::Node* node);
// Places the node in a box given in points from the reference's top-left corner, y down.
void ZuNodeApplyLayout(eng::Node* node, eng::Vec2 boxOrigin, eng::Vec2 boxSize, eng::Vec2 alignment,
                       int scaleMode);
void ZuNodeSetMetrixAndLayout(eng::Node* node, eng::Vec2 position, eng::Vec2 size, eng::Vec2 grid);
void ZuNodeCopyMetrixAndLayout(eng::Node* node, const eng::Node* source);
// Sizes a scroll view's content to the buttons in its container.
void ZuNodeFitScrollContentSize(eng::Node* scrollView);

// ---- animations and destruction ----
// Completes a pending tagged chain at once, running its callbacks now.
void ZuNodeResumeAnimations(eng::Node* node, int tag);
// Completes the opacity, then the position animation; true when one of their callbacks
// released the node (it is gone for the caller).
bool ZuNodeResumeAllAnimations(eng::Node* node);
// The way every view node goes: metadata of the subtree first, pending animations
// completed, then out of its parent. A menu item takes its wrapping menu with it.
void ZuNodeDestroy(eng::Node* node);
