/*
 * Reads property-list sprite sheets into named frames, keeps them in a shared store and plays
 * sequences of them on sprites. A sheet's text becomes a value tree, each entry under "frames" is
 * checked against the texture, and accepted frames are filed by name, with a list of names per
 * sheet so that the sheet can be withdrawn later. Animations hold frames and not names, so
 * removing a sheet leaves them intact. PlayAnimation either adds up time in step or, while
 * following time, works out its frame from the ticker when the sprite is read; both ways end in
 * show.
 */
#include "engine/SpriteFrames.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "engine/Actions.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Render.h"
#include "engine/Sax.h"
#include "engine/Sprite.h"
#include "engine/TextureStore.h"
#include "engine/Ticker.h"

namespace eng {
namespace {

// ---- property lists ----

struct PlistValue {
    // Numbers, dates and data are kept as String too, since the reader stores their text
    // unconverted.
    enum class Kind { None, Dict, Array, String, True, False };
    Kind kind = Kind::None;
    std::string text;
    std::vector<std::pair<std::string, PlistValue>> entries;  // Dict
    std::vector<PlistValue> items;                            // Array

    // A linear search in document order, so the first of two equal keys wins. The pointer is good
    // only while the tree lives unchanged.
    const PlistValue* get(const std::string& key) const {
        for (const auto& e : entries) {
            if (e.first == key) return &e.second;
        }
        return nullptr;
    }
    // A missing key and a value of another kind both give "", which callers treat as absent.
    std::string string(const std::string& key) const {
        const PlistValue* v = get(key);
        return v && v->kind == Kind::String ? v->text : std::string();
    }
    bool flag(const std::string& key) const {
        const PlistValue* v = get(key);
        return v && v->kind == Kind::True;
    }
};

// Sheets nest three levels deep; anything far deeper is not a sheet.
constexpr size_t kMaxDepth = 16;

// Builds the value tree from the parser's events. Containers are kept by value on a
// stack and moved into their parent when they close.
class PlistReader : public SaxDelegate {
public:
    // A stack of one means that every container was closed, and a single item in the bottom entry
    // means that there was exactly one root value.
    bool ok() const { return mOk && mStack.size() == 1 && mStack[0].items.size() == 1; }
    // Call only once ok() holds, and only once: the root is moved out.
    PlistValue take() { return std::move(mStack[0].items[0]); }

    void startElement(const char* name, const char**) override {
        const std::string tag = name;
        // Cleared at each tag, so an empty element yields "" and not the whitespace or text before
        // it.
        mText.clear();
        if (tag == "dict" || tag == "array") {
            // The bottom pseudo-array counts, so 15 containers can nest. After a refusal the end
            // tags no longer match the stack and values may land in the wrong container, but mOk
            // stays false, so the tree is never accepted.
            if (mStack.size() >= kMaxDepth) {
                mOk = false;
                return;
            }
            PlistValue v;
            v.kind = tag == "dict" ? PlistValue::Kind::Dict : PlistValue::Kind::Array;
            mStack.push_back(std::move(v));
            // mKeys grows and shrinks together with mStack: one pending key for each open
            // container.
            mKeys.emplace_back();
        } else if (tag == "true" || tag == "false") {
            PlistValue v;
            v.kind = tag == "true" ? PlistValue::Kind::True : PlistValue::Kind::False;
            attach(std::move(v));
        }
    }

    void endElement(const char* name) override {
        const std::string tag = name;
        if (tag == "key") {
            mKeys.back() = mText;
        } else if (tag == "string" || tag == "integer" || tag == "real" || tag == "date" ||
                   tag == "data") {
            PlistValue v;
            v.kind = PlistValue::Kind::String;
            v.text = mText;
            attach(std::move(v));
        } else if ((tag == "dict" || tag == "array") && mStack.size() > 1) {
            // Taken off both stacks before attaching, because attach writes to whatever container
            // and key are on top, which must now be the parent's.
            PlistValue done = std::move(mStack.back());
            mStack.pop_back();
            mKeys.pop_back();
            attach(std::move(done));
        }
        mText.clear();
    }

