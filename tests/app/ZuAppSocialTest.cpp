// The friends' screens of the game against a loopback server whose answers each test
// writes: the ranking rows, the friend grid and its check marks, invitations in batches,
// the messages dialog and collecting, and the connect flows' edges.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Host.h"
#include "engine/Menu.h"
#include "game/ZuJellyApp.h"
#include "support/LoopbackHttpServer.h"
#include "ui/ZuAppWorldTestSupport.h"
#include "ui/ZuBridge.h"
#include "ui/ZuAppSocialTestSupport.h"
#include "utils/ZuString.h"

namespace {

using socialtest::childNamed;

// A fragment without a root, so tests can place it inside an answer of their own. isVirtualUser 0
// stands for a linked player; the disconnecting test answers with 1 instead.
const char* const kLinkedPlayer =
    "<id_inscri>42</id_inscri><zu_key>k3y</zu_key><player id=\"7\" isVirtualUser=\"0\"/>";

// The game with its background music switched off, so that the tests run the screens without it.
class SocialGame : public ZuJellyApp {
public:
    void updateBgMusic(long) override {}
};

// Searches what lies below `node`, not `node` itself, and stops at the first match. A caller that
// also accepts the node's own picture has to test it separately.
bool holdsImage(eng::Node* node, const std::string& file) {
    for (const auto& c : node->children()) {
        if (ZuNodeGetUserData(c.get()).imageName == file || holdsImage(c.get(), file)) return true;
    }
    return false;
}

// Runs the whole game against a local server. The server's handler looks each request up in
// `answers` by path, so a test writes the answer first, then triggers the action, then calls
// settle() to let requests, answers and screens catch up. The map is used by both the tests and
// the handler, so both take `mutex`. Logins and shares meant for the host are only counted or
// recorded; a test plays the host's reply itself with Host::report.
class Social : public econtest::EconomyTest {
protected:
    Social() {
        package("world.xml");
        package("levels.xml");
        package("shop.xml");
        socialtest::writeSocialPictures(bundle);
        server.setHandler([this](const test::HttpExchange& r) {
            std::lock_guard<std::mutex> lock(mutex);
            const auto it = answers.find(r.path);
            // A path without an answer of its own gets an empty document, so requests a test does
            // not care about succeed as well.
            return it == answers.end() ? test::HttpReply::ok("<root/>") : it->second;
        });
        ZuBridgeListen();
        eng::Host::get().registerMethod(ZuGetJNIBaseUrl(), "fbConnectJNI", "()V",
                                        [this](const eng::HostArgs&) {
                                            ++logins;
                                            return eng::HostValue{};
                                        });
        eng::Host::get().registerMethod(
            ZuGetJNIBaseUrl(), "fbShareJNI",
            "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
            [this](const eng::HostArgs& a) {
                shares.push_back(eng::hostString(a.at(2)));
                return eng::HostValue{};
            });
    }
    ~Social() override {
        // The body runs before any member is destroyed, so HTTP is shut down while the server and
        // the answers it reads still exist.
        eng::Http::get().shutdown();
        eng::Stage::get().reset();
    }

