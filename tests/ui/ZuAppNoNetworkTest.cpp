// The game in a program that links no network (the simulator): its web services fail at
// once and wait with the growing back-off, the results it holds stay pending on disk, and
// the missing network is reported once however often the game retries.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/curl/CurlNetwork.h"
#include "ui/ZuAppTestSupport.h"
#include "utils/ZuXml.h"

namespace {

using apptest::AppTest;
using apptest::names;
using apptest::ProbeApp;

constexpr const char* kReason = "no network in the simulator";

class NoNetwork : public AppTest {
protected:
    NoNetwork() {
        eng::Http::get().setTransport(
            [] { return std::make_unique<eng::HttpNoTransport>(kReason); });
        app = mount(eng::make<ProbeApp>());
        ZuXmlNode* r = app->getOrCreateConfigParam("flush_data")->appendArrayItem();
        r->appendChild("flush_id")->setValue(1L);
        app->writeConfig();
    }
    ~NoNetwork() override { eng::useCurlNetwork(); }

    int logged(const std::string& part) const {
        int n = 0;
        for (const auto& l : log.lines()) n += l.find(part) != std::string::npos;
        return n;
    }

    ProbeApp* app = nullptr;
};

TEST_F(NoNetwork, TheUploadWaitsWithItsResultAndTheMissingNetworkIsSaidOnce) {
    app->queueService(ServiceWebFlush);
    // A minute of frames: the upload fails at once and again at 0.1, 0.3, 0.7, ... 25.5
    // and 51.1 seconds, ten times in all, so the back-off has doubled nine times.
    headless.advance(60);

    EXPECT_EQ(names(app->getParkedWebServices()), (std::vector<std::string>{"ServiceWebFlush"}));
    EXPECT_NEAR(app->getWebRetryDelay(), 51.2, 1e-9);
    EXPECT_EQ(eng::Http::get().inFlight(), 0u);
    EXPECT_EQ(logged(kReason), 1) << "retries must not repeat the reason";

    // Nothing won is lost: the record is still in memory and on disk.
    ASSERT_NE(app->getConfigParam("flush_data"), nullptr);
    EXPECT_EQ(app->getConfigParam("flush_data")->getChildCount(), 1);
    ZuXml xml;
    ASSERT_TRUE(xml.read(app->getConfigFilename(), true));
    EXPECT_EQ(xml.getRootNode()->getChildByType("config")->getChildByType("flush_data")->getChildCount(),
              1);
}

}  // namespace