    // Replaces instead of appending, which relies on the parser delivering each run of text whole.
    void text(const char* text, size_t length) override { mText.assign(text, length); }

private:
    void attach(PlistValue v) {
        PlistValue& top = mStack.back();
        if (top.kind == PlistValue::Kind::Dict) {
            top.entries.emplace_back(std::move(mKeys.back()), std::move(v));
            // A key serves one value. The move leaves the string in an unspecified state, hence
            // the explicit clear; a value without a key of its own is filed under "".
            mKeys.back().clear();
        } else {
            top.items.push_back(std::move(v));
        }
    }

    // The bottom entry is a pseudo-array that receives the document's root value.
    std::vector<PlistValue> mStack{PlistValue{PlistValue::Kind::Array, {}, {}, {}}};
    std::vector<std::string> mKeys{std::string()};
    std::string mText;
    bool mOk = true;
};

// The numbers of "{{x,y},{w,h}}", "{x,y}" and the like, in order; false unless exactly
// `count` numbers are there.
bool readNumbers(const std::string& text, float* out, int count) {
    // "{{2,4},{30,20}}" with a count of 4 gives 2, 4, 30, 20. Only the characters and the number
    // count are checked, not the balance of the braces. On failure `out` may already be partly
    // written, so callers must not use it then.
    int n = 0;
    const char* p = text.c_str();
    while (*p) {
        const char c = *p;
        if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') {
            char* end = nullptr;
            const double v = std::strtod(p, &end);
            // A lone sign or dot makes strtod consume nothing, which would otherwise loop here for
            // ever; a number too large for a double comes back infinite.
            if (end == p || !std::isfinite(v)) return false;
            if (n == count) return false;
            out[n++] = static_cast<float>(v);
            p = end;
            continue;
        }
        if (c != '{' && c != '}' && c != ',' && c != ' ' && c != '\t') return false;
        ++p;
    }
    return n == count;
}

// Keeps the trailing slash so that a file name can be appended directly: "ui/menu.plist" gives
// "ui/", and a bare name gives "".
std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool parseSheet(const std::string& text, PlistValue& root) {
    PlistReader reader;
    SaxParser parser(reader);
    // A document that breaks off midway has already delivered events, so the tree is taken only
    // when parser and reader both find it complete.
    if (!parser.parse(text.data(), text.size()) || !reader.ok()) return false;
    root = reader.take();
    return root.kind == PlistValue::Kind::Dict;
}

// One entry of "frames"; nullptr (logged) when it does not describe a picture inside
// the texture.
Ref<SheetFrame> readFrame(const std::string& name, const PlistValue& entry,
                          const Ref<Texture>& texture) {
    float r[4], o[2] = {0, 0}, s[2];
    if (entry.kind != PlistValue::Kind::Dict || !readNumbers(entry.string("frame"), r, 4)) {
        log("Sprite frame \"%s\" has no readable \"frame\"", name.c_str());
        return nullptr;
    }
    const bool rotated = entry.flag("rotated");
    // An unreadable offset is reset in full, since readNumbers may have stored its first number
    // before failing.
    if (entry.get("offset") && !readNumbers(entry.string("offset"), o, 2)) o[0] = o[1] = 0;
    // Without a readable "sourceSize" the picture counts as untrimmed.
    Size source{r[2], r[3]};
    if (readNumbers(entry.string("sourceSize"), s, 2)) source = {s[0], s[1]};
    // What the frame covers in the texture: a rotated picture lies on its side.
    const float w = rotated ? r[3] : r[2], h = rotated ? r[2] : r[3];
    // A rotated frame listed as 60 by 40 covers 40 by 60 pixels, so at the origin it fits a
    // texture 40 wide and 64 tall.
    if (r[0] < 0 || r[1] < 0 || w < 0 || h < 0 || r[0] + w > texture->width() ||
        r[1] + h > texture->height() || source.width < 0 || source.height < 0) {
        log("Sprite frame \"%s\" lies outside its %d x %d texture", name.c_str(), texture->width(),
            texture->height());
        return nullptr;
    }
    // The rectangle keeps the upright width and height even when rotated; Sprite::quad swaps them
    // when it samples.
    return SheetFrame::create(texture, Rect(r[0], r[1], r[2], r[3]), rotated, {o[0], o[1]}, source);
}

}  // namespace