    void answer(const std::string& path, const std::string& xml) {
        std::lock_guard<std::mutex> lock(mutex);
        answers[path] = test::HttpReply::ok(xml);
    }
    // Started and on stage; a linked player unless `linked` is false.
    void open(bool linked = true) {
        if (linked) {
            // In place before the game exists, so that its first request for the player already
            // finds the linked one.
            answer("/m/app_open.php", std::string("<root>") + kLinkedPlayer + "</root>");
        }
        auto made = eng::make<SocialGame>();
        made->setServerHost("127.0.0.1:" + std::to_string(server.port()));
        ASSERT_TRUE(made->init());
        eng::Stage::get().runScene(ZuApp::scene(made));
        game = made.get();
        // No login takes place here, so the token one would bring is set by hand.
        if (linked) game->setServiceParam(ServiceParam::access_token, "tok");
        settle();
        ASSERT_EQ(game->socialLinked(), linked);
    }
    // Frames and answers until nothing is left to send (virtual time moves on).
    void settle(int frames = 600) {
        // The limit stops a game that keeps finding work, without failing the test: the
        // expectations that follow show what is missing. The work is checked only after a frame,
        // so something queued just before the call gets its chance to start.
        for (int i = 0; i < frames; ++i) {
            headless.frame();
            deliverAnswers();
            if (!webWorkLeft()) break;
        }
        // Half a second more for what the last answers set off, and then one last delivery.
        // Requests started by that delivery are not waited for.
        headless.advance(0.5);
        deliverAnswers();
    }
    // Web work can be in three places: in the list of services, among the parked ones, or already
    // sent over HTTP. Other services in the list do not count, so they cannot keep settle() going
    // to its limit.
    bool webWorkLeft() const {
        for (const auto& s : game->getServiceList()) {
            if (game->isWebService(s)) return true;
        }
        return !game->getParkedWebServices().empty() || eng::Http::get().inFlight() > 0;
    }
    void press(const std::string& name) {
        eng::MenuItem* item = ZuNodeAsMenuItem(ZuNodeGetByName(name));
        ASSERT_NE(item, nullptr) << name;
        item->activate();
    }
    std::vector<test::HttpExchange> sentTo(const std::string& path) const {
        std::vector<test::HttpExchange> out;
        for (const auto& r : server.requests()) {
            if (r.path == path) out.push_back(r);
        }
        return out;
    }
    // Ids run from f0 to f(count - 1) and all rows share one `selected` flag, which lets a test
    // foresee the exact list of recipients.
    std::string friendsXml(int count, const std::string& selected) {
        std::string rows;
        for (int i = 0; i < count; ++i) {
            rows += "<friend id=\"f" + std::to_string(i) + "\" name=\"F" + std::to_string(i) +
                    "\" img=\"\" selected=\"" + selected + "\"/>";
        }
        return "<root><friends>" + rows + "</friends></root>";
    }

