// Two players on one real server, each a headless game with its own saved game: they log
// in through the game's login, become friends by one typing the other's code, and then
// play together - a life sent and collected, a score seen in the other's ranking - while
// the server is restarted between the steps and while a collect is under way.
#include <functional>

#include "engine/Host.h"
#include "engine/Menu.h"
#include "online/OnlineTestSupport.h"
#include "ui/ZuBridge.h"
#include "ui/ZuAppSocialTestSupport.h"
#include "utils/ZuString.h"

namespace {

using socialtest::childNamed;

using online::OnlineTest;

void press(const std::string& name) {
    eng::MenuItem* item = ZuNodeAsMenuItem(ZuNodeGetByName(name));
    ASSERT_NE(item, nullptr) << name;
    item->activate();
}

class Friends : public OnlineTest {
protected:
    Friends() {
        socialtest::writeSocialPictures(bundle);
    }

    // The game of one player over its own folder, with the host's login and invitation
    // answered as a phone's network would: the login with this player's name.
    online::OnlineGame* play(const TempDir& folder, const std::string& name) {
        closeGame();
        eng::Files::get().setWritableDir(folder.path());
        eng::Host& host = eng::Host::get();
        host.reset();
        host.setLogMisses(false);
        ZuBridgeListen();
        host.registerMethod(ZuGetJNIBaseUrl(), "fbConnectJNI", "()V", [this, name](const eng::HostArgs&) {
            game->socialLogin(name, "password-of-" + name);
            return eng::HostValue{};
        });
        host.registerMethod(ZuGetJNIBaseUrl(), "fbShareJNI",
                            "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
                            [this](const eng::HostArgs& a) {
                                shared.push_back(eng::hostString(a.at(2)));
                                eng::Host::get().report("fbShareSuccess");
                                return eng::HostValue{};
                            });
        openGame();
        EXPECT_TRUE(syncUntilIdle()) << server.log();
        return game;
    }
    // Connect from the start screen's button, as the player does.
    void link() {
        ASSERT_NE(game->mFbConnectButton, nullptr);
        ZuNodeAsMenuItem(game->mFbConnectButton.get())->activate();
        ASSERT_TRUE(game->connectDialogWaiting);
        ASSERT_TRUE(runUntil([this] {
            return game->socialLinked() && !game->connectDialogWaiting && !webWorkLeft();
        })) << server.log();
        EXPECT_EQ(game->mFbConnectButton, nullptr);
        EXPECT_TRUE(game->mSendLivesButton->visible());
    }
    bool idle() {
        return runUntil([this] { return !webWorkLeft(); });
    }

