#pragma once
// The facts about the player the crash report carries besides the trace.
#include <string>

// The player's own display name, as last received in a friends' ranking ("" until then).
void ZuCrashSetPlayerName(const std::string& name);
std::string ZuCrashGetPlayerName();
// Levels started during this run.
void ZuCrashCountLevelPlayed();
long ZuCrashGetLevelsPlayed();
