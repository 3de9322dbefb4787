#pragma once
// Records the game server's answers fill in; the friends, messages and level dialogs show
// them. Held by value in the application's lists.
#include <string>

// An in-app message from the server: texts already localised, the icon's address and,
// once downloaded, its local file.
struct ZuInnerBox {
    std::string title, subtitle, description;
    std::string button;  // text id of the first button
    std::string icon;    // local file of the downloaded icon, "" until then
    std::string image;   // the icon's address
};

// A social request waiting in the messages dialog.
struct ZuRequest {
    static constexpr long kTypeLifeSent = 2;
    static constexpr long kTypeMessage = 3;
    long type = 0;
    std::string id;
    std::string senderId;
    std::string photo;  // picture address
    std::string title, description;
    // The player ticked it in the messages dialog: accepting sends its id.
    bool selected = false;
};

struct ZuFriend {
    std::string name, id;
    std::string img;  // picture address
    long selected = 0;
};

// One row of a level's friends' ranking.
struct ZuAppRankingItem {
    long score = 0;
    std::string name, img, id;
    long addLife = 0;
    long isPlayer = 0;
};