    std::mutex mutex;
    std::map<std::string, test::HttpReply> answers;
    // Declared after `mutex` and `answers` and so destroyed before them, as its handler uses both.
    test::LoopbackHttpServer server;
    SocialGame* game = nullptr;
    int logins = 0;
    std::vector<std::string> shares;
};

// One game goes through all cases: each writes a new answer and queues the ranking service again,
// so the rows of one case have to be replaced by those of the next.
TEST_F(Social, RankingRowsShowTheFriendsBestScoresWithTheLeadersFrame) {
    struct Case {
        const char* name;
        const char* rows;
        size_t shown;
        const char* firstFrame;
    };
    // A ranking of the player alone shows nothing. With 600 against 500 the first row gets the
    // frame of the best; with 500 each nobody leads, and both rows keep the ordinary frame.
    const Case cases[] = {
        {"the player alone", "<friend score=\"0\" name=\"Me\" img=\"\" id=\"\" isPlayer=\"1\"/>", 0,
         ""},
        {"a leader ahead",
         "<friend score=\"600\" name=\"Bo\" img=\"\" id=\"b\" addLife=\"1\"/>"
         "<friend score=\"500\" name=\"Me\" img=\"\" id=\"m\" isPlayer=\"1\" addLife=\"1\"/>",
         2, "gamestart_cadre_joueur_best.png"},
        {"equal scores",
         "<friend score=\"500\" name=\"Bo\" img=\"\" id=\"b\"/>"
         "<friend score=\"500\" name=\"Me\" img=\"\" id=\"m\" isPlayer=\"1\"/>",
         2, "gamestart_cadre_joueur.png"},
    };
    open();
    game->levelStart(1);
    headless.advance(1);
    ASSERT_NE(ZuNodeGetByName("mRankingScrollView"), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answer("/m/friends_top_ranking.php", std::string("<root><friends>") + c.rows +
                                                 "</friends></root>");
        game->queueService(ServiceWebRanking);
        settle();
        EXPECT_EQ(game->ranking.size(), c.shown);
        eng::Node* strip = ZuNodeAsScrollView(ZuNodeGetByName("mRankingScrollView"))->container();
        ASSERT_EQ(strip->children().size(), c.shown);
        if (c.shown == 0) continue;
        eng::Node* first = ZuNodeGetByName("mRankingScrollViewNode_00");
        eng::Node* second = ZuNodeGetByName("mRankingScrollViewNode_01");
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(ZuNodeGetUserData(childNamed(first, "mRankingNodeIconBorder")).imageName,
                  c.firstFrame);
        EXPECT_EQ(ZuNodeGetUserData(childNamed(second, "mRankingNodeIconBorder")).imageName,
                  "gamestart_cadre_joueur.png");
        // A life can be sent to a friend who may take one, never to oneself.
        EXPECT_EQ(childNamed(first, "mRankingNodeSendLives") != nullptr,
                  game->ranking[0].addLife != 0);
        // In the second case the player's own row carries addLife 1 and still gets no button.
        EXPECT_EQ(childNamed(second, "mRankingNodeSendLives"), nullptr);
        EXPECT_EQ(game->getLabelText(childNamed(second, "mRankingNodeName")), "Me");
    }
}

TEST_F(Social, ARankingPictureReplacesThePlaceholderWhenItArrives) {
    open();
    game->levelStart(1);
    headless.advance(1);
    uitest::writePng(bundle, "bo-source.png", 8, 8);
    std::string bytes;
    ASSERT_TRUE(eng::Files::get().readText(bundle.file("bo-source.png"), bytes));
    {
        std::lock_guard<std::mutex> lock(mutex);
        answers["/pic/bo.png"] = test::HttpReply::ok(bytes);
    }
    answer("/m/friends_top_ranking.php",
           "<root><friends><friend score=\"9\" name=\"Bo\" img=\"" + server.url("/pic/bo.png") +
               "\" id=\"b\"/><friend score=\"1\" name=\"Me\" img=\"\" id=\"m\" isPlayer=\"1\"/>"
               "</friends></root>");
    game->queueService(ServiceWebRanking);
    // The row shows the placeholder until the picture is stored.
    for (int i = 0; i < 100 && game->ranking.empty(); ++i) {
        headless.frame();
        deliverAnswers();
    }
    // settle() would have run on until the picture had arrived as well, so the loop above stops at
    // the first frame that has rows.
    ASSERT_EQ(game->ranking.size(), 2u);
    eng::Ref<eng::Node> placeholder = game->ranking[0].pictureNode;
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(ZuNodeGetUserData(placeholder.get()).imageName, "default_user.jpg");
    settle();
    EXPECT_EQ(game->ranking[0].pictureNode, nullptr);
    const std::string file = game->ranking[0].pictureFile;
    EXPECT_TRUE(eng::Files::get().existsInWritableDir(file));
    // The first row shows the picture: faded in over its placeholder, or as the icon itself
    // when the ranking came again after the picture was stored (which of the two happens
    // first follows the loopback server's timing, not the virtual clock).
    eng::Node* row = ZuNodeGetByName("mRankingScrollViewNode_00");
    ASSERT_NE(row, nullptr);
    eng::Node* icon = childNamed(row, "mRankingNodeIconBg");
    ASSERT_NE(icon, nullptr);
    // holdsImage() looks only below the icon, so the icon's own picture is compared first.
    EXPECT_TRUE(ZuNodeGetUserData(icon).imageName == file || holdsImage(icon, file))
        << ZuNodeGetUserData(icon).imageName;
}

TEST_F(Social, TheFriendGridGetsDenserOnlyPastFourScreensOfFriends) {
    struct Case {
        size_t friends;
        bool portrait;
        float columns, rows;
    };
    // Portrait starts at 3 columns by 4.3 rows, 12.9 friends to a screen and 51.6 on four: 13 fit,
    // while 60 need a fourth column. Rows grow in the same proportion, 4 * 4.3 / 3 = 5.73, which
    // keeps the shape of the cells. 500 friends would fill more than four screens even at 6 by
    // 8.6, yet the grid stays at six columns. Landscape starts at 4 by 2.6, 41.6 on four screens,
    // so 41 and 42 sit on either side of the limit.
    const Case cases[] = {
        {13, true, 3, 4.3f}, {60, true, 4, 4 * 4.3f / 3}, {500, true, 6, 8.6f},
        {41, false, 4, 2.6f}, {42, false, 5, 5 * 2.6f / 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.friends);
        const eng::Vec2 shape = ZuApp::friendGridShape(c.friends, c.portrait);
        EXPECT_FLOAT_EQ(shape.x, c.columns);
        EXPECT_NEAR(shape.y, c.rows, 1e-4);
    }
}

TEST_F(Social, TheSelectAllCheckFollowsTheRowsAndASendGoesOutInBatchesOf45) {
    open();
    // One friend more than a batch of 45 holds, all selected, so the send must leave exactly one
    // over.
    answer("/m/credits_share.php", friendsXml(46, "1"));
    game->sendLivesAction(nullptr);
    settle();
    ASSERT_EQ(game->friends.size(), 46u);
    eng::Node* all = ZuNodeGetByName("sendLivesDialogAllCheck");
    ASSERT_NE(all, nullptr);
    EXPECT_TRUE(all->visible());
    // Friend 3's row: the button holding its check mark.
    eng::MenuItem* row = ZuNodeAsMenuItem(game->friends[3].checkNode->parent()->parent());
    ASSERT_NE(row, nullptr);
    // The tag is the friend's index, which proves that the right row was reached through the
    // mark's parents.
    ASSERT_EQ(row->tag(), 3);
    row->activate();
    EXPECT_FALSE(game->friends[3].checkNode->visible());
    EXPECT_FALSE(all->visible());
    row->activate();
    EXPECT_TRUE(all->visible());

    press("envoi_vies_validate");
    ASSERT_EQ(shares.size(), 1u);
    const std::vector<std::string> first = ZuStringSplit(shares[0], ',');
    ASSERT_EQ(first.size(), 45u);
    EXPECT_EQ(first.front(), "f0");
    EXPECT_EQ(first.back(), "f44");
    // f45 is kept here until the host reports the outcome of the first batch.
    EXPECT_EQ(game->shareRecipientsLeft, (std::vector<std::string>{"f45"}));
    EXPECT_EQ(ZuNodeGetByName("sendLivesDialogAllCheck"), nullptr);

    // Done: the invitation is recorded, and the friend left over is invited next.
    eng::Host::get().report("fbShareSuccess");
    settle();
    const std::vector<test::HttpExchange> records = sentTo("/m/invitations.php");
    ASSERT_EQ(records.size(), 1u);
    // Type 3 marks lives sent; the test that asks for lives finds type 2. The commas of the list
    // are percent-encoded.
    EXPECT_NE(records[0].query.find("type=3&"), std::string::npos);
    EXPECT_NE(records[0].query.find("tos=f0%2Cf1%2C"), std::string::npos);
    ASSERT_EQ(shares.size(), 2u);
    EXPECT_EQ(shares[1], "f45");
    // Cancelled: no record of it, not even at a later success report.
    eng::Host::get().report("fbShareCancel");
    // With the share cancelled, this success has no recipients to record, so the count below stays
    // at 1.
    eng::Host::get().report("fbShareSuccess");
    settle();
    EXPECT_EQ(sentTo("/m/invitations.php").size(), 1u);
}

TEST_F(Social, FriendsNotPreselectedLeaveTheSelectAllCheckOff) {
    open();
    answer("/m/credits_request.php",
           "<root><friends><friend id=\"a\" name=\"A\" img=\"\" selected=\"1\"/>"
           "<friend id=\"b\" name=\"B\" img=\"\" selected=\"0\"/></friends></root>");
    game->askLivesAction(nullptr);
    settle();
    ASSERT_EQ(game->friends.size(), 2u);
    EXPECT_FALSE(ZuNodeGetByName("requestLivesDialogAllCheck")->visible());
    // Ticks the rows as well as its own mark, so b is shared although it came unselected.
    press("envoi_vies_select_all");
    EXPECT_TRUE(game->friends[1].checkNode->visible());
    EXPECT_TRUE(ZuNodeGetByName("requestLivesDialogAllCheck")->visible());
    press("envoi_vies_validate");
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0], "a,b");
    eng::Host::get().report("fbShareSuccess");
    settle();
    // Lives asked for.
    ASSERT_EQ(sentTo("/m/invitations.php").size(), 1u);
    EXPECT_NE(sentTo("/m/invitations.php")[0].query.find("type=2&"), std::string::npos);
}

