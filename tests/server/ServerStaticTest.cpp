// Files served under "/" beside the web services (the browser build's page): what a path
// may name, what lies outside the folder never being reachable however the path is
// written, and the media types the browser needs.
#include <httplib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ServerTestSupport.h"

namespace {

// A served folder "site/" and, beside it, a file that must never be served.
class ServerStatic : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.write("site/index.html", "<p>page</p>"));
        ASSERT_TRUE(dir.write("site/game.wasm", std::string("\0asm\1\0\0\0", 8)));
        ASSERT_TRUE(dir.write("site/sub/page.js", "let a = 1;"));
        ASSERT_TRUE(dir.write("site/.hidden", "hidden"));
        ASSERT_TRUE(dir.write("secret.txt", "secret"));
        ASSERT_EQ(symlink(dir.file("secret.txt").c_str(), dir.file("site/link.txt").c_str()), 0);
        ASSERT_EQ(symlink(dir.path().c_str(), dir.file("site/up").c_str()), 0);
        site = dir.file("site");
    }
    ZuServerAnswer fetch(const std::string& path, const std::string& method = "GET") const {
        ZuServerRequest req;
        req.method = method;
        req.path = path;
        return ZuServerStaticFile(req, site);
    }
    TempDir dir;
    std::string site;
};

TEST_F(ServerStatic, ServesPlainNamesBelowTheFolder) {
    struct Case {
        const char* path;
        const char* body;
        const char* type;
    };
    const Case cases[] = {
        {"/", "<p>page</p>", "text/html; charset=utf-8"},
        {"/index.html", "<p>page</p>", "text/html; charset=utf-8"},
        {"/sub/page.js", "let a = 1;", "text/javascript; charset=utf-8"},
    };
    for (const Case& c : cases) {
        const ZuServerAnswer a = fetch(c.path);
        EXPECT_EQ(a.status, 200) << c.path;
        EXPECT_EQ(a.body, c.body) << c.path;
        EXPECT_EQ(a.contentType, c.type) << c.path;
    }
    // Binary content comes back byte for byte, zero bytes included, with the type the
    // browser's streaming compiler insists on.
    const ZuServerAnswer wasm = fetch("/game.wasm");
    EXPECT_EQ(wasm.status, 200);
    EXPECT_EQ(wasm.body, std::string("\0asm\1\0\0\0", 8));
    EXPECT_EQ(wasm.contentType, "application/wasm");
}

TEST_F(ServerStatic, RefusesEveryWayOutAndWhatIsNoFile) {
    const std::string missing = fetch("/missing.html").body;
    const char* paths[] = {
        "/../secret.txt",          // climbing out
        "/sub/../../secret.txt",   // climbing out from below
        "/sub/../index.html",      // ".." even where it would stay inside
        "/./index.html",           // "." parts
        "/link.txt",               // a link to a file outside
        "/up/secret.txt",          // through a link to a folder outside
        "/.hidden",                // hidden files
        "/sub",                    // a folder
        "/sub/",                   // a folder without an index
        "/sub//page.js",           // empty parts
        "/sub\\..\\..\\secret.txt",  // backslashes
        "index.html",              // not a path
        "",
    };
    for (const char* path : paths) {
        const ZuServerAnswer a = fetch(path);
        EXPECT_EQ(a.status, 404) << path;
        // The same answer as for a missing file: nothing is learnt about what exists.
        EXPECT_EQ(a.body, missing) << path;
        EXPECT_EQ(a.body.find("secret"), std::string::npos) << path;
    }
    // A zero byte would end the name early on the disk.
    EXPECT_EQ(fetch(std::string("/index.html\0.png", 16)).status, 404);
    EXPECT_EQ(fetch("/index.html", "POST").status, 405);
    EXPECT_EQ(fetch("/missing.html", "POST").status, 404);
}

TEST_F(ServerStatic, TheRouterServesFilesOnlyBesideTheServices) {
    ServerWorld world("sqlite");
    ASSERT_TRUE(world.ready());
    ZuServerRequest req = world.get("/index.html", {});
    // Without a folder nothing but the services answers.
    EXPECT_EQ(world.send(req).status, 404);
    world.ctx->settings.staticDir = site;
    const ZuServerAnswer page = world.send(req);
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.body, "<p>page</p>");
    // Service paths keep the services' own answers, even where the folder has a file.
    ASSERT_TRUE(dir.write("site/m/world.php", "not the world"));
    ASSERT_TRUE(dir.write("site/m/other.php", "not a service"));
    EXPECT_NE(world.send(world.get("/m/world.php", {})).body, "not the world");
    const ZuServerAnswer unknown = world.send(world.get("/m/other.php", {}));
    EXPECT_EQ(unknown.status, 404);
    EXPECT_NE(ServerTestRoot(unknown).getChildByType("errors"), nullptr) << unknown.body;
}

TEST_F(ServerStatic, TheProgramServesTheFolderOverLoopback) {
    ServerProcess server({"--db", "sqlite:" + dir.file("s.sqlite"), "--content",
                          std::string(MORSELMAW_SOURCE_DIR) + "/data", "--static", site},
                         dir.file("log.txt"));
    ASSERT_TRUE(server.started()) << server.log();
    httplib::Client client("127.0.0.1", server.port());
    auto page = client.Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->body, "<p>page</p>");
    auto wasm = client.Get("/game.wasm");
    ASSERT_TRUE(wasm);
    EXPECT_EQ(wasm->get_header_value("Content-Type"), "application/wasm");
    // Escapes are decoded before the path is judged, so encoding a climb does not help.
    for (const char* target : {"/%2e%2e/secret.txt", "/..%2fsecret.txt", "/sub/%2e%2e/%2e%2e/secret.txt",
                               "/%2E%2E%2Fsecret.txt"}) {
        auto r = client.Get(target);
        ASSERT_TRUE(r) << target;
        EXPECT_EQ(r->status, 404) << target;
        EXPECT_EQ(r->body.find("secret"), std::string::npos) << target;
    }
    std::string out;
    EXPECT_NE(ServerTestRunProgram({"--db", "sqlite:" + dir.file("t.sqlite"), "--static", dir.file("nowhere")}, out), 0);
    EXPECT_NE(out.find("cannot serve the static folder"), std::string::npos) << out;
}

}  // namespace
