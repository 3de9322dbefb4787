#pragma once
// A tutorial tip of a level, read from the level file in file order. Plain value: copies
// own their texts.
#include <cstdint>
#include <string>

struct ZuJellyLevelTip {
    // Every tip waits this long before it shows, whatever the file says.
    static constexpr int32_t kDelayMilliseconds = 100;

    int32_t tipId = 0;  // where the tip points
    int32_t delay = kDelayMilliseconds;
    std::string target;    // read and kept
    std::string titleTid;  // text ids
    std::string descriptionTid;
    std::string triggerType;  // empty: armed
    int32_t triggerData = 0;
    bool shown = false;
};
