/*
 * Saves pictures, raw bytes and text under the sink's folder and lists what was saved. A writer
 * adds its record only after the write succeeds; a failure clears mOk, which no writer sets back
 * to true, so one failed file marks the whole job.
 */
#include "Output.h"

#include "Encode.h"

namespace assetgen {

bool ZuSink::writePng(const std::string& file, const ZuImage& image, const std::string& kind,
                      const std::string& use) {
    if (!ZuWritePng(path(file), image, mCompact)) {
        mOk = false;
        return false;
    }
    record(file, kind, use);
    return true;
}

bool ZuSink::writeJpeg(const std::string& file, const ZuImage& image, const std::string& kind,
                       const std::string& use) {
    std::vector<uint8_t> bytes;
    if (!ZuEncodeJpeg(image, bytes)) {
        mOk = false;
        return false;
    }
    // writeBytes clears the flag or adds the record, so calling record() here too would list the
    // JPEG twice.
    return writeBytes(file, bytes, kind, use);
}

bool ZuSink::writeBytes(const std::string& file, const std::vector<uint8_t>& bytes,
                        const std::string& kind, const std::string& use) {
    if (!ZuWriteFile(path(file), bytes.data(), bytes.size())) {
        mOk = false;
        return false;
    }
    record(file, kind, use);
    return true;
}

bool ZuSink::writeText(const std::string& file, const std::string& text, const std::string& kind,
                       const std::string& use) {
    if (!ZuWriteFile(path(file), text)) {
        mOk = false;
        return false;
    }
    record(file, kind, use);
    return true;
}

}  // namespace assetgen
