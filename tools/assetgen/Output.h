#pragma once
// Where a generation job puts its files, and the record of what it wrote. Every job owns
// one sink; the sinks are merged in job order afterwards, so the manifest does not depend
// on which thread finished first.
#include <string>
#include <vector>

#include "Image.h"

namespace assetgen {

struct ZuAssetRecord {
    std::string file;  // relative to the asset folder
    std::string kind;  // image, sheet, texture, font, font-page, sound, music, review
    std::string use;   // where the game asks for it
};

class ZuSink {
public:
    // `compact` trades time for smaller pictures (review pictures).
    explicit ZuSink(std::string dir, bool compact = false)
        : mDir(std::move(dir)), mCompact(compact) {}

    const std::string& dir() const { return mDir; }
    std::string path(const std::string& file) const { return mDir + "/" + file; }
    bool ok() const { return mOk; }
    void fail() { mOk = false; }
    const std::vector<ZuAssetRecord>& records() const { return mRecords; }

    void record(const std::string& file, const std::string& kind, const std::string& use) {
        mRecords.push_back({file, kind, use});
    }
    bool writePng(const std::string& file, const ZuImage& image, const std::string& kind,
                  const std::string& use);
    bool writeJpeg(const std::string& file, const ZuImage& image, const std::string& kind,
                   const std::string& use);
    bool writeBytes(const std::string& file, const std::vector<uint8_t>& bytes,
                    const std::string& kind, const std::string& use);
    bool writeText(const std::string& file, const std::string& text, const std::string& kind,
                   const std::string& use);

private:
    std::string mDir;
    std::vector<ZuAssetRecord> mRecords;
    bool mOk = true;
    bool mCompact = false;
};

}  // namespace assetgen
