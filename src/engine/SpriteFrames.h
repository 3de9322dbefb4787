#pragma once
// Sprite frames (named pictures inside a texture), the store of every frame the loaded
// sheets hold, and frame animations.
//
// Sheets are XML property lists written by the asset generator: a "frames" dictionary
// of name -> {"frame" "{{x,y},{w,h}}", "offset" "{x,y}", "rotated", "sourceSize" "{w,h}",
// "sourceColorRect"} and "metadata" with "textureFileName" (a PNG next to the sheet).
// All frame geometry is in pixels of the texture; see artPixelsPerPoint() for points.
//
// Main thread only; one store for the process (SpriteFrames::get()).
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/Action.h"
#include "engine/Geometry.h"
#include "engine/Object.h"
#include "engine/Render.h"

namespace eng {

class Sprite;

class SheetFrame : public Counted {
public:
    // `rect`: where the picture is in the texture, pixels, y down from the top; its size
    // is the upright (unrotated) trimmed size, so a rotated frame occupies rect.height ×
    // rect.width pixels of the texture (stored turned 90° clockwise).
    // `offset`: centre of the trimmed picture minus centre of the untrimmed one, pixels,
    // y up. `sourceSize`: the untrimmed size; empty means the picture is not trimmed.
    static Ref<SheetFrame> create(const Ref<Texture>& texture, Rect rect, bool rotated = false,
                                  Vec2 offset = {}, Size sourceSize = {});
    // The whole texture, upright and untrimmed.
    static Ref<SheetFrame> create(const Ref<Texture>& texture);

    // The texture drawn: for a picture packed into an atlas, the atlas (and `rect` lies
    // in it); `source` is then the texture the frame was made from, which rectangles
    // asked for later are relative to.
    Texture* texture() const { return mTexture.get(); }
    const Ref<Texture>& textureRef() const { return mTexture; }
    const Ref<Texture>& sourceRef() const { return mSource ? mSource : mTexture; }
    Rect rect() const { return mRect; }
    bool rotated() const { return mRotated; }
    Vec2 offset() const { return mOffset; }
    Size sourceSize() const { return mSourceSize; }

private:
    Ref<Texture> mTexture;
    Ref<Texture> mSource;
    Rect mRect;
    bool mRotated = false;
    Vec2 mOffset;
    Size mSourceSize;
};

class SpriteFrames {
public:
    static SpriteFrames& get();

    // Adds every frame of a sheet, its texture loaded from the file the sheet names
    // (next to the sheet). Re-adding a sheet replaces its frames; a frame name that
    // another sheet already holds is taken over. False, with a log line, when the sheet
    // or its texture cannot be read; nothing is added then.
    bool addSheet(const std::string& plistName);
    // The same, its texture's pixels decoded on a worker thread while the game goes on
    // (TextureStore::loadInBackground) and handed to the renderer to upload ahead
    // (Renderer::prepare).
    bool addSheetInBackground(const std::string& plistName);
    // The same with a texture given by the caller (generated or already loaded).
    bool addSheet(const std::string& plistName, const Ref<Texture>& texture);
    // Reads a sheet and loads its texture (decoded in the background) without adding its
    // frames: the texture store's atlases. `path` receives the sheet's full path. False,
    // with a log line, when the sheet or its texture cannot be read.
    static bool readSheet(const std::string& plistName,
                          std::vector<std::pair<std::string, Ref<SheetFrame>>>& frames,
                          std::string* path = nullptr);
    // Adds the frames of sheet text already read; no file is opened. `sheetKey` names the
    // sheet for removeSheet. Returns the number of frames added, -1 (logged) when the
    // text is not a sheet.
    int addSheetText(const std::string& sheetKey, const std::string& plistText,
                     const Ref<Texture>& texture);
    // Removes the frames a sheet added, except names a later sheet has taken over.
    void removeSheet(const std::string& plistName);
    bool hasSheet(const std::string& plistName) const;

    void add(const std::string& name, const Ref<SheetFrame>& frame);
    void remove(const std::string& name);
    // nullptr when unknown.
    Ref<SheetFrame> find(const std::string& name) const;
    bool contains(const std::string& name) const { return mFrames.count(name) != 0; }
    // The named frame, else the whole texture of the image file of that name, else
    // nullptr (logged): animations and sprites may name loose files or sheet frames.
    Ref<SheetFrame> frameOrFile(const std::string& name) const;
    size_t size() const { return mFrames.size(); }
    void clear();

private:
    SpriteFrames() = default;
    std::string sheetKey(const std::string& plistName) const;

    std::map<std::string, Ref<SheetFrame>> mFrames;
    // Sheet key -> names of the frames it added.
    std::map<std::string, std::vector<std::string>> mSheets;
};

// Frames shown one after another, `delay` seconds each, `loops` times (0 or less: for
// ever). Shared, never changed by playing it.
class Animation : public Counted {
public:
    static Ref<Animation> create(std::vector<Ref<SheetFrame>> frames, float delay, int loops = 1);
    // Frames by name (sheet frames, else image files); names that resolve to nothing are
    // logged and left out.
    static Ref<Animation> fromNames(const std::vector<std::string>& names, float delay,
                                    int loops = 1);

    const std::vector<Ref<SheetFrame>>& frames() const { return mFrames; }
    float delay() const { return mDelay; }
    int loops() const { return mLoops; }
    bool forever() const { return mLoops <= 0; }
    // Whether every frame has the same untrimmed size, so showing one or another never
    // changes the size of the sprite that shows it.
    bool sameSizeFrames() const { return mSameSize; }
    // frames × delay × loops; negative when it loops for ever.
    float duration() const;

private:
    std::vector<Ref<SheetFrame>> mFrames;
    float mDelay = 0;
    int mLoops = 1;
    bool mSameSize = true;
};

// Plays an animation on the sprite it runs on (other nodes are left alone). Frame i of a
// pass shows from i × delay to (i + 1) × delay; when done the last frame stays, unless
// `restoreOriginal` puts back the frame the sprite had at start, which happens when the
// action leaves its node (done, stopped or cleaned up).
//
// A loop for ever of frames of one size, alone on its sprite, follows time (see Action):
// it is not stepped, and the sprite asks it for the frame of the moment whenever its frame
// is read or drawn, so a board of idle pieces costs nothing per frame until it is shown.
class PlayAnimation : public Action {
public:
    static Ref<PlayAnimation> create(const Ref<Animation>& animation, bool restoreOriginal = false);

    void start(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    void stop() override;
    float duration() const override;
    bool canFollowTime() const override;
    void followTime(bool follow, bool live) override;
    void setTimeLive(bool live) override;

    const Ref<Animation>& animation() const { return mAnimation; }
    // The frame index shown now, -1 before the first step.
    int currentIndex() const;

private:
    friend class Sprite;
    void show(int index);
    // The frame for `elapsed` seconds of play.
    void showAt(double elapsed);
    // While following time: the frame of this moment (its sprite is read or drawn).
    void catchUp();
    double followedElapsed() const;

    Ref<Animation> mAnimation;
    bool mRestore = false;
    Ref<SheetFrame> mOriginal;
    Sprite* mSprite = nullptr;  // the target, while running
    double mElapsed = 0;
    int mShown = -1;
    // Following time: mElapsed is the time played up to mBase (the ticker's time), and
    // while live the ticker's time since then counts too.
    bool mFollowing = false;
    bool mLive = false;
    double mBase = 0;
    // Stepped again by its node in the frame in which it stopped following: that frame's
    // time is already counted, once.
    uint64_t mCountedFrame = 0;
};

}  // namespace eng
