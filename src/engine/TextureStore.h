#pragma once
// The texture cache. Image files are loaded once, by the full path `Files` resolves
// them to, and shared by every sprite, sheet and font that names them; the store keeps
// one reference, the drawables keep theirs. A name asked for again is not looked up on
// disk again until `Files` says its search path or files changed.
//
// Pixels: the desktop backend must upload pixels, so it turns `setKeepPixels(true)` on
// before anything loads. Without it (the headless backend, the simulator) a file is only
// read far enough to learn its size, which is all layout and draw lists need; such a
// texture's pixels can still be decoded later with `loadPixels`.
//
// Main thread only (background decoding runs on threads of its own and touches nothing
// else); one store for the process (TextureStore::get()).
#include <cstdint>
#include <future>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Render.h"

namespace eng {

class TextureStore {
public:
    static TextureStore& get();

    void setKeepPixels(bool keep) { mKeepPixels = keep; }
    bool keepPixels() const { return mKeepPixels; }
    // Every load() then works as loadInBackground(): the window decodes its pictures on
    // worker threads while a screen is built, and each frame uploads what it draws. A
    // file whose header reads but whose pixels do not decode then gives a texture that
    // draws empty (logged at its upload) rather than nullptr.
    void setDecodeInBackground(bool background) { mDecodeInBackground = background; }

    // The cached texture of a file, loading it on first use. A missing, unreadable or
    // undecodable file is logged and gives nullptr (and is tried again next time).
    Ref<Texture> load(const std::string& name);
    // The same, but when pixels are kept they are decoded on a worker thread: the texture
    // has its size at once and gets its pixels from loadPixels, which waits for the
    // decoding if it is not done (the renderer calls it at the first upload, or
    // pixelsWithoutWaiting when its frames keep to an upload budget). Sheets
    // loaded at start and with a level take their decoding off the frames this way.
    Ref<Texture> loadInBackground(const std::string& name);

    // Registers the pictures of an atlas sheet written by the asset generator, whose
    // frames are named after the image files they stand for ("x-hd.png"). From then on,
    // loading such a file (one beside the sheet, not a downloaded replacement elsewhere)
    // reads nothing: it gives a texture of the file's size that points into the atlas
    // (Texture::atlas), so sprites of those pictures batch. The atlas texture is decoded
    // in the background. False (logged) when the sheet cannot be read.
    bool addAtlas(const std::string& plistName);
    size_t atlasPictures() const { return mAtlasFrames.size(); }
    // The cached texture of a file or key, without loading.
    Ref<Texture> find(const std::string& nameOrKey) const;
    // A texture made from straight-alpha RGBA pixels (top row first, width × height × 4
    // bytes); nullptr and a log line when the sizes disagree. With a non-empty key it is
    // cached under that key, replacing whatever was there.
    Ref<Texture> fromPixels(int width, int height, std::vector<uint8_t> rgba,
                            const std::string& key = "");
    // Decodes the pixels of a texture that was loaded size-only (or takes them from its
    // background decoding). True when the texture now holds pixels (it may have had them
    // already).
    bool loadPixels(Texture& texture) const;
    // The same without waiting, for a frame that must not stall: Ready when the texture
    // holds pixels now (taken from a finished background decoding), Decoding while a
    // worker still decodes them (one is started when none runs, e.g. for pixels dropped
    // after an upload), Unavailable when they cannot be had (logged; drawn empty).
    enum class Pixels { Ready, Decoding, Unavailable };
    Pixels pixelsWithoutWaiting(Texture& texture);
    // Asks for a picture a screen is about to show: it is loaded (decoded in the
    // background) and handed to the renderer to upload over the next frames, so its
    // first draw finds it on the GPU. A picture packed in an atlas prepares the atlas.
    // The caller keeps the texture for as long as it wants it cached; nullptr as load().
    Ref<Texture> prefetch(const std::string& name);

    // Drops the store's reference; sprites that still show the texture keep it alive.
    void remove(const std::string& nameOrKey);
    void remove(const Texture* texture);
    // Drops every texture nobody else holds.
    void removeUnused();
    // Drops the textures nobody else has held for `idleSeconds` or more (by the clock
    // `now` gives, seconds), so the pictures of a screen that went away leave the GPU
    // (and, under a software GL, the process) while the ones a screen shows stay cached.
    // Call it now and then; a texture held again in between starts its count afresh.
    // An atlas stays registered: when no picture of it has been shown for that long, only
    // its copy on the GPU goes, to be decoded again from its file when a picture of it
    // shows. Returns how many textures it dropped or took off the GPU.
    size_t removeIdle(double now, double idleSeconds);
    void clear();
    size_t size() const { return mTextures.size(); }

private:
    TextureStore() = default;
    std::string keyFor(const std::string& nameOrKey) const;
    Ref<Texture> loadFile(const std::string& name, bool inBackground);
    void decodeLater(const std::string& key, std::vector<uint8_t> bytes);
    bool takeDecoded(Texture& texture, Image& image) const;

    struct AtlasPicture {
        Ref<Texture> atlas;
        Rect rect;
    };
    // Full path of a picture's own file -> where it lies in its atlas.
    std::unordered_map<std::string, AtlasPicture> mAtlasFrames;
    // Atlas texture -> how many of its pictures are registered (each holds it once).
    std::unordered_map<const Texture*, size_t> mAtlasUses;
    // Texture key -> its pixels being decoded on a worker thread.
    mutable std::unordered_map<std::string, std::future<Image>> mDecoding;
    // Texture key -> since when only the store holds it.
    std::unordered_map<std::string, double> mIdleSince;

    std::map<std::string, Ref<Texture>> mTextures;
    // The names asked for, to the keys they resolved to under the search path of
    // `mNamesGeneration`.
    std::unordered_map<std::string, std::string> mNames;
    uint64_t mNamesGeneration = 0;
    bool mKeepPixels = false;
    bool mDecodeInBackground = false;
};

// Pixels of art per point. Positions and sizes are points; pictures are pixels. A frame
// or glyph of w pixels is w ÷ this many points wide, so "-hd" art (twice the pixels)
// shows at the same point size once the stage's content scale is 2. It is the stage's
// content scale, read when a drawable takes its picture (a sprite its frame, a label its
// text), not at every draw.
float artPixelsPerPoint();

// A texture that tells the renderer when it goes, so backend objects never outlive it.
// Every texture the drawables make (files, pixels, canvases) is one of these.
Ref<Texture> makeTexture(int width, int height, std::vector<uint8_t> rgba = {});

}  // namespace eng