TEST_F(Social, CollectingTicksAndGivesOneLifePerLifeTicked) {
    open();
    answer("/m/requests.php",
           "<root><requests>"
           "<request type_request=\"2\" id=\"r1\" idFacebook=\"b\"><photo></photo>"
           "<title tid=\"\">Bo</title><description tid=\"request_life_sent\">sent you a life</description></request>"
           "<request type_request=\"3\" id=\"r2\" idFacebook=\"c\"><photo></photo>"
           "<title tid=\"\">Cy</title><description tid=\"\">needs a life</description></request>"
           "<request type_request=\"2\" id=\"r3\" idFacebook=\"d\"><photo></photo>"
           "<title tid=\"\">Di</title><description tid=\"\">sent you a life</description></request>"
           "</requests></root>");
    game->msgAction(nullptr);
    settle();
    ASSERT_EQ(game->requests.size(), 3u);
    size_t rows = 0;
    for (const auto& r : game->requests) {
        EXPECT_TRUE(r.checkNode && r.checkNode->visible());
        rows += r.checkNode ? 1 : 0;
    }
    EXPECT_EQ(rows, 3u);
    ASSERT_NE(game->mRequestsAllCheck, nullptr);
    EXPECT_TRUE(game->mRequestsAllCheck->visible());
    EXPECT_EQ(game->requests[1].title, "Cy");

    // Di's life is left for later.
    eng::Ref<eng::Node> allCheck = game->mRequestsAllCheck;
    eng::Node* third = game->requests[2].checkNode->parent()->parent();
    ASSERT_NE(ZuNodeAsMenuItem(third), nullptr);
    ZuNodeAsMenuItem(third)->activate();
    EXPECT_FALSE(allCheck->visible());
    const long bonus = game->getConfigParamAsLong(ConfigParam::creditsBonus);
    const long local = game->getConfigParamAsLong(ConfigParam::localLives);
    // Set before the button is pressed, so that asking for the requests again finds none left.
    answer("/m/requests.php", "<root><requests/></root>");
    press("envoi_vies_validate");
    settle();
    const std::vector<test::HttpExchange> clicks = sentTo("/m/requests_clic.php");
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].body, "ids=r1,r2&");
    // Both r1 and r2 are collected, but only r1, of type 2, is a life given; r2, of type 3, asks
    // for one. Hence one bonus life and not two, and the local lives stay as they were.
    EXPECT_EQ(game->getConfigParamAsLong(ConfigParam::creditsBonus), bonus + 1);
    EXPECT_EQ(game->getConfigParamAsLong(ConfigParam::localLives), local);
    EXPECT_EQ(game->mRequestsScrollView, nullptr);
    EXPECT_TRUE(game->requests.empty());
}

