#pragma once
// The game's application on the headless backend against the real server program on
// loopback: the catalogue fixtures packaged, the server serving the same catalogue.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "engine/Http.h"
#include "game/ZuJellyApp.h"
#include "game/ZuJellyLevelVC.h"
#include "online/OnlineServer.h"
#include "platform/headless/HeadlessInput.h"
#include "ui/ZuAppWorldTestSupport.h"

namespace online {

// The number after `name` in the admin's output, -1 when it is not there.
inline long adminNumber(const std::string& text, const std::string& name) {
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(name + "[ =\"]+([0-9]+)"))) return -1;
    return std::stol(m[1]);
}

// A result record's members (records hold children only).
inline void copyRecord(ZuXmlNode& to, const ZuXmlNode& from) {
    to.setValue(from.getValue());
    for (const auto& c : from.children) copyRecord(*to.appendChild(c.getType()), c);
}

class OnlineGame : public ZuJellyApp {
public:
    void updateBgMusic(long) override {}
};

class OnlineTest : public econtest::EconomyTest {
protected:
    OnlineTest() : server(serverDir.path()) {
        package("world.xml");
        package("levels.xml");
        package("shop.xml");
    }
    ~OnlineTest() override { closeGame(); }

    // A game on stage over the writable folder, talking to `url` (the server by default).
    OnlineGame* openGame(const std::string& url = "") {
        closeGame();
        auto made = eng::make<OnlineGame>();
        made->setServerUrl(url.empty() ? server.url() : url);
        EXPECT_TRUE(made->init());
        eng::Stage::get().runScene(ZuApp::scene(made));
        game = made.get();
        return game;
    }
    void closeGame() {
        if (!game) return;
        eng::Http::get().shutdown();
        eng::Stage::get().reset();
        game = nullptr;
    }

    bool webWorkLeft() const {
        for (const auto& s : game->getServiceList()) {
            if (game->isWebService(s)) return true;
        }
        return !game->getParkedWebServices().empty() || eng::Http::get().inFlight() > 0;
    }
    // Frames, each followed by the answers that arrived, until no web work is left (or
    // `done` holds); false after `seconds` of real time.
    template <typename Done>
    bool runUntil(Done done, double seconds = 20) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            headless.frame();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    bool syncUntilIdle(double seconds = 20) {
        return runUntil([this] { return !webWorkLeft(); }, seconds);
    }
    int pendingRecords() {
        const ZuXmlNode* r = game->getConfigParam("flush_data");
        return r ? r->getChildCount() : 0;
    }

    // Level 1 of the fixtures, won by its one winning swap.
    void playAndWinLevel1() {
        game->levelStart(1);
        headless.advance(1);
        pressMain();
        headless.advance(4);
        pressMain();
        headless.advance(1);
        ASSERT_NE(game->levelVC, nullptr);
        tapCell(2, 0);
        tapCell(3, 0);
        headless.advance(8);
        ASSERT_TRUE(game->levelVC->won);
    }
    void pressMain() {
        ASSERT_NE(game->topDialog(), nullptr);
        ASSERT_NE(game->topDialog()->mainButton, nullptr);
        game->topDialog()->mainButton->activate();
    }
    void tapCell(int column, int row) {
        ZuJellyCell* cell = game->levelVC->getCell(column, row);
        ASSERT_NE(cell, nullptr);
        hands.tap(game->levelVC->convertToWorldSpace(cell->getPosition()));
    }

    TempDir serverDir;
    ServerProgram server;
    OnlineGame* game = nullptr;
    eng::headless::HeadlessInput hands{headless};
};

}  // namespace online
