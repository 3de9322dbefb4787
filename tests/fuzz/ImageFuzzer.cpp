// Any bytes as a PNG or JPEG picture: no crash, no hang, no picture larger than the
// decoder allows, and a decoded picture holds exactly its width × height pixels.
#include <cstdlib>

#include "FuzzSupport.h"
#include "engine/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    int width = 0, height = 0;
    (void)eng::readImageSize(data, size, width, height);
    eng::Image image;
    std::string error;
    if (!eng::decodeImage(data, size, image, &error)) {
        if (!image.rgba.empty()) std::abort();  // a failure leaves the picture empty
        return 0;
    }
    if (image.width <= 0 || image.height <= 0 || image.width > eng::kImageMaxSide ||
        image.height > eng::kImageMaxSide ||
        image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
        std::abort();
    }
    return 0;
}
