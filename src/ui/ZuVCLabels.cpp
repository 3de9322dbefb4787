// Text labels: a bitmap-font label fitted into a container button, its text wrapped again
// when the fitting left it on more lines than it was meant for, and the helpers that change
// a container's text, colour and alignment.
#include <algorithm>
#include <vector>

#include "engine/BitmapFont.h"
#include "engine/Menu.h"
#include "engine/TextLabel.h"
#include "ui/ZuShaders.h"
#include "ui/ZuVC.h"
#include "utils/ZuString.h"

namespace {

constexpr const char* kFontRaw = "FontRaw.fnt";
constexpr const char* kFontOutline = "FontWithOutline.fnt";
constexpr const char* kFontShadow = "FontWithShadow.fnt";
// The outline and shadow fonts draw past their nominal advance.
constexpr float kDecoratedExtraAdvance = 4;

// The three fonts are in the store before the first label is set out. A font that is not
// there yet (not packaged, or a test that adds it later) is tried again next time.
void preloadFonts() {
    // The plain font is loaded without extra advance; the loop below handles the two decorated
    // ones.
    auto& store = eng::FontStore::get();
    store.load(kFontRaw);
    for (const char* name : {kFontOutline, kFontShadow}) {
        if (eng::Ref<eng::BitmapFont> font = store.load(name)) {
            // The value is set, not added, so running this for each new label leaves the advance
            // at 4.
            font->setExtraAdvance(kDecoratedExtraAdvance);
        }
    }
}

// Collects direct children only, in child order; labels deeper in the tree are not found. The
// pointers do not own anything, so they hold only while the children stay attached. A null node
// gives an empty list.
std::vector<eng::TextLabel*> labelsOf(eng::Node* node) {
    std::vector<eng::TextLabel*> out;
    if (!node) return out;
    for (const auto& child : node->children()) {
        if (eng::TextLabel* label = ZuNodeAsLabel(child.get())) out.push_back(label);
    }
    return out;
}

// Anything other than left or right counts as centred, matching the fallback in
// setLabelAlignement.
eng::TextAlign textAlignOf(int alignment) {
    if (alignment == ZuLabelLeft) return eng::TextAlign::Left;
    if (alignment == ZuLabelRight) return eng::TextAlign::Right;
    return eng::TextAlign::Center;
}

// A label's lines share 0.8 of its box's height at a nominal 64 points a line.
constexpr double kLineShare = 0.8;
constexpr double kNominalLinePoints = 64;
constexpr double kShrink = 0.95;
constexpr int kShrinkSteps = 64;

// The largest scale at which the text, wrapped at the box's width over that scale, takes
// at most `lines` lines inside the box; 0 when none fits.
double scaleForLines(eng::TextLabel* label, eng::Size box, int lines) {
    double s = kLineShare * box.height / (kNominalLinePoints * lines);
    for (int i = 0; i < kShrinkSteps; ++i, s *= kShrink) {
        label->setScale(1);
        label->setLineWidth(static_cast<float>(box.width / s));
        const eng::Size size = label->contentSize();
        if (label->lineCount() <= lines && size.width * s <= box.width &&
            size.height * s <= box.height) {
            return s;
        }
    }
    return 0;
}

}  // namespace

void ZuLabelFitLines(eng::TextLabel* label) {
    eng::Node* parent = label ? label->parent() : nullptr;
    if (!parent || label->text().empty()) return;
    const eng::Size box = parent->contentSize();
    if (box.width <= 0 || box.height <= 0) return;
    int lines = ZuNodeGetUserData(label).lineCount;
    if (lines == 0) lines = static_cast<int>(ZuStringSplit(label->text(), '\n').size());
    lines = std::max(1, lines);
    if (label->lineCount() <= lines) return;
    double best = label->scaleX();
    float width = label->lineWidth();
    for (int k = 1; k <= lines; ++k) {
        const double s = scaleForLines(label, box, k);
        if (s > best) {
            best = s;
            width = static_cast<float>(box.width / s);
        }
    }
    label->setScale(1);
    label->setLineWidth(width);
    label->setScale(static_cast<float>(best));
}

