#pragma once
// Records the game server's answers fill in; the friends, messages and level dialogs show
// them. Held by value in the application's lists.
#include <string>

#include "engine/Node.h"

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
    // The texts shown: the text id localised, the server's words when we do not know it.
    std::string titleKey, title, descriptionKey, description;
    // The player ticked it in the messages dialog: accepting sends its id.
    bool selected = false;
    std::string pictureFile;           // the picture's local file name
    eng::Ref<eng::Node> pictureNode;   // the placeholder while the picture downloads
    eng::Ref<eng::Node> checkNode;     // the row's check mark, shown while selected
};

// A friend offered in the send-lives and ask-lives dialogs.
struct ZuFriend {
    std::string name, id;
    std::string img;  // picture address
    long selected = 0;  // pre-selected by the server
    std::string pictureFile;
    eng::Ref<eng::Node> pictureNode;
    eng::Ref<eng::Node> checkNode;  // its visibility is the row's selection
};

// One row of a level's friends' ranking.
struct ZuAppRankingItem {
    long score = 0;
    std::string name, img, id;
    long addLife = 0;
    long isPlayer = 0;
    std::string pictureFile;
    eng::Ref<eng::Node> pictureNode;  // the placeholder while the picture downloads
};