// ---- frames ----

Ref<SheetFrame> SheetFrame::create(const Ref<Texture>& texture, Rect rect, bool rotated,
                                   Vec2 offset, Size sourceSize) {
    Ref<SheetFrame> f = make<SheetFrame>();
    f->mTexture = texture;
    // A texture that lives in an atlas is drawn from the atlas, so the rectangle moves by the
    // texture's place there: with the texture at (256, 0), an origin of (10, 20) becomes (266,
    // 20). The texture asked for is kept in mSource.
    if (texture && texture->atlas()) {
        f->mSource = texture;
        f->mTexture = texture->atlasRef();
        rect.origin = rect.origin + texture->atlasRect().origin;
    }
    f->mRect = rect;
    f->mRotated = rotated;
    f->mOffset = offset;
    // One positive side is enough for the given size to be used; otherwise the frame is its own
    // untrimmed size.
    f->mSourceSize = sourceSize.width > 0 || sourceSize.height > 0 ? sourceSize : rect.size;
    return f;
}

Ref<SheetFrame> SheetFrame::create(const Ref<Texture>& texture) {
    const float w = texture ? static_cast<float>(texture->width()) : 0;
    const float h = texture ? static_cast<float>(texture->height()) : 0;
    return create(texture, Rect(0, 0, w, h));
}

// ---- the store ----

SpriteFrames& SpriteFrames::get() {
    static SpriteFrames store;
    return store;
}

std::string SpriteFrames::sheetKey(const std::string& plistName) const {
    // Exact keys come first, because addSheetText may file a sheet under any key. Other names are
    // resolved to the full path under which addSheet files them; one that cannot be resolved comes
    // back unchanged and matches no sheet.
    if (mSheets.count(plistName)) return plistName;
    const std::string path = Files::get().fullPath(plistName);
    return path.empty() ? plistName : path;
}

namespace {

// The text of a sheet and its texture, loaded through the texture store; false (logged)
// when either cannot be read.
bool loadSheetFile(const std::string& plistName, bool inBackground, std::string& path,
                   std::string& text, Ref<Texture>& texture) {
    path = Files::get().fullPath(plistName);
    if (path.empty()) {
        log("Missing sprite sheet \"%s\"", plistName.c_str());
        return false;
    }
    if (!Files::get().readText(path, text)) return false;
    // Parsed here only to find the texture's name; callers parse the text again for the frames.
    PlistValue root;
    if (!parseSheet(text, root)) {
        log("Sprite sheet \"%s\" is not a property list of frames", path.c_str());
        return false;
    }
    std::string image;
    if (const PlistValue* meta = root.get("metadata")) image = meta->string("textureFileName");
    if (image.empty()) {
        // A sheet without metadata goes with the picture of the same name.
        const std::string file = path.substr(directoryOf(path).size());
        // "ui/menu.plist" leads to "menu.png", and the directory is put back below. A name without
        // a dot just gains the extension.
        image = file.substr(0, file.rfind('.')) + ".png";
    }
    if (!Files::isPlainRelative(image)) {
        log("Sprite sheet \"%s\" names an unusable texture \"%s\"", path.c_str(), image.c_str());
        return false;
    }
    const std::string file = directoryOf(path) + image;
    texture =
        inBackground ? TextureStore::get().loadInBackground(file) : TextureStore::get().load(file);
    if (!texture) {
        log("Sprite sheet \"%s\": texture \"%s\" could not be loaded", path.c_str(), image.c_str());
        return false;
    }
    return true;
}

}  // namespace

// Succeeds even when each entry was refused, since only a negative count means failure.
bool SpriteFrames::addSheet(const std::string& plistName) {
    std::string path, text;
    Ref<Texture> texture;
    return loadSheetFile(plistName, false, path, text, texture) &&
           addSheetText(path, text, texture) >= 0;
}

