// A promotion code's answer: an error is shown to the player; a gift comes as an in-app
// message whose icon is fetched before the message opens, with the player's new record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Image.h"
#include "support/LoopbackHttpServer.h"
#include "ui/ZuAppWorldTestSupport.h"

namespace {

// The dialogs' pictures and fonts are packaged (EconomyTest); this application sends its
// requests to the test's server.
class MessagesApp : public econtest::EconomyApp {
protected:
    // Calls ZuApp's version directly, passing over the one of EconomyApp, so that real requests
    // are built and reach the loopback server.
    bool webServiceBuildRequest(const ZuService& s, ZuWebRequest& out) override {
        return ZuApp::webServiceBuildRequest(s, out);
    }
};

// Starts a complete application, init() included, and lets its start-up requests finish before the
// test begins. A test then sets voucherAnswer, queues the voucher service and runs until nothing
// is left. The server's handler reads voucherAnswer without a lock, so change it only while no
// request is under way.
class WebMessages : public econtest::EconomyTest {
protected:
    WebMessages() {
        eng::Image image;
        image.width = image.height = 2;
        image.rgba.assign(16, 90);
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(eng::encodePng(image, bytes));
        png.assign(bytes.begin(), bytes.end());
        server.setHandler([this](const test::HttpExchange& r) {
            // The icon has its own path; all other requests, start-up ones included, get the
            // current voucherAnswer.
            if (r.path == "/icon.png") return test::HttpReply::ok(png);
            return test::HttpReply::ok(voucherAnswer);
        });
        package("world.xml");
        package("shop.xml");
        auto made = eng::make<MessagesApp>();
        made->setServerHost("127.0.0.1:" + std::to_string(server.port()));
        EXPECT_TRUE(made->init());
        eng::Stage::get().runScene(ZuApp::scene(made));
        app = made.get();
        runUntilIdle();  // the start-up requests, answered with an empty document
        // The baseline for counting: requests from this index on belong to the test itself.
        startupRequests = server.requestCount();
        app->promoCode = "SPRING";
    }
    void runUntilIdle() {
        // Waits for queued services as well as requests in flight, since handling one answer may
        // queue the next request, as the gift's icon does. It stops quietly after 300 frames.
        for (int i = 0; i < 300 && (!app->getServiceList().empty() || eng::Http::get().inFlight());
             ++i) {
            headless.frame();
            deliverAnswers();
        }
    }

    std::string png;
    std::string voucherAnswer = "<root/>";
    size_t startupRequests = 0;
    test::LoopbackHttpServer server;
    MessagesApp* app = nullptr;
};

TEST_F(WebMessages, AnUnknownCodeIsToldAndChangesNothing) {
    app->setConfigParam(ConfigParam::virtualCurrency, 10L);
    voucherAnswer =
        "<root><errors><error><error_code>2</error_code><error_msg>Unknown code</error_msg></error>"
        "</errors><player id=\"5\" virtualCurrency=\"999\"/></root>";
    app->queueService(ServiceWebVoucher);
    runUntilIdle();
    ASSERT_NE(app->topDialog(), nullptr);
    EXPECT_EQ(app->topDialog()->title, "key_error");
    // The answer also contains a player with 999, but an error keeps it from being applied, so the
    // 10 set above stays.
    EXPECT_EQ(app->getConfigParamAsLong(ConfigParam::virtualCurrency), 10);
    EXPECT_TRUE(app->innerBoxes.empty());
}

TEST_F(WebMessages, AGiftOpensItsMessageOnceItsIconIsStored) {
    voucherAnswer = "<root><messages><message><title>Gift</title><subtitle>For you</subtitle>"
                    "<description>50 coins</description><buttons><b tid=\"key_ok\"/></buttons>"
                    "<image>" +
                    server.url("/icon.png") +
                    "</image></message></messages><player id=\"5\" virtualCurrency=\"150\"/></root>";
    app->queueService(ServiceWebVoucher);
    runUntilIdle();
    EXPECT_EQ(app->getConfigParamAsLong(ConfigParam::virtualCurrency), 150);
    // The message has left the waiting list because its dialog is now open.
    EXPECT_TRUE(app->innerBoxes.empty());
    ASSERT_NE(app->topDialog(), nullptr);
    EXPECT_EQ(app->topDialog()->title, "Gift");
    std::string stored;
    ASSERT_TRUE(eng::Files::get().readText(dir.file("innerBoxIcon.png"), stored));
    EXPECT_EQ(stored, png);
    const auto requests = server.requests();
    // Exactly two requests follow the start-up: the voucher first, then the icon named in its
    // answer.
    ASSERT_EQ(requests.size(), startupRequests + 2);
    EXPECT_EQ(requests[startupRequests].path, "/m/voucher.php");
    EXPECT_EQ(requests[startupRequests + 1].path, "/icon.png");
}

}  // namespace
