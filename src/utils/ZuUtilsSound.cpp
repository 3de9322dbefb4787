#include "utils/ZuUtilsSound.h"

#include "engine/Audio.h"

namespace {
// On until the configuration says otherwise: its default is "1", and a program that never
// reads one (the simulator) still hears its effects.
bool gSoundsActive = true;
}  // namespace

void ZuUtilsActivateSounds() {
    gSoundsActive = true;
}

void ZuUtilsDeactivateSounds() {
    gSoundsActive = false;
}

bool ZuUtilsSoundsActive() {
    return gSoundsActive;
}

void ZuUtilsPlaySound(const std::string& file) {
    if (!gSoundsActive) return;
    eng::Audio::get().playEffect(file);
}