bool SpriteFrames::addSheetInBackground(const std::string& plistName) {
    std::string path, text;
    Ref<Texture> texture;
    if (!loadSheetFile(plistName, true, path, text, texture) ||
        addSheetText(path, text, texture) < 0) {
        return false;
    }
    // A sheet is loaded for the screen being built: its upload starts now, with what the
    // frames of that build leave over, rather than at its first draw.
    renderer().prepare(*texture);
    return true;
}

bool SpriteFrames::readSheet(const std::string& plistName,
                             std::vector<std::pair<std::string, Ref<SheetFrame>>>& frames,
                             std::string* pathOut) {
    std::string path, text;
    Ref<Texture> texture;
    if (!loadSheetFile(plistName, true, path, text, texture)) return false;
    PlistValue root;
    // The result needs no check, as loadSheetFile has already parsed this same text successfully.
    parseSheet(text, root);
    const PlistValue* entries = root.get("frames");
    if (!entries || entries->kind != PlistValue::Kind::Dict) {
        log("Sprite sheet \"%s\" has no frames", path.c_str());
        return false;
    }
    // Frames are appended to the caller's list and the store is left alone. A name listed twice
    // appears twice here, unlike in addSheetText.
    for (const auto& [name, entry] : entries->entries) {
        if (Ref<SheetFrame> frame = readFrame(name, entry, texture))
            frames.emplace_back(name, frame);
    }
    if (pathOut) *pathOut = path;
    return true;
}

// Uses the caller's texture and ignores the one named in the sheet's metadata. A null texture
// fails in addSheetText.
bool SpriteFrames::addSheet(const std::string& plistName, const Ref<Texture>& texture) {
    std::string text;
    const std::string path = Files::get().fullPath(plistName);
    if (path.empty()) {
        log("Missing sprite sheet \"%s\"", plistName.c_str());
        return false;
    }
    if (!Files::get().readText(path, text)) return false;
    return addSheetText(path, text, texture) >= 0;
}

