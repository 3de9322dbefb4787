#pragma once
// Analytics events, handed to the host application's "trackJNI" static method through the
// engine's host-call facility. Without that method (desktop, headless) nothing is sent.
// Main thread only.
#include <string>

// The host class every static method of the bridge belongs to, made from the
// application's name.
std::string ZuGetJNIBaseUrl();

// An empty `value2` becomes "1" for a player linked to the social network ("isVirtualUser"
// 0) and "0" otherwise.
void ZuTrack(const std::string& event, const std::string& value1, const std::string& value2);
