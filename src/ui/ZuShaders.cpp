// The programs' slots and the rebuild after the drawing context came back.
#include "ui/ZuShaders.h"

#include <vector>

#include "engine/Log.h"
#include "engine/Sprite.h"

namespace {

// Tells the renderer when it goes, so the backend never keeps a program it no longer has.
class ZuShaderProgram : public eng::Program {
public:
    using eng::Program::Program;
    ~ZuShaderProgram() override { eng::renderer().forgetProgram(*this); }
};

enum class Slot { Current, Spare };

// Both slots start empty. `remembered` is the slot last asked for by name, and a mode outside the
// enumeration reads it; a commit leaves it unchanged.
struct TypeSlots {
    eng::Ref<eng::Program> current, spare;
    Slot remembered = Slot::Current;
};

struct Shaders {
    TypeSlots types[kZuShaderTypeCount];
    int created = 0;
};

Shaders& shaders() {
    static Shaders s;
    return s;
}

// These must equal the locations the renderer feeds, 0 for positions and 2 for texture
// coordinates.
constexpr int kPositionSlot = 0;
constexpr int kTexCoordSlot = 2;

eng::Ref<eng::Program> createProgram(int type) {
    eng::Ref<eng::Program> program(
        new ZuShaderProgram(ZuShaderVertexSource(type), ZuShaderFragmentSource(type)));
    program->addAttribute("a_position", kPositionSlot);
    program->addAttribute("a_texCoord", kTexCoordSlot);
    ++shaders().created;
    return program;
}

eng::Ref<eng::Program> getShader(int type, int mode) {
    if (type < 0 || type >= kZuShaderTypeCount) return nullptr;
    TypeSlots& slots = shaders().types[type];
    switch (mode) {
        case ZuShaderModeSpare:
            slots.remembered = Slot::Spare;
            break;
        case ZuShaderModeCurrent:
            slots.remembered = Slot::Current;
            break;
        case ZuShaderModeCommit:
            // Drops the slot's reference to the old program. With no spare made, current becomes
            // empty too, and the next request for it builds a new program.
            slots.current = std::move(slots.spare);
            slots.spare.reset();
            return nullptr;
        default:
            break;
    }
    // A reference, so the program made below stays in the slot and later requests share it.
    eng::Ref<eng::Program>& slot = slots.remembered == Slot::Spare ? slots.spare : slots.current;
    if (!slot) slot = createProgram(type);
    return slot;
}

// The order in which a node's program is matched and the types are committed.
constexpr int kRebuildOrder[kZuShaderTypeCount] = {ZuShaderTypeColor, ZuShaderTypeColorInverted,
                                                   ZuShaderTypeDefault, ZuShaderTypeGray,
                                                   ZuShaderTypeBurn};

// Must run before the commit, because a node is recognised by its type's current program. Two grey
// nodes get one spare: the first request makes it, the second finds it in the slot. Nodes without
// a program, or with one from elsewhere, keep what they have, but their children are still
// visited.
void switchToSpare(eng::Node* node) {
    auto* shaded = dynamic_cast<eng::Shaded*>(node);
    if (shaded && shaded->program()) {
        for (int type : kRebuildOrder) {
            if (shaded->program() != shaders().types[type].current.get()) continue;
            shaded->setProgram(getShader(type, ZuShaderModeSpare));
            break;
        }
    }
    const std::vector<eng::Ref<eng::Node>> children = node->children();
    for (const auto& child : children) switchToSpare(child.get());
}

}  // namespace

eng::Ref<eng::Program> ZuGetShader(int type, int mode) {
    return getShader(type, mode);
}

eng::Ref<eng::Program> ZuUtilsGetShaderTextureDefault(int mode) {
    return getShader(ZuShaderTypeDefault, mode);
}
eng::Ref<eng::Program> ZuUtilsGetShaderTextureColor(int mode) {
    return getShader(ZuShaderTypeColor, mode);
}
eng::Ref<eng::Program> ZuUtilsGetShaderTextureColorInverted(int mode) {
    return getShader(ZuShaderTypeColorInverted, mode);
}
eng::Ref<eng::Program> ZuUtilsGetShaderTextureGray(int mode) {
    return getShader(ZuShaderTypeGray, mode);
}
eng::Ref<eng::Program> ZuUtilsGetShaderTextureBurn(int mode) {
    return getShader(ZuShaderTypeBurn, mode);
}

int ZuShaderTypeOfCurrent(const eng::Program* program) {
    // An empty slot holds null too, so without this check a null program would match the first
    // empty type.
    if (!program) return -1;
    for (int type = 0; type < kZuShaderTypeCount; ++type) {
        if (shaders().types[type].current.get() == program) return type;
    }
    return -1;
}

void ZuShadersRebuild(eng::Node* root) {
    if (root) switchToSpare(root);
    // Runs with a null root as well, and for types no node used: their old programs leave the
    // slots and are made again on request.
    for (int type : kRebuildOrder) getShader(type, ZuShaderModeCommit);
}

int ZuShadersCreatedCount() {
    return shaders().created;
}

void ZuShadersReset() {
    // Programs made earlier match no slot from here on, so ZuShaderTypeOfCurrent gives -1 for
    // them.
    for (auto& slots : shaders().types) slots = TypeSlots();
    shaders().created = 0;
}
