#pragma once
// The host application's answers and actions, through the engine's host-call facility
// (static methods of the host class ZuGetJNIBaseUrl(), looked up by name and signature at
// every call), and the host's reports coming back. A host without a method gives the
// default (an empty text, false; reachability true) or does nothing, so the game runs the
// same without a host. Main thread.
#include <string>

// ---- game to host ----

// The push notification token, "" when none.
std::string ZuGetPushToken();
// The query text the application was opened with ("a=1&b=2&"), "" when none.
std::string ZuGetUrlSchemeParams();
// Whether the network is reachable (true when the host cannot tell). When `showError` and
// it is not, the player is told with the "key_error" / "fbe:deviceerror" message.
bool ZuIsConnected(bool showError);
// Whether the host holds a social login.
bool ZuFbIsConnected();
// Starts the host's social login; its outcome comes back as the "fbConnectStatusCallback"
// report. Rendering stops until then: the host covers the game with its own screens.
void ZuFbConnect();
// Logs out of the social network (rendering stops until the host reports the new login
// state), then, host or not, records that no token is held.
void ZuFbDisconnect();
// Opens the network's invitation dialog with the share message, the share title and the
// recipients' ids joined by ","; the outcome comes back as "fbShareSuccess" or
// "fbShareCancel". Rendering stops until then.
void ZuFbShare(const std::string& first, const std::string& second, const std::string& recipients);
// May the game publish for the player (granted when the host cannot say).
bool ZuFbShareRequestPublishPermission();
// Publishes that the player plays level `level`.
void ZuFbShareLevelPlay(long level);
// Whether the application with that package name is installed.
bool ZuAppIsInstalled(const std::string& id, const std::string& packageName);
// A mandatory update ("update_mandatory" set): handed to the host with the localised
// "update_the_app" message, rendering stopped for good; a host that cannot take it gets
// the game's own message dialog instead. Nothing when no update is mandatory.
void ZuCheckForUpdates();
// The game's own dialog for a mandatory update: the message and an Ok button.
void ZuShowUpdateDialog(const std::string& message);

// ---- host to game ----

// What the host's reports do, delivered on the main thread by the frame loop whatever
// thread the host reported from:
//   "setDeviceOrientation" (text)  "portrait" or anything else for landscape
//   "fbConnectStatusCallback" (token, "" when logged out or failed)
//   "fbShareSuccess" ()  /  "fbShareCancel" ()
// The last three resume rendering first. Installed at launch; again after Host::reset().
void ZuBridgeListen();
// The login outcome: the token is synchronised with the game server.
void ZuFbConnectStatusCallback(const std::string& token);
