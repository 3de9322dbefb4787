// The changes one frame makes to the configuration reach the file together, in one
// rewrite, before that frame is over; a frame that changes nothing writes nothing.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

#include "engine/Ticker.h"
#include "ui/ZuAppTestSupport.h"

namespace {

using apptest::AppTest;

// Counts the files renamed into place in a folder under one name (how every rewrite of the
// configuration lands).
class RenameWatch {
public:
    RenameWatch(const std::string& folder, std::string name) : mName(std::move(name)) {
        mFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (mFd >= 0) inotify_add_watch(mFd, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~RenameWatch() {
        if (mFd >= 0) ::close(mFd);
    }
    bool ok() const { return mFd >= 0; }
    // The renames onto the name since the last call.
    int take() {
        int count = 0;
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t n = ::read(mFd, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((e->mask & IN_MOVED_TO) && e->len && mName == e->name) ++count;
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        return count;
    }

private:
    int mFd = -1;
    std::string mName;
};

class ConfigFrames : public AppTest {
protected:
    // One frame, during which `during` runs among the frame's per-frame work.
    void frameDoing(const std::function<void()>& during) {
        eng::ticker().addSystem("config test", [&during](float) { during(); });
        eng::Stage::get().frame(1.0 / 60);
        eng::ticker().removeSystem("config test");
    }
    std::string configText() const { return dir.read(ZuApp::kConfigFileName); }
};

TEST_F(ConfigFrames, AFramesChangesAreWrittenOnceBeforeItEnds) {
    auto app = eng::make<ZuApp>();
    mount(app);
    app->setConfigParam("player_item_3", 5L);  // outside a frame: written at once
    RenameWatch watch(dir.path(), ZuApp::kConfigFileName);
    ASSERT_TRUE(watch.ok()) << std::strerror(errno);

    std::string seenDuring;
    frameDoing([&] {
        app->setConfigParam("player_item_3", 4L);
        app->setConfigParam(ConfigParam::virtualCurrency, 900L);
        app->setConfigParam("music", "0");
        seenDuring = configText();
    });
    // Not yet while the frame ran; on disk once it is over, all three in one rewrite.
    EXPECT_EQ(seenDuring, "<config><player_item_3>5</player_item_3></config>");
    EXPECT_EQ(configText(),
              "<config><player_item_3>4</player_item_3>"
              "<player_virtualCurrency>900</player_virtualCurrency><music>0</music></config>");
    EXPECT_EQ(watch.take(), 1);

    frameDoing([] {});
    EXPECT_EQ(watch.take(), 0);

    // The next start reads what the frame saved.
    auto next = eng::make<ZuApp>();
    EXPECT_EQ(next->getConfigParamAsLong(ConfigParam::virtualCurrency), 900);
    EXPECT_EQ(next->getConfigParamAsLong("player_item_3"), 4);
}

// Going to the background in the middle of a frame, or the application going away in one,
// does not wait for the frame's end.
TEST_F(ConfigFrames, BackgroundAndExitWriteAtOnce) {
    auto app = eng::make<ZuApp>();
    mount(app);
    gZuApp = app.get();  // what init does; the pause reaches the application through it
    std::string afterPause;
    frameDoing([&] {
        app->setConfigParam("music", "1");
        ZuAppPause();
        afterPause = configText();
        ZuAppResume();
    });
    EXPECT_EQ(afterPause, "<config><music>1</music></config>");
    gZuApp = nullptr;

    std::string afterRelease;
    eng::Stage::get().reset();
    {
        auto other = eng::make<ZuApp>();
        frameDoing([&] {
            other->setConfigParam("music", "0");
            other = nullptr;
            afterRelease = configText();
        });
    }
    EXPECT_EQ(afterRelease, "<config><music>0</music></config>");
}

}  // namespace
