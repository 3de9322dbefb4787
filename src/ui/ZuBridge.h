#pragma once
// The host application's answers and actions the online part of the game needs, through
// the engine's host-call facility. A host without the method gives the default (an empty
// text, false) or does nothing, so the game runs the same without a host. Main thread.
#include <string>

// The push notification token, "" when none.
std::string ZuGetPushToken();
// The query text the application was opened with ("a=1&b=2&"), "" when none.
std::string ZuGetUrlSchemeParams();
// Whether the application with that package name is installed.
bool ZuAppIsInstalled(const std::string& id, const std::string& packageName);
// Starts the host's social login; its outcome comes back as a status report.
void ZuFbConnect();
// Hands a mandatory update to the host with the given message; false when the host has no
// way to (the caller tells the player itself).
bool ZuForceUpdate(const std::string& message);