TEST_F(Social, ALoginWithoutATokenClosesTheWaitingDialogAndConnectsNothing) {
    open(false);
    ASSERT_NE(game->mFbConnectButton, nullptr);
    ZuNodeAsMenuItem(game->mFbConnectButton.get())->activate();
    EXPECT_TRUE(game->connectDialogWaiting);
    ASSERT_NE(game->topDialog(), nullptr);
    headless.advance(1.1);
    EXPECT_EQ(logins, 1);
    // An empty token stands for a login that brought none: the dialog closes and no connect
    // request is sent.
    eng::Host::get().report("fbConnectStatusCallback", {std::string()});
    settle();
    EXPECT_FALSE(game->connectDialogWaiting);
    EXPECT_EQ(game->topDialog(), nullptr);
    EXPECT_TRUE(sentTo("/m/fb_connect.php").empty());
}

TEST_F(Social, OfflineTheConnectButtonOnlySaysSo) {
    open(false);
    eng::Host::get().registerMethod(ZuGetJNIBaseUrl(), "isConnected", "()Z",
                                    [](const eng::HostArgs&) { return eng::HostValue{false}; });
    ZuNodeAsMenuItem(game->mFbConnectButton.get())->activate();
    EXPECT_FALSE(game->connectDialogWaiting);
    ASSERT_NE(game->topDialog(), nullptr);
    EXPECT_EQ(game->topDialog()->title, "key_error");
    // The wait after which the other tests see a login; here none has come.
    headless.advance(1.1);
    EXPECT_EQ(logins, 0);
}