eng::MenuItem* ZuVC::createLabel(eng::Node* parent, eng::Vec2 position, eng::Vec2 size,
                                 eng::Vec2 grid, const std::string& text, int alignment,
                                 bool outline, bool shadow, int lineCount) {
    preloadFonts();
    // The empty name gives a container without a picture that takes no touches.
    eng::MenuItem* container = createButton(parent, position, size, grid, "", true);
    if (!container) return nullptr;
    // Outline wins if both outline and shadow are asked for.
    const char* font = outline ? kFontOutline : shadow ? kFontShadow : kFontRaw;
    eng::Ref<eng::TextLabel> label =
        eng::TextLabel::create(localizeText(text), font, container->contentSize().width);
    if (outline) {
        label->setColor(mColorBlue);
        label->setProgram(ZuGetShader(ZuShaderTypeColorInverted));
    }
    container->addChild(label);
    // The label must be a child by now, because the alignment is applied to the labels found in
    // the container.
    setLabelAlignement(container, alignment);
    ZuNodeUserData data = ZuNodeGetUserData(label.get());
    // The line count goes into the data before the layout below, as does the container's
    // alignment, which that pass reads to move the label sideways.
    data.lineCount = lineCount;
    ZuNodeSetUserData(label.get(), data);
    nodeApplyLayout(label.get(), true, false);
    return container;
}

eng::MenuItem* ZuVC::createLabel(eng::Node* parent, const std::string& text, int alignment,
                                 bool outline, bool shadow, int lineCount) {
    return createLabel(parent, {0, 0}, {1, 1}, {1, 1}, text, alignment, outline, shadow, lineCount);
}

// Changes the text of each label directly under the node and lays it out again, since the new text
// may need another fit. With localize off the text is shown as given.
void ZuVC::setLabelText(eng::Node* node, const std::string& text, bool localize) {
    const std::string shown = localize ? localizeText(text) : text;
    for (eng::TextLabel* label : labelsOf(node)) {
        label->setText(shown);
        nodeApplyLayout(label, true, false);
    }
}

std::string ZuVC::getLabelText(eng::Node* node) {
    // The first label counts if there are several, and a node without labels gives an empty
    // string.
    const std::vector<eng::TextLabel*> labels = labelsOf(node);
    return labels.empty() ? std::string() : labels.front()->text();
}

void ZuVC::setLabelColor(eng::Node* node, eng::Color3 colour) {
    const std::vector<eng::TextLabel*> labels = labelsOf(node);
    // Colours the last label only, the one added most recently when children are kept in order of
    // adding.
    if (!labels.empty()) labels.back()->setColor(colour);
}

void ZuVC::setLabelAlignement(eng::Node* node, int alignment) {
    const std::vector<eng::TextLabel*> labels = labelsOf(node);
    if (labels.empty()) return;
    // The label's anchor runs from 0 to 1, while the container's alignment below uses 0, 1 and 2
    // for left, centre and right. The layout pass reads the second one and shifts the label by
    // half the container's width.
    const float anchorX = alignment == ZuLabelLeft ? 0.0f : alignment == ZuLabelRight ? 1.0f : 0.5f;
    const float containerX = alignment == ZuLabelLeft    ? 0.0f
                             : alignment == ZuLabelRight ? 2.0f
                                                         : 1.0f;
    for (eng::TextLabel* label : labels) {
        label->setAlignment(textAlignOf(alignment));
        label->setAnchor({anchorX, 0.5f});
    }
    ZuNodeUserData data = ZuNodeGetUserData(node);
    // Only the data changes here. A label already on screen moves sideways at the next layout.
    data.alignment = {containerX, 1};
    ZuNodeSetUserData(node, data);
}

std::string ZuVC::getLocalizedPrice(long amount, const std::string& unitKey) {
    // The amount comes first, then a space, then the unit looked up by its key.
    return ZuStringConvert(amount) + " " + localizeText(unitKey);
}
