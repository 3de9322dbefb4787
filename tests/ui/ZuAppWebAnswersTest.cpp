// What the game server's answers change: accepted results, the player's record, the
// registration, downloaded files and pictures. A real HTTP server on 127.0.0.1 answers
// each path with what the test gives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Host.h"
#include "engine/Image.h"
#include "support/LoopbackHttpServer.h"
#include "ui/ZuAppTestSupport.h"
#include "ui/ZuTrack.h"
#include "utils/ZuUtilsCrash.h"
#include "utils/ZuXml.h"

namespace {

using apptest::AppTest;
using apptest::names;
using apptest::ProbeApp;

// A fixture that puts a ProbeApp on stage and lets it talk to a real loopback server. A test
// stores the reply for a path with answer(), then run() queues one service and returns once its
// answer has been handled. No frame follows that answer, so whatever the application queued or
// parked in response is still in its lists to be checked. retryUntil() is for work that needs
// further frames, such as a back-off or a follow-up download.
class WebAnswers : public AppTest {
protected:
    // The order matters at the end: ProbeApp's constructor points at a closed port, so the host
    // has to be replaced with the live server's port before a service is queued.
    WebAnswers() {
        server.setHandler([this](const test::HttpExchange& r) {
            // The handler and the test both use the map of answers, so each takes the lock; the
            // reply is returned as a copy.
            std::lock_guard<std::mutex> lock(mutex);
            const auto it = answers.find(r.path);
            // A path without an answer gets a 404, so a request the test did not expect fails
            // instead of passing for a good one.
            if (it == answers.end()) return test::HttpReply::withStatus(404);
            return it->second;
        });
        app = mount(eng::make<ProbeApp>());
        app->appVersion = "1.21";
        app->setServerHost("127.0.0.1:" + std::to_string(server.port()));
        app->setServiceParam(ServiceParam::device_id, "a1dev");
    }

    // May be called again for the same path: the new reply replaces the old one, which is how a
    // test makes the server change its mind between two requests.
    void answer(const std::string& path, test::HttpReply reply) {
        std::lock_guard<std::mutex> lock(mutex);
        answers[path] = std::move(reply);
    }
    void answer(const std::string& path, const std::string& xml) {
        answer(path, test::HttpReply::ok(xml));
    }
    // Runs the kind until its answer has been handled.
    void run(Service kind) {
        // Counting from the requests already seen makes the wait below apply to this request and
        // not to an earlier one.
        const size_t before = server.requestCount();
        app->queueService(kind);
        // Services are started by the per-frame update, so one frame is needed to send the
        // request. deliverAnswers() then polls without moving the virtual clock, so a parked
        // service's back-off cannot run out here.
        headless.frame();
        ASSERT_TRUE(server.waitForRequests(before + 1, 5));
        ASSERT_TRUE(deliverAnswers());
    }
    // Adds one result in the shape the upload reads, an array item with its flush_id, and writes
    // the configuration so that file and memory agree before the test starts.
    void addRecord(long flushId) {
        ZuXmlNode* r = app->getOrCreateConfigParam("flush_data")->appendArrayItem();
        r->appendChild("flush_id")->setValue(flushId);
        r->appendChild("type")->setValue("game_end");
        app->writeConfig();
    }
    // Frames (and answers) until `done`, within a few seconds of virtual time.
    template <typename Done>
    void retryUntil(Done done) {
        // Gives up quietly after 300 frames, so the caller has to check its condition again
        // afterwards. The condition is tested before each frame, so nothing runs if it already
        // holds.
        for (int i = 0; i < 300 && !done(); ++i) {
            headless.frame();
            deliverAnswers();
        }
    }
    std::vector<std::string> pendingIds() {
        std::vector<std::string> out;
        const ZuXmlNode* records = app->getConfigParam("flush_data");
        // A missing flush_data node counts as no pending record, the same as an empty one.
        for (int i = 0; records && i < records->getChildCount(); ++i) {
            out.push_back(records->getChildByIndex(i)->getChildValueByType("flush_id"));
        }
        return out;
    }
    // The configuration as stored on disk, read back.
    std::string stored(const std::string& name) {
        ZuXml xml;
        // The second argument tells read() that it is given a file name; the tests that parse a
        // literal document pass false.
        xml.read(app->getConfigFilename(), true);
        const ZuXmlNode* config = xml.getRootNode()->getChildByType("config");
        return config ? config->getChildValueByType(name) : "";
    }