    TempDir folderA, folderB;
    std::vector<std::string> shared;
};

TEST_F(Friends, TwoPlayersLinkBecomeFriendsSendALifeAndSeeEachOthersScores) {
    ASSERT_TRUE(server.start()) << server.log();

    // Ann links and reads her code in the friend dialog.
    play(folderA, "Ann");
    link();
    ZuNodeAsMenuItem(game->mSendLivesButton.get())->activate();
    ASSERT_TRUE(runUntil([this] { return ZuNodeGetByName("envoi_vies_invite_code") != nullptr; }));
    const std::string code = game->friendCode;
    ASSERT_FALSE(code.empty());
    EXPECT_EQ(game->getLabelText(ZuNodeGetByName("envoi_vies_invite_code")), code);
    EXPECT_TRUE(game->friends.empty());
    game->shareLivesActionQuit(nullptr);
    const std::string annToken = game->getServiceParam(ServiceParam::access_token);

    // Bob links, types Ann's code, and sees her among his friends.
    play(folderB, "Bob");
    link();
    game->sendLivesAction(nullptr);
    ASSERT_TRUE(runUntil([this] { return ZuNodeGetByName("envoi_vies_invite_add") != nullptr; }));
    press("envoi_vies_invite_add");
    ASSERT_NE(game->mFriendCodeField, nullptr);
    game->mFriendCodeField->setText(code);
    press("friend_code_add");
    ASSERT_TRUE(runUntil([this] { return game->friends.size() == 1; })) << server.log();
    EXPECT_EQ(game->friends[0].name, "Ann");
    game->dialogQuitAction(nullptr);  // "You are friends now!"
    game->shareLivesActionQuit(nullptr);

    // Bob wins level 1; the server keeps his score.
    playAndWinLevel1();
    const long bobScore = game->levelVC->score;
    ASSERT_GT(bobScore, 0);
    ASSERT_TRUE(idle()) << server.log();
    ASSERT_EQ(pendingRecords(), 0);

    server.stop();
    ASSERT_TRUE(server.start()) << server.log();

    // Ann, on her own saved game again, finds Bob's score in level 1's ranking and sends
    // him a life from her friend dialog.
    play(folderA, "Ann");
    EXPECT_TRUE(game->socialLinked());
    EXPECT_EQ(game->getServiceParam(ServiceParam::access_token), annToken);
    game->levelStart(1);
    ASSERT_TRUE(runUntil([] { return ZuNodeGetByName("mRankingScrollViewNode_01") != nullptr; }))
        << server.log();
    ASSERT_EQ(game->ranking.size(), 2u);
    EXPECT_EQ(game->ranking[0].name, "Bob");
    EXPECT_EQ(game->ranking[0].score, bobScore);
    EXPECT_EQ(game->ranking[1].isPlayer, 1);
    eng::Node* first = ZuNodeGetByName("mRankingScrollViewNode_00");
    EXPECT_EQ(game->getLabelText(childNamed(first, "mRankingNodeScore")),
              game->localizeText(ZuStringConvert(bobScore)));
    eng::Node* frame = childNamed(first, "mRankingNodeIconBorder");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(ZuNodeGetUserData(frame).imageName, "gamestart_cadre_joueur_best.png");
    game->levelViewStartDialogQuitAction(nullptr);
    ASSERT_TRUE(idle());

    game->sendLivesAction(nullptr);
    ASSERT_TRUE(runUntil([this] { return game->friends.size() == 1 && game->friends[0].checkNode; }));
    EXPECT_EQ(game->friends[0].name, "Bob");
    EXPECT_TRUE(game->friends[0].checkNode->visible());
    const std::string bobId = game->friends[0].id;
    press("envoi_vies_validate");
    EXPECT_EQ(shared, (std::vector<std::string>{bobId}));
    ASSERT_TRUE(runUntil([this] { return game->invitationUrl.empty() && !webWorkLeft(); }));

    server.stop();
    ASSERT_TRUE(server.start()) << server.log();

    // Bob's map counts one message; his messages dialog shows Ann's life; he collects it
    // while the server is down, and the life is his once, also after a restart.
    play(folderB, "Bob");
    ASSERT_EQ(game->requests.size(), 1u);
    EXPECT_TRUE(game->mMessagesButton->visible());
    EXPECT_EQ(game->getLabelText(game->mMessagesLabel.get()), "1");
    game->msgAction(nullptr);
    ASSERT_TRUE(runUntil([] { return ZuNodeGetByName("mRequestsScrollViewButton") != nullptr; }));
    ASSERT_EQ(game->requests.size(), 1u);
    EXPECT_EQ(game->requests[0].type, ZuRequest::kTypeLifeSent);
    EXPECT_EQ(game->requests[0].title, "Ann");
    EXPECT_TRUE(game->requests[0].checkNode->visible());
    EXPECT_TRUE(game->mRequestsAllCheck->visible());
    const long lives = game->playerGetNbLives();
    server.stop();
    press("envoi_vies_validate");
    ASSERT_TRUE(runUntil([this] { return !game->getParkedWebServices().empty(); }));
    EXPECT_EQ(game->playerGetNbLives(), lives + 1);
    EXPECT_EQ(game->mRequestsScrollView, nullptr);
    ASSERT_TRUE(server.start()) << server.log();
    ASSERT_TRUE(runUntil([this] { return !webWorkLeft(); }, 60)) << server.log();
    EXPECT_EQ(game->playerGetNbLives(), lives + 1);
    EXPECT_TRUE(game->requests.empty());
    EXPECT_FALSE(game->mMessagesButton->visible());

    play(folderB, "Bob");
    EXPECT_EQ(game->playerGetNbLives(), lives + 1);
    EXPECT_TRUE(game->requests.empty());
}

}  // namespace
