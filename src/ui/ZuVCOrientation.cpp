// Device orientation as the host reports it, and the asset lookup that follows it.
#include "ui/ZuVC.h"
#include "utils/ZuFile.h"

namespace {

struct Orientation {
    bool isPortrait = true;
    bool needsInit = true;
};

Orientation gOrientation;

}  // namespace

double gZuAnimationFPS = 15;
double gLastPopupAnimation = 0;

void ZuUtilsSetDeviceOrientation(const std::string& text) {
    gOrientation.isPortrait = text == "portrait";
    gOrientation.needsInit = false;
}

bool ZuUtilsDeviceOrientationIsPortrait() {
    return gOrientation.isPortrait;
}

bool ZuUtilsDeviceOrientationNeedsInit() {
    return gOrientation.needsInit;
}

void ZuUtilsDeviceOrientationReset() {
    gOrientation = Orientation();
}

std::string ZuFileFindAsset(const std::string& name) {
    return ZuFileFindAsset(name, ZuUtilsDeviceOrientationIsPortrait());
}
