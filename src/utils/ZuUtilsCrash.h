#pragma once
// The crash report: on a fatal signal the game sends its trace stack and history, the
// services it last started and a few facts about the player to the game server, waits at
// most three seconds for the request to go out, and ends.
//
// Signal safety: the handler allocates nothing, takes no lock and uses no stdio. Every
// text it sends is copied into fixed buffers beforehand, on the main thread, whenever it
// changes (ZuCrashPrepare, the setters below, the trace's own copies); the request itself
// goes out from a thread started before any crash (eng::CrashSender).
#include <cstddef>
#include <string>

// What the report says about the game, refreshed by the application as it runs.
struct ZuCrashFacts {
    std::string url;      // server address + "/m/errorlog.php?" + the standard parameters
    std::string caFile;   // authorities for an https address, "" for the system's
    long width = 0, height = 0;  // the application layer
    long currentLevel = 0, currentMap = 0;
    std::string installationId, deviceId;
    std::string serviceHistory;  // "kind<br>_kind<br>..." oldest first
};
void ZuCrashPrepare(const ZuCrashFacts& facts);
// Counts the calls of ZuCrashPrepare, so one who prepared the facts can tell whether
// someone else has prepared others since.
long ZuCrashPreparedGeneration();
// Replaces only the services of the facts prepared last.
void ZuCrashSetServiceHistory(const std::string& history);

// The player's own display name, as last received in a friends' ranking ("" until then).
void ZuCrashSetPlayerName(const std::string& name);
std::string ZuCrashGetPlayerName();
// Levels started during this run.
void ZuCrashCountLevelPlayed();
long ZuCrashGetLevelsPlayed();

// Installs abortHandler for SIGABRT, SIGSEGV, SIGILL and SIGFPE (on a stack of its own, so
// a stack overflow is reported too) and starts the sending thread. Idempotent.
void ZuCrashInstallHandler();
// SIGABRT ends the process at once. Any other signal: the first entry sends the report,
// logs "App is Dying", and ends the process with the signal's number as exit status once
// the request is over or three seconds have passed.
void abortHandler(int signal);
// Builds the report for `signalName` and hands it to the sending thread; with
// `waitForIt` the crash state remembers it, so the handler waits for it. Signal-safe.
void ZuSendState(const char* signalName, bool waitForIt);
// The report's body as ZuSendState would send it now (tests).
std::string ZuCrashReportBody(const char* signalName);
