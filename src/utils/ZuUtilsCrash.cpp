#include "utils/ZuUtilsCrash.h"

#include <atomic>

namespace {

std::string gPlayerName;
std::atomic<long> gLevelsPlayed{0};

}  // namespace

void ZuCrashSetPlayerName(const std::string& name) {
    gPlayerName = name;
}

std::string ZuCrashGetPlayerName() {
    return gPlayerName;
}

void ZuCrashCountLevelPlayed() {
    gLevelsPlayed.fetch_add(1, std::memory_order_relaxed);
}

long ZuCrashGetLevelsPlayed() {
    return gLevelsPlayed.load(std::memory_order_relaxed);
}