    // The mutex and the map come before the server so that they are destroyed after it: its
    // handler uses both.
    std::mutex mutex;
    std::map<std::string, test::HttpReply> answers;
    test::LoopbackHttpServer server;
    // Not owned: the stage holds the application's scene, and the base fixture resets the stage
    // after the test.
    ProbeApp* app = nullptr;
};

TEST_F(WebAnswers, FlushResultsRemoveAcceptedRecordsAndKeepTheOnesToRetry) {
    struct Case {
        const char* name;
        const char* results;
        std::vector<std::string> left;
    };
    // With records 1, 2 and 3 pending each time, a result removes its record if it succeeded or if
    // need_retry is 0. In the first case 1 and 2 go and 3, which the answer does not mention,
    // stays. In the second need_retry is 1, so 2 stays as well. In the last no record has id 9,
    // and the note is not a result although it carries flush_id 1, so all three stay.
    const Case cases[] = {
        {"accepted and refused for good",
         "<result flush_id=\"1\" success=\"1\"/>"
         "<result flush_id=\"2\" success=\"0\" need_retry=\"0\"><error_msg>bad</error_msg></result>",
         {"3"}},
        {"one to retry",
         "<result flush_id=\"1\" success=\"1\"/><result flush_id=\"2\" success=\"0\" need_retry=\"1\"/>",
         {"2", "3"}},
        {"unknown id and other elements", "<result flush_id=\"9\" success=\"1\"/><note flush_id=\"1\"/>",
         {"1", "2", "3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from an empty list; otherwise records left by the case before would
        // show up in pendingIds().
        app->getOrCreateConfigParam("flush_data")->children.clear();
        addRecord(1);
        addRecord(2);
        addRecord(3);
        answer("/m/flush.php", std::string("<root><flush_results>") + c.results +
                                   "</flush_results></root>");
        run(ServiceWebFlush);
        EXPECT_EQ(pendingIds(), c.left);
        // Records that stay do not queue or park the upload again: the request itself succeeded,
        // even if some of its results were refused.
        EXPECT_TRUE(app->getServiceList().empty());
        EXPECT_TRUE(app->getParkedWebServices().empty());
        // What stays pending is what the file holds: a restart sends it again, only it.
        ZuXml xml;
        xml.read(app->getConfigFilename(), true);
        const ZuXmlNode* records =
            xml.getRootNode()->getChildByType("config")->getChildByType("flush_data");
        // The node may be absent from the file, which counts as zero records.
        EXPECT_EQ(records ? records->getChildCount() : 0, static_cast<int>(c.left.size()));
    }
    // Both lines concern record 2. The first case supplies an error_msg, which is quoted after the
    // id; the second has none, so the line ends right after the id. The log is not cleared between
    // cases, so both can be checked here.
    EXPECT_TRUE(log.contains("Error clearing flush node for id 2 (\"bad\")"));
    EXPECT_TRUE(log.contains("Error clearing flush node for id 2\n"));
}

// The answer is well-formed but has no flush_results. That is logged and the record kept, yet the
// service is not parked, unlike an answer that is no XML document at all.
TEST_F(WebAnswers, AFlushAnswerWithoutResultsKeepsEveryRecordAndIsNotRetried) {
    addRecord(1);
    answer("/m/flush.php", "<root><other/></root>");
    run(ServiceWebFlush);
    EXPECT_EQ(pendingIds(), (std::vector<std::string>{"1"}));
    EXPECT_TRUE(app->getServiceList().empty());
    EXPECT_TRUE(app->getParkedWebServices().empty());
    EXPECT_TRUE(log.contains("error missing return data on http request: <root><other/></root>"));
}

// A linked player, since isVirtualUser is 0, with values that differ from those the tests set
// beforehand, so a test can tell whether the record was taken.
constexpr const char* kPlayer =
    "<player id=\"77\" isVirtualUser=\"0\" virtualCurrency=\"340\" levelId=\"12\" "
    "creditsBonus=\"2\" nbStars=\"30\"><items><item id=\"5\" quantity=\"4\"/></items></player>";

TEST_F(WebAnswers, AUserRecordWaitsUntilEveryResultWasAccepted) {
    app->setConfigParam(ConfigParam::virtualCurrency, 100L);
    app->setConfigParam(app->getPlayerItemConfigParamName(5L), 1L);
    addRecord(1);
    // The server has not taken result 1 yet; its copy of the player is older than ours.
    answer("/m/flush.php", std::string("<root><flush_results><result flush_id=\"1\" success=\"0\" "
                                       "need_retry=\"1\"/></flush_results>") +
                               kPlayer + "</root>");
    // Result 1 stays pending, so the player in the same answer is ignored: the currency stays 100
    // instead of 340 and item 5 stays 1 instead of 4.
    run(ServiceWebFlush);
    EXPECT_EQ(app->getConfigParamAsLong(ConfigParam::virtualCurrency), 100);
    EXPECT_EQ(app->getConfigParamAsLong(app->getPlayerItemConfigParamName(5L)), 1);

    answer("/m/flush.php", std::string("<root><flush_results><result flush_id=\"1\" "
                                       "success=\"1\"/></flush_results>") +
                               kPlayer + "</root>");
    run(ServiceWebFlush);
    // This time the answer clears the last pending result before its player is considered, so the
    // record is taken. Reading it back from disk shows that it was also saved.
    EXPECT_EQ(stored("player_virtualCurrency"), "340");
    EXPECT_EQ(stored("player_item_5"), "4");
    EXPECT_EQ(app->getConfigParamAsLong(ConfigParam::creditsBonus), 2);
    EXPECT_EQ(app->getConfigParamAsLong(ConfigParam::nbStars), 30);
    // The level is only taken when a sync of it was asked for; the id never.
    EXPECT_EQ(app->getConfigParam(app->getConfigParamLongName(ConfigParam::levelId)), nullptr);
    EXPECT_EQ(app->getConfigParam(app->getConfigParamLongName(ConfigParam::id)), nullptr);
}

TEST_F(WebAnswers, AnEmptyServerPlayerNeverOverwritesOurs) {
    ZuXml doc;
    doc.read("<player id=\"0\" virtualCurrency=\"0\" nbStars=\"0\"/>", false);
    // getRootNode() is the parent of the document's outermost element, so that element is looked
    // up as its child.
    const ZuXmlNode* empty = doc.getRootNode()->getChildByType("player");
    app->setPlayerFromXmlNode(empty);  // nothing of ours yet: taken
    EXPECT_EQ(app->getConfigParamAsString(ConfigParam::virtualCurrency), "0");
    // Once the player has a value of their own, the same empty record must leave it alone: 55
    // stays and is not set back to 0.
    app->setConfigParam(ConfigParam::virtualCurrency, 55L);
    app->setPlayerFromXmlNode(empty);
    EXPECT_EQ(app->getConfigParamAsLong(ConfigParam::virtualCurrency), 55);

    // The request to synchronise the level holds for one record: level 12 is taken and the flag is
    // cleared, so later records leave the level alone again.
    app->levelIdSyncPending = true;
    ZuXml known;
    known.read(kPlayer, false);
    app->setPlayerFromXmlNode(known.getRootNode()->getChildByType("player"));
    EXPECT_EQ(app->getConfigParamAsLong(ConfigParam::levelId), 12);
    EXPECT_FALSE(app->levelIdSyncPending);
}

// The answer carries a key and a mandatory update but no id_inscri. Without that id neither is
// stored: the key stays unset and update_mandatory stays 0. The open type still moves from 1 to 3,
// because a readable answer arrived.
TEST_F(WebAnswers, AppOpenWithoutRegistrationChangesNothingButTheOpenType) {
    app->setConfigParam(ConfigParam::update_mandatory, 0L);
    answer("/m/app_open.php",
           "<root><zu_key>k</zu_key><version last_version=\"9\" update_mandatory=\"1\"/></root>");
    ASSERT_EQ(app->appOpenType, 1);
    run(ServiceWebAppOpen);
    EXPECT_EQ(app->appOpenType, 3);
    EXPECT_EQ(app->getServiceParam(ServiceParam::zu_auth_key), "");
    EXPECT_EQ(app->getConfigParamAsLong(ConfigParam::update_mandatory), 0);
    EXPECT_TRUE(app->getServiceList().empty());

    // Not a document: the open type stays for the retry.
    app->appOpenType = 1;
    answer("/m/app_open.php", test::HttpReply::ok("Fatal error"));
    run(ServiceWebAppOpen);
    EXPECT_EQ(app->appOpenType, 1);
    EXPECT_EQ(names(app->getParkedWebServices()), (std::vector<std::string>{"ServiceWebAppOpen"}));
}

TEST_F(WebAnswers, AppOpenRegistersTheInstallationAndActsOnItsErrors) {
    // The player has to be linked for error 1 to lead to a new association.
    app->setConfigParam(ConfigParam::isVirtualUser, 0L);
    answer("/m/app_open.php",
           std::string("<root><id_inscri>42</id_inscri><zu_key>k3y</zu_key>") + kPlayer +
               "<version last_version=\"1.30\" update_available=\"1\" update_mandatory=\"0\"/>"
               "<crosspromo><phone img=\"http://127.0.0.1:1/p.png\" url=\"http://x/\" "
               "delay=\"1.5\"/></crosspromo>"
               "<errors><error><error_code>1</error_code></error></errors></root>");
    run(ServiceWebAppOpen);
    EXPECT_EQ(stored("zu_auth_id_inscri"), "42");
    EXPECT_EQ(stored("zu_auth_key"), "k3y");
    EXPECT_EQ(stored("player_virtualCurrency"), "340");
    EXPECT_EQ(app->getConfigParamAsString(ConfigParam::last_version), "1.30");
    EXPECT_EQ(app->getConfigParamAsLong(ConfigParam::update_available), 1);
    EXPECT_EQ(app->crossPromoImageFile, "http1270011ppng.png");
    EXPECT_EQ(app->crossPromoUrl, "http://x/");
    EXPECT_DOUBLE_EQ(app->crossPromoDelay, 1.5);
    // The picture is only listed for download at this point; its own request comes later.
    EXPECT_EQ(app->pendingAssetUrls, (std::vector<std::string>{"http://127.0.0.1:1/p.png"}));
    EXPECT_EQ(app->appOpenType, 3);
    // Error 1 of a linked player: re-associate, then synchronise again.
    const auto queued = names(app->getServiceList());
    // Only the presence of these services is checked, neither their order nor whether others are
    // queued too.
    for (const char* kind : {"ServiceWebAppReassociate", "ServiceWebAppOpen", "ServiceWebFlush",
                             "ServiceWebDownloadShop", "ServiceWebDownloadWorld"}) {
        EXPECT_NE(std::find(queued.begin(), queued.end(), kind), queued.end()) << kind;
    }
}

TEST_F(WebAnswers, ADownloadThatIsNotXmlIsKeptOutAndRetried) {
    // The catalogue in use before the download; a bad answer must leave this name in place.
    app->setConfigParam(ConfigParam::shop_xml, "shop.xml");
    // An error text, and a catalogue cut off in the middle of the transfer.
    for (const char* body : {"Fatal error in shop.php", "<root><categories><c id=\"1\"/>"}) {
        SCOPED_TRACE(body);
        // Needed on the second pass, where a non-empty log is the sign that the retry's answer has
        // been handled.
        log.clear();
        answer("/m/shop.php", test::HttpReply::ok(body));
        // On the first pass nothing is parked, so the service is queued. On the second it is still
        // parked from the first failure and goes out again by itself once its delay has passed.
        if (app->getParkedWebServices().empty()) {
            run(ServiceWebDownloadShop);
        } else {
            retryUntil([&] { return !log.lines().empty(); });  // the back-off sends it again
        }
        // A rejected body changes neither the configured name nor the directory: no
        // remote_shop.xml is written, even for the catalogue that starts out well-formed.
        EXPECT_EQ(app->getConfigParamAsString(ConfigParam::shop_xml), "shop.xml");
        EXPECT_FALSE(eng::Files::get().existsInWritableDir("remote_shop.xml"));
        EXPECT_TRUE(log.contains("Invalid XML data for"));
        EXPECT_EQ(names(app->getParkedWebServices()),
                  (std::vector<std::string>{"ServiceWebDownloadShop"}));
    }

    const std::string shop = "<root><categories/></root>";
    answer("/m/shop.php", shop);
    // The parked service is sent once more without being queued again and now gets a valid
    // document. Both lists have to be empty, because a service leaves the parked list before its
    // request is done.
    retryUntil([&] { return app->getServiceList().empty() && app->getParkedWebServices().empty(); });
    ASSERT_TRUE(app->getParkedWebServices().empty());
    ASSERT_TRUE(app->getServiceList().empty());
    // The configuration switches to the downloaded copy only after a valid answer, and the file
    // holds the server's text byte for byte.
    EXPECT_EQ(app->getConfigParamAsString(ConfigParam::shop_xml), "remote_shop.xml");
    std::string text;
    EXPECT_TRUE(eng::Files::get().readText(dir.file("remote_shop.xml"), text));
    EXPECT_EQ(text, shop);
}

TEST_F(WebAnswers, PicturesAreStoredUnderTheirTagAndGarbageIsNot) {
    eng::Image image;
    image.width = image.height = 2;
    // Two by two pixels of four bytes each make 16 bytes.
    image.rgba.assign(16, 200);
    std::vector<uint8_t> png;
    ASSERT_TRUE(eng::encodePng(image, png));
    answer("/pic.png", test::HttpReply::ok(std::string(png.begin(), png.end())));
    answer("/junk.png", test::HttpReply::ok("not a picture"));
    // The bad picture is asked for first, so the test also shows that it does not keep the good
    // one behind it from being fetched.
    app->downloadImg(server.url("/junk.png"), "junk.png");
    app->downloadImg(server.url("/pic.png"), "friend.png");
    retryUntil([&] { return app->pendingAssetUrls.empty(); });
    EXPECT_TRUE(app->pendingAssetUrls.empty());
    // A picture that cannot be decoded is dropped, not retried: it leaves both pending lists and
    // no service is parked for it.
    EXPECT_TRUE(app->pendingAssetNames.empty());
    EXPECT_TRUE(app->getParkedWebServices().empty());
    std::string stored;
    ASSERT_TRUE(eng::Files::get().readText(dir.file("friend.png"), stored));
    // The bytes on disk are those the server sent; the picture is not encoded again.
    EXPECT_EQ(stored, std::string(png.begin(), png.end()));
    EXPECT_FALSE(eng::Files::get().existsInWritableDir("junk.png"));
    EXPECT_TRUE(log.contains("Unable to load image from HttpRequest: \"junk.png\""));
}

TEST_F(WebAnswers, RecordsForTheSocialDialogsAreFilledFromTheirAnswers) {
    app->setConfigParam(ConfigParam::isVirtualUser, 0L);
    answer("/m/friends_top_ranking.php",
           "<root><FBRequestData><title tid=\"\">Join</title><message>Help</message></FBRequestData>"
           "<friends><f score=\"900\" name=\"Ann\" img=\"http://i/a\" id=\"a\" addLife=\"1\"/>"
           "<f score=\"800\" name=\"Me &amp; I\" id=\"me\" isPlayer=\"1\"/></friends></root>");
    run(ServiceWebRanking);
    ASSERT_EQ(app->ranking.size(), 2u);
    EXPECT_EQ(app->ranking[0].score, 900);
    EXPECT_EQ(app->ranking[0].addLife, 1);
    EXPECT_EQ(app->ranking[1].isPlayer, 1);
    // The name comes from the row marked isPlayer, with its XML entity decoded, and is handed to
    // the crash report as the player's name.
    EXPECT_EQ(ZuCrashGetPlayerName(), "Me & I");
    EXPECT_EQ(app->shareTitle, "Join");
    EXPECT_EQ(app->shareMessage, "Help");

    answer("/m/requests.php",
           "<root><requests><r type_request=\"2\" id=\"r1\" idFacebook=\"fb1\">"
           "<photo>http://i/p</photo><title>A life</title><description>From Ann</description></r>"
           "<r type_request=\"3\" id=\"r2\"/></requests></root>");
    run(ServiceWebRequests);
    ASSERT_EQ(app->requests.size(), 2u);
    // The sender's id comes from the idFacebook attribute, while the photo, title and description
    // are child elements. The second request has none of these and still gets its entry.
    EXPECT_EQ(app->requests[0].type, ZuRequest::kTypeLifeSent);
    EXPECT_EQ(app->requests[0].senderId, "fb1");
    EXPECT_EQ(app->requests[0].photo, "http://i/p");
    EXPECT_EQ(app->requests[0].description, "From Ann");
    EXPECT_EQ(app->requests[1].id, "r2");

    answer("/m/credits_share.php",
           "<root><friends><f name=\"Bo\" id=\"b\" img=\"http://i/b\" selected=\"1\"/></friends></root>");
    run(ServiceWebCreditsShare);
    ASSERT_EQ(app->friends.size(), 1u);
    EXPECT_EQ(app->friends[0].name, "Bo");
    EXPECT_EQ(app->friends[0].selected, 1);
    EXPECT_EQ(app->shareTitle, "");  // reset when the answer has none
}

TEST_F(WebAnswers, ALanguageFileIsFetchedOnlyWhenItsChecksumDiffers) {
    app->languageMd5 = "0123";
    const std::string list = "<root><languages><language id=\"1\" md5=\"%s\"><file>" +
                             server.url("/m/seed/textes_1.xml") + "</file></language></languages></root>";
    // Puts a checksum in place of the two characters %s, so both lists differ in nothing else.
    auto listWith = [&](const char* md5) {
        std::string text = list;
        text.replace(text.find("%s"), 2, md5);
        return text;
    };
    answer("/m/seed/langues.php", listWith("0123"));
    run(ServiceWebDownloadLanguageVersion);
    EXPECT_TRUE(app->getServiceList().empty());
    EXPECT_EQ(app->languageContentUrl, "");
    // The list was the only request: with an equal checksum the file itself is not asked for.
    EXPECT_EQ(server.requestCount(), 1u);

    const std::string texts = "<root><texts md5=\"4567\"><text id=\"a\">A</text></texts></root>";
    answer("/m/seed/textes_1.xml", texts);
    answer("/m/seed/langues.php", listWith("4567"));
    // Forgets earlier hook calls so that the count at the end covers this download alone.
    app->calls.clear();
    // run() handles the list, which queues the file; the frames that follow fetch and store it.
    // The language is then loaded once, after a changed file has arrived.
    run(ServiceWebDownloadLanguageVersion);
    retryUntil([&] { return app->getServiceList().empty(); });
    EXPECT_EQ(server.requests().back().path, "/m/seed/textes_1.xml");
    std::string stored;
    ASSERT_TRUE(eng::Files::get().readText(dir.file("remote_textes_1.xml"), stored));
    EXPECT_EQ(stored, texts);
    EXPECT_EQ(std::count(app->calls.begin(), app->calls.end(), "loadLanguage"), 1);
}

TEST_F(WebAnswers, AChangeOfTheSocialLinkSynchronisesWithTheServer) {
    struct Case {
        const char* name;
        long virtualUser;
        const char* storedToken;
        const char* reported;
        bool force;
        std::vector<std::string> queued;
    };
    // A report that goes on also synchronises the whole player (app open, catalogues,
    // requests) behind the link's own request.
    const std::vector<std::string> sync = {"ServiceWebAppOpen", "ServiceWebDownloadShop",
                                           "ServiceWebDownloadWorld", "ServiceWebRequests"};
    auto then = [&sync](std::vector<std::string> first) {
        first.insert(first.end(), sync.begin(), sync.end());
        return first;
    };
    // The expected order is exact. The upload of results comes first, then the connect or
    // disconnect request if the token changed, then the general synchronisation. A repeated token
    // queues nothing unless forced, and even then the link's own request is left out.
    const Case cases[] = {
        {"a virtual player logs in", 1, "", "tok", false,
         then({"ServiceWebFlush", "ServiceWebFbConnect"})},
        {"a linked player logs out", 0, "tok", "", true,
         then({"ServiceWebFlush", "ServiceWebFbDisconnect"})},
        {"the same token again", 1, "tok", "tok", false, {}},
        {"the same token, forced", 0, "tok", "tok", true, then({"ServiceWebFlush"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Iterates over a copy, because removeService() changes the list being emptied.
        for (const auto& s : std::vector<ZuService>(app->getServiceList())) app->removeService(s);
        app->setConfigParam(ConfigParam::isVirtualUser, c.virtualUser);
        app->setServiceParam(ServiceParam::access_token, c.storedToken);
        app->fbSyncState(c.reported, c.force);
        // The reported token is the stored one afterwards in all four cases, including the logout,
        // where it becomes empty.
        EXPECT_EQ(app->getServiceParam(ServiceParam::access_token), c.reported);
        EXPECT_EQ(names(app->getServiceList()), c.queued);
    }
}

TEST_F(WebAnswers, AppOpenErrorFourAsksTheHostForTheSocialLogin) {
    int logins = 0;
    eng::Host::get().reset();
    // Stands in for the host's login call and counts it, so no real login starts.
    eng::Host::get().registerMethod(ZuGetJNIBaseUrl(), "fbConnectJNI", "()V",
                                    [&logins](const eng::HostArgs&) {
                                        ++logins;
                                        return eng::HostValue{};
                                    });
    answer("/m/app_open.php",
           "<root><id_inscri>42</id_inscri><errors><error><error_code>4</error_code></error>"
           "<error><error_code>9</error_code></error></errors></root>");
    run(ServiceWebAppOpen);
    // Error 4 asks for the login once; error 9 in the same answer does not add another call.
    EXPECT_EQ(logins, 1);
    // Its screens cover the game: frames stop until the host reports the login's outcome.
    EXPECT_FALSE(eng::Stage::get().isRendering());
    // The stage and the host are shared by the whole process. Rendering is resumed by hand as no
    // host reports back here, and the host is reset because the registered method refers to a
    // local counter.
    eng::Stage::get().startRendering();
    eng::Host::get().reset();
}

}  // namespace
