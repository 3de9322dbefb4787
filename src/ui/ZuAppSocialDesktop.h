#pragma once
// The game's own login and invitation screens for a host that has none (the desktop
// program): ZuSocialDesktopInstall() makes them answer the social host methods. Main thread.
#include <string>
#include <vector>

// An account of the social network used on this computer: its name and the access token
// its last login gave, kept in the writable directory (readable by the user only).
struct ZuSocialAccount {
    std::string name, token;
};
// The newest first.
std::vector<ZuSocialAccount> ZuSocialAccountsRead();
// Keeps it first in the list (replacing an older one of the same name); false when the
// file cannot be written.
bool ZuSocialAccountsRemember(const ZuSocialAccount& account);

// Registers "fbConnectJNI", "fbShareJNI" and "fbDisconnectJNI" with the engine's host.
void ZuSocialDesktopInstall();
