/*
 * Caches textures by the full path of their image file or by a caller's key, and gets their pixels
 * at once, on a worker thread, or when an upload asks. Loading resolves a name and gives the
 * cached texture, one pointing into a registered atlas, or a new one made from the file. Running
 * decodings are futures under the texture's key until loadPixels or pixelsWithoutWaiting moves the
 * result into the texture. An atlas has to be registered before its pictures load, since the cache
 * is searched first. Eviction compares reference counts with the references the store itself
 * holds.
 */
#include "engine/TextureStore.h"

#include <chrono>
#include <system_error>
#include <utility>

#include "engine/Files.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/SpriteFrames.h"
#include "engine/Stage.h"

namespace eng {
namespace {

class ManagedTexture final : public Texture {
public:
    ManagedTexture(int width, int height, std::vector<uint8_t> rgba)
        : Texture(width, height, std::move(rgba)) {}
    // A texture never uploaded has nothing on the backend side; skipping the call also
    // keeps textures that outlive the backend (released at exit) from reaching it.
    ~ManagedTexture() override {
        if (handle != 0) renderer().forgetTexture(*this);
    }
};

// A browser build without threads has no worker to decode on.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kWorkerThreads = false;
#else
// When false, decodeLater returns at once and leaves no entry, so the pixels are decoded on the
// calling thread when they are asked for.
constexpr bool kWorkerThreads = true;
#endif

bool sizeIsSane(int width, int height) {
    return width > 0 && height > 0 && width <= kImageMaxSide && height <= kImageMaxSide;
}

}  // namespace

// Without `rgba` the texture has a size but no pixels; empty pixels are what makes loadPixels and
// pixelsWithoutWaiting fetch them.
Ref<Texture> makeTexture(int width, int height, std::vector<uint8_t> rgba) {
    return Ref<Texture>(new ManagedTexture(width, height, std::move(rgba)));
}

float artPixelsPerPoint() {
    const float scale = Stage::get().contentScale();
    // A scale of zero or less counts as 1, so callers can divide by the result.
    return scale > 0 ? scale : 1.0f;
}

TextureStore& TextureStore::get() {
    static TextureStore store;
    return store;
}

// A string that is already a cache key wins over path lookup, so keys given to fromPixels, which
// need not be files, can be removed too.
std::string TextureStore::keyFor(const std::string& nameOrKey) const {
    if (mTextures.count(nameOrKey)) return nameOrKey;
    return Files::get().fullPath(nameOrKey);
}

Ref<Texture> TextureStore::load(const std::string& name) {
    return loadFile(name, mDecodeInBackground);
}

Ref<Texture> TextureStore::loadInBackground(const std::string& name) {
    return loadFile(name, true);
}

Ref<Texture> TextureStore::loadFile(const std::string& name, bool inBackground) {
    if (name.empty()) return nullptr;
    if (auto it = mTextures.find(name); it != mTextures.end()) return it->second;
    // A name already resolved is not looked up on disk again while the search path stays.
    if (mNamesGeneration != Files::get().generation()) {
        // A changed search path may lead the same name to another file, so the remembered names
        // go; the textures stay, being stored by full path.
        mNames.clear();
        mNamesGeneration = Files::get().generation();
    }
    // The remembered key may belong to a texture removed since; then the name is resolved and
    // loaded afresh below.
    if (auto named = mNames.find(name); named != mNames.end()) {
        if (auto it = mTextures.find(named->second); it != mTextures.end()) return it->second;
    }
    const std::string path = Files::get().fullPath(name);
    if (path.empty()) {
        log("Missing texture file \"%s\"", name.c_str());
        return nullptr;
    }
    // Two names can resolve to one file; the second is remembered here and shares the first one's
    // texture.
    if (auto it = mTextures.find(path); it != mTextures.end()) {
        mNames[name] = path;
        return it->second;
    }

    Ref<Texture> texture;
    // A packed picture gets its size from its rectangle in the atlas, and its own file is not
    // opened.
    if (auto packed = mAtlasFrames.find(path); packed != mAtlasFrames.end()) {
        const Rect r = packed->second.rect;
        texture = makeTexture(static_cast<int>(r.size.width), static_cast<int>(r.size.height));
        texture->setAtlas(packed->second.atlas, r);
    } else {
        std::vector<uint8_t> bytes;
        if (!Files::get().readAll(path, bytes)) return nullptr;
        // Decoding at once finds a broken file here and gives nullptr. Otherwise the header alone
        // is checked, and broken pixels show up when the decoding is collected. Without kept
        // pixels both ways of loading stop at the header.
        if (mKeepPixels && !inBackground) {
            Image image;
            std::string error;
            if (!decodeImage(bytes.data(), bytes.size(), image, &error)) {
                log("Unable to decode image \"%s\": %s", path.c_str(), error.c_str());
                return nullptr;
            }
            texture = makeTexture(image.width, image.height, std::move(image.rgba));
        } else {
            int width = 0, height = 0;
            if (!readImageSize(bytes.data(), bytes.size(), width, height) ||
                !sizeIsSane(width, height)) {
                log("Unable to read the size of image \"%s\"", path.c_str());
                return nullptr;
            }
            texture = makeTexture(width, height);
            // Where no worker thread can start, the first upload decodes from the file.
            if (mKeepPixels) decodeLater(path, std::move(bytes));
        }
    }
    // The key doubles as the path from which the pixels can be read again later. Failed loads
    // return before this point, so they are not cached and the next call tries again.
    texture->setKey(path);
    texture->fromFile = true;
    mTextures[path] = texture;
    mNames[name] = path;
    return texture;
}

bool TextureStore::addAtlas(const std::string& plistName) {
    std::vector<std::pair<std::string, Ref<SheetFrame>>> frames;
    std::string path;
    if (!SpriteFrames::readSheet(plistName, frames, &path)) return false;
    // Keeps the slash: a sheet at "art/ui.plist" gives "art/", so its frame "x-hd.png" stands for
    // "art/x-hd.png". A path with no slash gives an empty folder, since npos + 1 is 0.
    const std::string dir = path.substr(0, path.rfind('/') + 1);
    for (const auto& [name, frame] : frames) {
        // Only whole, upright pictures can stand for a file.
        if (frame->rotated() || !(frame->rect().size == frame->sourceSize())) continue;
        // A picture registered before moves to the newer sheet. The old atlas's count drops before
        // its reference is replaced, so mAtlasUses stays equal to the references mAtlasFrames
        // holds; removeIdle relies on that. Registering the same atlas again leaves its count
        // unchanged.
        auto& entry = mAtlasFrames[dir + name];
        if (entry.atlas) --mAtlasUses[entry.atlas.get()];
        entry = {frame->textureRef(), frame->rect()};
        ++mAtlasUses[entry.atlas.get()];
    }
    return true;
}

Ref<Texture> TextureStore::find(const std::string& nameOrKey) const {
    if (auto it = mTextures.find(nameOrKey); it != mTextures.end()) return it->second;
    const std::string path = Files::get().fullPath(nameOrKey);
    if (auto it = mTextures.find(path); it != mTextures.end()) return it->second;
    return nullptr;
}

Ref<Texture> TextureStore::fromPixels(int width, int height, std::vector<uint8_t> rgba,
                                      const std::string& key) {
    // The sides are checked first, so no negative number reaches the size_t product. A 2 x 3
    // picture needs exactly 24 bytes.
    if (!sizeIsSane(width, height) ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        log("Texture pixels do not match the size %d x %d (%zu bytes)", width, height, rgba.size());
        return nullptr;
    }
    Ref<Texture> texture = makeTexture(width, height, std::move(rgba));
    if (!key.empty()) {
        texture->setKey(key);
        mTextures[key] = texture;
    }
    return texture;
}

void TextureStore::decodeLater(const std::string& key, std::vector<uint8_t> bytes) {
    if (!kWorkerThreads) return;
    try {
        // The worker owns the file's bytes and returns its result through the future, so it shares
        // nothing with the store. A failed decoding comes back as an Image with empty `rgba`,
        // which the collecting methods test for.
        mDecoding[key] = std::async(std::launch::async, [bytes = std::move(bytes)] {
            Image image;
            if (!decodeImage(bytes.data(), bytes.size(), image)) image = Image{};
            return image;
        });
    } catch (const std::system_error&) {
        // With no entry under the key, the collecting methods see that nothing is being decoded
        // and use the file instead.
        mDecoding.erase(key);
    }
}

// Moves a finished decoding's pixels into the texture; false when they do not fit it
// (the file may have been replaced by a download since its size was read).
bool TextureStore::takeDecoded(Texture& texture, Image& image) const {
    if (image.width != texture.width() || image.height != texture.height()) {
        log("Image \"%s\" changed size from %d x %d to %d x %d", texture.key().c_str(),
            texture.width(), texture.height(), image.width, image.height);
        return false;
    }
    texture.mutablePixels() = std::move(image.rgba);
    texture.dirty = true;
    return true;
}

TextureStore::Pixels TextureStore::pixelsWithoutWaiting(Texture& texture) {
    if (!texture.pixels().empty()) return Pixels::Ready;
    // A texture without a key has no file to read, and a render target's content does not come
    // from one.
    if (texture.key().empty() || texture.isTarget) return Pixels::Unavailable;
    auto decoding = mDecoding.find(texture.key());
    // Reading the file still happens on the calling thread; just the decoding moves to a worker.
    if (decoding == mDecoding.end()) {
        std::vector<uint8_t> bytes;
        if (!Files::get().readAll(texture.key(), bytes)) {
            log("Unable to read image \"%s\"", texture.key().c_str());
            return Pixels::Unavailable;
        }
        decodeLater(texture.key(), std::move(bytes));
        decoding = mDecoding.find(texture.key());
        // No worker thread: decoded here, as loadPixels would.
        if (decoding == mDecoding.end()) {
            return loadPixels(texture) ? Pixels::Ready : Pixels::Unavailable;
        }
    }
    // A zero timeout asks for the state without blocking.
    if (decoding->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        return Pixels::Decoding;
    }
    // A future gives its result once, so its entry goes right away. If the pixels turn out
    // unusable, a later call starts again from the file.
    Image image = decoding->second.get();
    mDecoding.erase(decoding);
    if (image.rgba.empty()) {
        log("Unable to decode image \"%s\"", texture.key().c_str());
        return Pixels::Unavailable;
    }
    return takeDecoded(texture, image) ? Pixels::Ready : Pixels::Unavailable;
}

Ref<Texture> TextureStore::prefetch(const std::string& name) {
    Ref<Texture> texture = loadInBackground(name);
    // A packed picture has no pixels of its own to upload; what its sprites draw is the atlas.
    if (texture) renderer().prepare(texture->atlas() ? *texture->atlas() : *texture);
    return texture;
}

bool TextureStore::loadPixels(Texture& texture) const {
    if (!texture.pixels().empty()) return true;
    if (texture.key().empty() || texture.isTarget) return false;
    Image image;
    if (auto decoding = mDecoding.find(texture.key()); decoding != mDecoding.end()) {
        // Blocks until the worker is done, unlike pixelsWithoutWaiting.
        image = decoding->second.get();
        mDecoding.erase(decoding);
    }
    // Not decoded in the background (or that failed): from the file, as after a lost
    // drawing context.
    if (image.rgba.empty()) {
        std::vector<uint8_t> bytes;
        if (!Files::get().readAll(texture.key(), bytes)) return false;
        std::string error;
        if (!decodeImage(bytes.data(), bytes.size(), image, &error)) {
            log("Unable to decode image \"%s\": %s", texture.key().c_str(), error.c_str());
            return false;
        }
    }
    return takeDecoded(texture, image);
}

void TextureStore::remove(const std::string& nameOrKey) {
    const std::string key = keyFor(nameOrKey);
    // Erasing a future made by std::async waits for its task, so this can block while the picture
    // is still decoding. The entry in mNames may stay, because loadFile checks that the key is
    // still cached.
    mDecoding.erase(key);
    mTextures.erase(key);
}

void TextureStore::remove(const Texture* texture) {
    for (auto it = mTextures.begin(); it != mTextures.end(); ++it) {
        if (it->second.get() == texture) {
            mDecoding.erase(it->first);
            mTextures.erase(it);
            return;
        }
    }
}

void TextureStore::removeUnused() {
    for (auto it = mTextures.begin(); it != mTextures.end();) {
        // One reference is the store's own. An atlas with registered pictures has more, held by
        // mAtlasFrames, and so stays.
        if (it->second->refCount() == 1) {
            mDecoding.erase(it->first);
            it = mTextures.erase(it);
        } else {
            ++it;
        }
    }
}

size_t TextureStore::removeIdle(double now, double idleSeconds) {
    size_t removed = 0;
    for (auto it = mTextures.begin(); it != mTextures.end();) {
        const auto uses = mAtlasUses.find(it->second.get());
        const size_t atlasUses = uses == mAtlasUses.end() ? 0 : uses->second;
        // The store holds a texture once in the cache and once per registered atlas picture: an
        // atlas with 12 pictures is idle at a count of 13. Any other count means it is in use, and
        // its idle time is forgotten.
        if (it->second->refCount() != 1 + static_cast<int>(atlasUses)) {
            mIdleSince.erase(it->first);
            ++it;
            continue;
        }
        // emplace keeps an earlier start time. With `idleSeconds` 30, a texture first found idle
        // at 100 stays at 120 and goes at 130.
        const auto since = mIdleSince.emplace(it->first, now).first;
        if (now - since->second < idleSeconds) {
            ++it;
            continue;
        }
        // The registered pictures still need the atlas object, so it stays cached and gives up
        // just its backend copy. A zero handle means there is none, and nothing is counted.
        if (atlasUses > 0) {
            if (it->second->handle != 0) {
                renderer().forgetTexture(*it->second);
                ++removed;
            }
            ++it;
            continue;
        }
        mIdleSince.erase(since);
        // Both erasures by key come before the texture's own, which destroys the string
        // `it->first` refers to.
        mDecoding.erase(it->first);
        it = mTextures.erase(it);
        ++removed;
    }
    return removed;
}

void TextureStore::clear() {
    mTextures.clear();
    mNames.clear();
    mAtlasFrames.clear();
    mAtlasUses.clear();
    mIdleSince.clear();
    mDecoding.clear();  // waits for decoding still running
}

}  // namespace eng
