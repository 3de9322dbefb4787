#pragma once
// The format decoders behind decodeImage; internal to the engine's image code.
#include <string>

#include "engine/Image.h"

namespace eng::detail {

bool decodePng(const uint8_t* data, size_t size, Image& out, std::string& error);
bool decodeJpeg(const uint8_t* data, size_t size, Image& out, std::string& error);

}  // namespace eng::detail
