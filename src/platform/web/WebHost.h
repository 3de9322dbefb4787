#pragma once
// The host calls the page answers, registered under the game's host class so the bridge
// code finds them as it would on a phone:
//   "getLanguageJNI" "()Ljava/lang/String;"  the browser's language, two lower-case letters
//   "isConnected"    "()Z"                   the browser believes it is online
//   "openUrlJNI"     "(Ljava/lang/String;)V" an http or https address (isWebAddress)
//                                            opened in a new tab
//   "trackJNI"       "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"
//                                            the analytics event, written to the console
// Every other host method stays missing and the bridge falls back to its defaults.
// Main thread only.
#include <string>

namespace eng::web {

inline constexpr const char* kHostClass = "com/tandorix/morselmaw/morselmaw";

// `language`, when set, is answered in place of the browser's.
void registerHostMethods(const std::string& language = "");

// The two-letter code at the start of a language tag ("fr-CA" -> "fr"); "en" for a tag
// that does not start with two letters.
std::string languageFromTag(const std::string& tag);

}  // namespace eng::web
