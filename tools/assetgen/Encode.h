#pragma once
// File encoders of the generator. Every setting that changes the bytes (compression
// level, filters, quality, chunk list) is fixed here, so the same picture always gives
// the same file: no time chunk, no text chunk, no gamma guess.
#include <cstdint>
#include <string>
#include <vector>

#include "Image.h"

namespace assetgen {

// `compact`: the slow, small setting (review pictures kept in the repository).
bool ZuEncodePng(const ZuImage& image, std::vector<uint8_t>& out, bool compact = false);
// Baseline JPEG of the opaque part (alpha is dropped), quality 90, 4:2:0.
bool ZuEncodeJpeg(const ZuImage& image, std::vector<uint8_t>& out);

// Writes the whole file, creating missing parent folders; false and a log line on failure.
bool ZuWriteFile(const std::string& path, const void* data, size_t size);
bool ZuWriteFile(const std::string& path, const std::string& text);
bool ZuWritePng(const std::string& path, const ZuImage& image, bool compact = false);
bool ZuMakeDirs(const std::string& dir);
// Reads a PNG written by the generator back (review pictures, tests).
bool ZuReadPng(const std::string& path, ZuImage& out);

}  // namespace assetgen