TEST_F(Social, ConnectingFromTheLivesDialogEndsInTheAskLivesDialog) {
    open(false);
    game->livesAction(nullptr);
    headless.advance(1);
    press("livesDialogConnectAndInviteButton");
    headless.advance(1.1);
    ASSERT_EQ(logins, 1);
    // Must be in place before the token is reported, because that report sets off the connect
    // request.
    answer("/m/fb_connect.php", std::string("<root>") + kLinkedPlayer + "</root>");
    eng::Host::get().report("fbConnectStatusCallback", {std::string("tok")});
    settle();
    EXPECT_TRUE(game->socialLinked());
    ASSERT_EQ(sentTo("/m/fb_connect.php").size(), 1u);
    EXPECT_NE(sentTo("/m/fb_connect.php")[0].query.find("access_token=tok&"), std::string::npos);
    ASSERT_EQ(game->dialogs.size(), 1u);
    EXPECT_EQ(game->topDialog()->title, "requestCredits");
    EXPECT_NE(ZuNodeGetByName("requestLivesDialogAllCheck"), nullptr);
}

TEST_F(Social, ALinkedPlayersIndicatorTurnsIntoTheDoneMarkAfterTheWorldDownload) {
    answer("/m/world.php", "<root/>");
    open();
    // The start-up world download was handled while the player was not yet linked; a
    // synchronisation now shows the indicator until its world download is handled.
    game->fbSyncAction(nullptr);
    ASSERT_NE(game->mFbSyncIndicator, nullptr);
    // Keeps the node alive after the game lets go of it, so its parent can still be asked for at
    // the end.
    eng::Ref<eng::Node> indicator = game->mFbSyncIndicator;
    settle();
    EXPECT_EQ(game->mFbSyncIndicator, nullptr);
    EXPECT_NE(ZuNodeGetByName("mFbSyncDone"), nullptr);
    headless.advance(2.5);
    EXPECT_EQ(ZuNodeGetByName("mFbSyncDone"), nullptr);
    EXPECT_EQ(indicator->parent(), nullptr);
}

}  // namespace

namespace {

TEST_F(Social, DisconnectingWaitsForTheServerThenOffersTheConnectButtonAgain) {
    open();
    EXPECT_EQ(game->mFbConnectButton, nullptr);
    game->fbDisconnectDialogAction(nullptr);
    // The server unlinks: from now on every user record says so.
    const std::string unlinked =
        "<root><id_inscri>42</id_inscri><zu_key>k3y</zu_key>"
        "<player id=\"7\" isVirtualUser=\"1\"/></root>";
    // Both answers change: if app_open.php still answered with isVirtualUser 0, a later user
    // record could link the player again.
    answer("/m/fb_deconnect.php", unlinked);
    answer("/m/app_open.php", unlinked);
    press("fbDisconnectButton");
    // The host forgets the login at once; the waiting dialog stays until the server answers.
    EXPECT_TRUE(game->connectDialogWaiting);
    // No frame has run since the press, so the token is cleared by the press itself and not by an
    // answer.
    EXPECT_EQ(game->getServiceParam(ServiceParam::access_token), "");
    settle();
    EXPECT_FALSE(game->connectDialogWaiting);
    EXPECT_EQ(sentTo("/m/fb_deconnect.php").size(), 1u);
    EXPECT_FALSE(game->socialLinked());
    EXPECT_EQ(game->topDialog(), nullptr);
    EXPECT_NE(game->mFbConnectButton, nullptr);
    EXPECT_FALSE(game->mSendLivesButton->visible());
}

}  // namespace
