// Answers no real server sends: the game reads them as broken answers and plays on.
#include <gtest/gtest.h>

#include <string>

#include "online/OnlineTestSupport.h"
#include "support/LoopbackHttpServer.h"

namespace {

using online::OnlineTest;

// Every request, the first start-up one included, is answered with a document nested
// 400,000 deep (2.8 MB). It used to overflow the stack; now the parse stops at its depth
// bound and the start-up goes on without the answer.
TEST_F(OnlineTest, AnAnswerNestedWithoutEndIsABrokenAnswer) {
    std::string deep = "<root>";
    for (int i = 0; i < 400000; ++i) deep += "<a>";
    for (int i = 0; i < 400000; ++i) deep += "</a>";
    deep += "</root>";
    test::LoopbackHttpServer hostile(
        [&deep](const test::HttpExchange&) { return test::HttpReply::ok(deep); });
    ASSERT_TRUE(hostile.running());
    openGame(hostile.baseUrl());
    ASSERT_TRUE(runUntil([&] { return hostile.requestCount() > 0 && !game->isProgressActive(); },
                         30));
    runUntil([] { return false; }, 1);
    // Still a game: its catalogue from the packaged files, a level that opens.
    ASSERT_NE(game->getLevelInfo(1), nullptr);
    EXPECT_TRUE(game->getLevelInfo(1)->declared);
}

}  // namespace
