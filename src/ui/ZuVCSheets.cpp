// Sprite sheets numbered from 0 and frame animations named "<name>_<index>.png", taken
// from the loaded sheets when they hold them, else from loose files. A missing sheet or
// frame simply ends its list.
#include <string>
#include <vector>

#include "engine/Files.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrames.h"
#include "ui/ZuVC.h"
#include "utils/ZuFile.h"

namespace {

// Frame 0 alone decides whether a whole animation uses this prefix.
constexpr const char* kSheetPrefix = "ss_";
constexpr const char* kEmptyCell = "cell_empty.png";

std::string frameName(const std::string& prefix, const std::string& name, int index) {
    return prefix + name + "_" + std::to_string(index) + ".png";
}

// Seconds per frame: with a rate of 15, speed 2 gives 1 / (2 * 15), about 0.033. The global rate
// is read at each call, so a change to it affects animations made afterwards.
float frameDelay(float speed) {
    // A stopped or backwards speed would make frames last for ever; it plays at speed 1.
    const double s = speed > 0 ? speed : 1;
    return static_cast<float>(1.0 / (s * gZuAnimationFPS));
}

}  // namespace

// Builds names from the number and the asset suffix: "ui" with "-hd" gives ui0-hd.plist, then
// ui1-hd.plist. The numbering must have no gap, since the first absent file stops the search.
std::vector<std::string> ZuVC::getSpriteSheetFiles(const std::string& name) {
    const eng::Files& files = eng::Files::get();
    auto candidate = [&](int i) {
        return name + std::to_string(i) + gZuAssetFileSuffix + ".plist";
    };
    // Sheet 0 decides for the whole set whether the writable directory goes in front; when the
    // bundle has it, bare names are used throughout.
    const std::string first = candidate(0);
    // Sheets that came with a downloaded package live in the writable directory only.
    const bool writable = !files.existsInBundle(first) && files.existsInWritableDir(first);
    std::vector<std::string> out;
    for (int i = 0;; ++i) {
        const std::string file = writable ? ZuFileGetWritable(candidate(i)) : candidate(i);
        if (!ZuFileExists(file)) break;
        out.push_back(file);
    }
    return out;
}

void ZuVC::loadSpriteSheet(const std::string& name) {
    loadSpriteSheet(getSpriteSheetFiles(name));
}

void ZuVC::loadSpriteSheet(const std::vector<std::string>& files) {
    // Their pixels are decoded on worker threads while the game goes on; the first frame
    // that draws a sheet waits for what is not done yet.
    for (const auto& file : files) eng::SpriteFrames::get().addSheetInBackground(file);
}

// The list is built again from the files present now, so it matches what was loaded only while the
// suffix and the files stay the same.
void ZuVC::unloadSpriteSheet(const std::string& name) {
    unloadSpriteSheet(getSpriteSheetFiles(name));
}

void ZuVC::unloadSpriteSheet(const std::vector<std::string>& files) {
    for (const auto& file : files) eng::SpriteFrames::get().removeSheet(file);
}

std::vector<std::string> ZuVC::getAnimationFiles(const std::string& name) {
    const eng::SpriteFrames& frames = eng::SpriteFrames::get();
    std::string prefix = frames.contains(frameName(kSheetPrefix, name, 0)) ? kSheetPrefix : "";
    std::vector<std::string> out;
    // Sheets win as soon as they hold frame 0, so one animation never mixes sheet frames with
    // loose files.
    if (frames.contains(frameName(prefix, name, 0))) {
        for (int i = 0; frames.contains(frameName(prefix, name, i)); ++i) {
            out.push_back(frameName(prefix, name, i));
        }
        return out;
    }
    prefix = ZuFileExists(frameName(kSheetPrefix, name, 0)) ? kSheetPrefix : "";
    for (int i = 0; ZuFileExists(frameName(prefix, name, i)); ++i) {
        out.push_back(frameName(prefix, name, i));
    }
    return out;
}

eng::Ref<eng::Action> ZuVC::createActionFromFiles(const std::vector<std::string>& files,
                                                  float speed) {
    return eng::PlayAnimation::create(eng::Animation::fromNames(files, frameDelay(speed)));
}

eng::Ref<eng::Sprite> ZuVC::createAnimationFromFiles(const std::vector<std::string>& files,
                                                     eng::Vec2 size, bool loop,
                                                     bool keepLastFrame) {
    eng::Ref<eng::Sprite> sprite = createSprite(files.empty() ? "" : files.front(), size);
    std::vector<std::string> shown = files;
    // The extra cell ends each pass on the empty image and takes a frame's time: three files at a
    // rate of 15 run for 4 / 15, about 0.27 seconds.
    if (!keepLastFrame) shown.push_back(kEmptyCell);
    // Zero loops is for ever.
    const int loops = loop ? 0 : 1;
    sprite->runAction(
        eng::PlayAnimation::create(eng::Animation::fromNames(shown, frameDelay(1), loops)));
    return sprite;
}