int SpriteFrames::addSheetText(const std::string& key, const std::string& plistText,
                               const Ref<Texture>& texture) {
    PlistValue root;
    if (!texture || !parseSheet(plistText, root)) {
        log("Sprite sheet \"%s\" is not a property list of frames", key.c_str());
        return -1;
    }
    const PlistValue* frames = root.get("frames");
    if (!frames || frames->kind != PlistValue::Kind::Dict) {
        log("Sprite sheet \"%s\" has no frames", key.c_str());
        return -1;
    }
    // The old sheet goes only after the new text has proved usable, so a failed reload leaves the
    // store as it was. Removing it first also drops names the new text no longer lists.
    removeSheet(key);
    std::vector<std::string>& names = mSheets[key];
    for (const auto& [name, entry] : frames->entries) {
        Ref<SheetFrame> frame = readFrame(name, entry, texture);
        if (!frame) continue;
        // Replaces a frame of the same name from another sheet, which goes on listing that name.
        mFrames[name] = frame;
        // A name the sheet lists twice is one frame, the later one: counting it twice
        // would claim more frames than the store holds.
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return static_cast<int>(names.size());
}

void SpriteFrames::removeSheet(const std::string& plistName) {
    auto sheet = mSheets.find(sheetKey(plistName));
    if (sheet == mSheets.end()) return;
    // A name is only this sheet's if no later sheet re-added it.
    for (const auto& name : sheet->second) {
        bool takenOver = false;
        // Any other sheet that lists the name keeps its frame in the store, whichever of them was
        // loaded first.
        for (const auto& [key, names] : mSheets) {
            if (key == sheet->first) continue;
            for (const auto& n : names) takenOver = takenOver || n == name;
        }
        if (!takenOver) mFrames.erase(name);
    }
    // Erased last, because the loop above reads the names out of this entry.
    mSheets.erase(sheet);
}

bool SpriteFrames::hasSheet(const std::string& plistName) const {
    return mSheets.count(sheetKey(plistName)) != 0;
}

// The name joins no sheet's list, so removing a sheet leaves it alone unless that sheet lists the
// same name.
void SpriteFrames::add(const std::string& name, const Ref<SheetFrame>& frame) {
    if (frame) mFrames[name] = frame;
}

void SpriteFrames::remove(const std::string& name) {
    mFrames.erase(name);
}

Ref<SheetFrame> SpriteFrames::find(const std::string& name) const {
    auto it = mFrames.find(name);
    return it == mFrames.end() ? nullptr : it->second;
}

// The name is tried as a stored frame first and then as an image file. A frame made from a file is
// not stored, so each such call makes a new one.
Ref<SheetFrame> SpriteFrames::frameOrFile(const std::string& name) const {
    if (Ref<SheetFrame> f = find(name)) return f;
    Ref<Texture> texture = TextureStore::get().load(name);
    if (!texture) return nullptr;
    return SheetFrame::create(texture);
}

void SpriteFrames::clear() {
    mFrames.clear();
    mSheets.clear();
}

// ---- animations ----

Ref<Animation> Animation::create(std::vector<Ref<SheetFrame>> frames, float delay, int loops) {
    Ref<Animation> a = make<Animation>();
    // Null frames are dropped, so the rest of the code can dereference each entry; a list without
    // any is moved over whole.
    if (std::none_of(frames.begin(), frames.end(), [](const Ref<SheetFrame>& f) { return !f; })) {
        a->mFrames = std::move(frames);
    } else {
        a->mFrames.reserve(frames.size());
        for (auto& f : frames) {
            if (f) a->mFrames.push_back(std::move(f));
        }
    }
    // Negative delays become zero, which showAt handles apart so as not to divide by it.
    a->mDelay = delay > 0 ? delay : 0;
    a->mLoops = loops;
    // canFollowTime relies on this flag: frames of one size can be swapped while the sprite is
    // being read without changing its content size.
    for (const auto& f : a->mFrames) {
        if (f->sourceSize().width != a->mFrames.front()->sourceSize().width ||
            f->sourceSize().height != a->mFrames.front()->sourceSize().height) {
            a->mSameSize = false;
            break;
        }
    }
    return a;
}

Ref<Animation> Animation::fromNames(const std::vector<std::string>& names, float delay, int loops) {
    std::vector<Ref<SheetFrame>> frames;
    for (const auto& name : names) {
        if (Ref<SheetFrame> f = SpriteFrames::get().frameOrFile(name)) {
            frames.push_back(std::move(f));
        } else {
            log("Animation frame \"%s\" not found", name.c_str());
        }
    }
    return create(std::move(frames), delay, loops);
}

// -1 stands for endless. Four frames at 0.1 s played twice last 0.8 s.
float Animation::duration() const {
    if (forever()) return -1;
    return static_cast<float>(mFrames.size()) * mDelay * static_cast<float>(mLoops);
}

Ref<PlayAnimation> PlayAnimation::create(const Ref<Animation>& animation, bool restoreOriginal) {
    Ref<PlayAnimation> a = make<PlayAnimation>();
    // A null animation becomes an empty one, so mAnimation can be used without a check; an empty
    // one shows nothing.
    a->mAnimation = animation ? animation : Animation::create({}, 0);
    a->mRestore = restoreOriginal;
    return a;
}

void PlayAnimation::start(Node* target) {
    // A restart while following must first let go of the old sprite, which would otherwise keep
    // calling this loop.
    if (mFollowing && mSprite) mSprite->mTimeLoop = nullptr;
    mFollowing = false;
    mCountedFrame = 0;
    Action::start(target);
    mElapsed = 0;
    mShown = -1;
    // The target stays the same until the action stops: looked up once, not per frame.
    mSprite = dynamic_cast<Sprite*>(target);
    // Remembered before show(0) replaces it. mShown was set to -1 so that show does not take frame
    // 0 for already shown.
    mOriginal = mSprite ? mSprite->frameRef() : nullptr;
    show(0);
}

void PlayAnimation::step(float dt) {
    // When followTime ends inside a frame, it has already counted the time up to that frame's
    // ticker time, so a step in the same frame must not add dt again. A first step in a later
    // frame counts normally. The mark is used up either way; 0 means none.
    if (mCountedFrame != 0) {
        const bool counted = ticker().inFrame() && ticker().frameNumber() == mCountedFrame;
        mCountedFrame = 0;
        if (counted) return;
    }
    mElapsed += dt;
    showAt(mElapsed);
}

void PlayAnimation::showAt(double elapsed) {
    const auto count = static_cast<int>(mAnimation->frames().size());
    // Also keeps the modulo below from dividing by zero.
    if (count == 0) return;
    // isDone looks at mElapsed and not at the argument. That agrees in step, which passes
    // mElapsed, and in an endless loop, which is never done. With no delay an endless loop rests
    // on its first frame and a finite one on its last.
    if (isDone() || mAnimation->delay() <= 0) {
        show(mAnimation->delay() <= 0 && mAnimation->forever() ? 0 : count - 1);
        return;
    }
    const auto tick =
        static_cast<long long>(std::floor(elapsed / mAnimation->delay() + kActionTimeSlack));
    // With a delay of 0.1 and four frames, 0.95 s is tick 9, and 9 % 4 shows frame 1.
    show(static_cast<int>(tick % count));
}

// Only endless loops qualify: mElapsed stands still while following, so isDone could not notice
// the end of a finite one.
bool PlayAnimation::canFollowTime() const {
    return mSprite && mAnimation->forever() && mAnimation->delay() > 0 &&
           mAnimation->sameSizeFrames();
}

double PlayAnimation::followedElapsed() const {
    return mElapsed + (mLive ? ticker().time() - mBase : 0.0);
}

void PlayAnimation::followTime(bool follow, bool live) {
    if (follow == mFollowing || !mSprite) return;
    if (follow) {
        mFollowing = true;
        mLive = live;
        mBase = ticker().time();
        mSprite->mTimeLoop = this;
        return;
    }
    // Banked while mLive and mBase still describe the followed span; from here on step adds to it.
    mElapsed = followedElapsed();
    mFollowing = false;
    mSprite->mTimeLoop = nullptr;
    showAt(mElapsed);
    if (ticker().inFrame()) mCountedFrame = ticker().frameNumber();
}

void PlayAnimation::setTimeLive(bool live) {
    if (!mFollowing || live == mLive) return;
    // Pausing banks the time run so far, and resuming moves mBase to now so that the pause is not
    // counted: live from 10 to 12, paused until 15, the loop has run 3 seconds at 16.
    if (mLive) {
        mElapsed += ticker().time() - mBase;
    } else {
        mBase = ticker().time();
    }
    mLive = live;
}

// Reached from Sprite::syncFrame and ends in Sprite::setFrame, so setFrame must not call
// syncFrame: mShown is updated only after it returns, and the two would recurse.
void PlayAnimation::catchUp() {
    if (mFollowing) showAt(followedElapsed());
}

int PlayAnimation::currentIndex() const {
    if (mFollowing) const_cast<PlayAnimation*>(this)->catchUp();
    return mShown;
}

bool PlayAnimation::isDone() const {
    if (mAnimation->forever()) return false;
    // An empty animation lasts 0 seconds and is done at once.
    return mElapsed + kActionTimeSlack >= mAnimation->duration();
}

void PlayAnimation::stop() {
    // The sprite lets go of the loop before the original frame is restored, so a later read cannot
    // put an animation frame back.
    if (mFollowing && mSprite) mSprite->mTimeLoop = nullptr;
    mFollowing = false;
    if (mRestore && mOriginal && mSprite) mSprite->setFrame(mOriginal);
    mOriginal.reset();
    mSprite = nullptr;
    Action::stop();
}

float PlayAnimation::duration() const {
    return mAnimation->duration();
}

void PlayAnimation::show(int index) {
    const auto& frames = mAnimation->frames();
    // An unchanged index leaves the sprite alone, which spares a setFrame on each step; a frame
    // set on the sprite by other code therefore stays until the index changes.
    if (index == mShown || index < 0 || index >= static_cast<int>(frames.size())) return;
    if (!mSprite) return;
    mSprite->setFrame(frames[static_cast<size_t>(index)]);
    mShown = index;
}

}  // namespace eng
