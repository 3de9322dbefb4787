// A server that answers garbage, never answers, or sends far more than any answer can be:
// the upload gives up within the client's time-out, waits with the growing back-off, and
// its results stay pending until a sound answer accepts them.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "support/LoopbackHttpServer.h"
#include "ui/ZuAppTestSupport.h"
#include "utils/ZuXml.h"

namespace {

using apptest::AppTest;
using apptest::names;
using apptest::ProbeApp;

enum class Fault { Garbage, Hang, Huge, Sound };

class WebFaults : public AppTest {
protected:
    WebFaults() {
        server.setHandler([this](const test::HttpExchange&) {
            switch (fault.load()) {
                case Fault::Garbage:
                    return test::HttpReply::ok("\x01\x02<<<>>>&&& not an answer");
                case Fault::Hang:
                    return test::HttpReply::silent();
                case Fault::Huge:
                    return test::HttpReply::ok(std::string(100u << 20, 'x'));
                case Fault::Sound:
                    break;
            }
            return test::HttpReply::ok(
                "<root><flush_results><result flush_id=\"1\" success=\"1\"/></flush_results></root>");
        });
        app = mount(eng::make<ProbeApp>());
        app->setServerHost("127.0.0.1:" + std::to_string(server.port()));
        eng::Http::get().setTimeout(1);
        ZuXmlNode* r = app->getOrCreateConfigParam("flush_data")->appendArrayItem();
        r->appendChild("flush_id")->setValue(1L);
        app->writeConfig();
    }
    int pending() {
        const ZuXmlNode* r = app->getConfigParam("flush_data");
        return r ? r->getChildCount() : 0;
    }
    // Frames until the upload has been sent `requests` times in all and its answer handled.
    void sendUntil(size_t requests) {
        for (int i = 0; i < 2000 && server.requestCount() < requests; ++i) headless.frame();
        ASSERT_TRUE(server.waitForRequests(requests, 5));
        ASSERT_TRUE(deliverAnswers());
    }

    std::atomic<Fault> fault{Fault::Garbage};
    test::LoopbackHttpServer server;
    ProbeApp* app = nullptr;
};

TEST_F(WebFaults, AFaultyAnswerParksTheUploadAndLosesNoResult) {
    const Fault faults[] = {Fault::Garbage, Fault::Hang, Fault::Huge};
    app->queueService(ServiceWebFlush);
    double delay = 0.1;
    size_t sent = 0;
    for (const Fault f : faults) {
        SCOPED_TRACE(static_cast<int>(f));
        fault = f;
        sendUntil(++sent);
        EXPECT_EQ(names(app->getParkedWebServices()), (std::vector<std::string>{"ServiceWebFlush"}));
        EXPECT_NEAR(app->getWebRetryDelay(), delay, 1e-9);
        EXPECT_EQ(pending(), 1);
        delay *= 2;
    }
    // The file still holds the result: a restart now would send it again.
    ZuXml xml;
    xml.read(app->getConfigFilename(), true);
    EXPECT_EQ(xml.getRootNode()->getChildByType("config")->getChildByType("flush_data")->getChildCount(),
              1);

    fault = Fault::Sound;
    sendUntil(++sent);
    EXPECT_EQ(pending(), 0);
    EXPECT_TRUE(app->getParkedWebServices().empty());
    EXPECT_EQ(app->getWebRetryDelay(), 0);
    EXPECT_EQ(server.requestCount(), sent);
}

}  // namespace
