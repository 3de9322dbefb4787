// The game talks HTTPS to the server, trusting the certificate authority its setting names;
// a server whose certificate that authority did not sign is refused.
#include <fstream>
#include <string>

#include "online/OnlineTestSupport.h"

namespace {

using online::OnlineTest;
using online::runProgram;

// A certificate authority and a server certificate for 127.0.0.1 it signed, made with the
// openssl program in `dir`; false (with its output) when that failed.
bool makeAuthority(const std::string& dir, const std::string& name, std::string& out) {
    const std::string ca = dir + name + "-ca";
    const std::string server = dir + name + "-server";
    const std::string ext = dir + name + ".ext";
    std::ofstream(ext) << "subjectAltName=IP:127.0.0.1\n";
    const std::vector<std::vector<std::string>> steps = {
        {"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
         "-subj", "/CN=" + name + " test authority", "-keyout", ca + ".key", "-out", ca + ".pem"},
        {"/usr/bin/openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1",
         "-keyout", server + ".key", "-out", server + ".csr"},
        {"/usr/bin/openssl", "x509", "-req", "-in", server + ".csr", "-CA", ca + ".pem", "-CAkey",
         ca + ".key", "-CAcreateserial", "-days", "2", "-extfile", ext, "-out", server + ".pem"},
    };
    for (const auto& step : steps) {
        if (runProgram(step, out) != 0) return false;
    }
    return true;
}

class OnlineTls : public OnlineTest {
protected:
    OnlineTls() {
        std::string out;
        madeAuthorities = makeAuthority(certDir.path(), "good", out) &&
                          makeAuthority(certDir.path(), "other", out);
        opensslOutput = out;
    }
    ~OnlineTls() override { eng::Http::get().setCaFile(""); }

    TempDir certDir;
    bool madeAuthorities = false;
    std::string opensslOutput;
};

TEST_F(OnlineTls, TheGameRegistersOverHttpsWithTheAuthorityOfItsSetting) {
    ASSERT_TRUE(madeAuthorities) << opensslOutput;
    online::ServerProgram tls(serverDir.path() + "tls-",
                              {"--tls-cert", certDir.file("good-server.pem"), "--tls-key",
                               certDir.file("good-server.key")});
    ASSERT_TRUE(tls.start()) << tls.log();
    ASSERT_EQ(tls.url().substr(0, 8), "https://");

    struct Case {
        const char* authority;
        bool registers;
    };
    const Case cases[] = {{"other-ca.pem", false}, {"good-ca.pem", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.authority);
        eng::Http::get().setCaFile(certDir.file(c.authority));
        openGame(tls.url());
        EXPECT_EQ(game->getWebServiceBaseUrl(), tls.url());
        if (c.registers) {
            ASSERT_TRUE(syncUntilIdle()) << tls.log();
            EXPECT_FALSE(game->getServiceParam(ServiceParam::zu_auth_id_inscri).empty());
        } else {
            // Refused before anything is sent: every request fails and waits to be retried.
            ASSERT_TRUE(runUntil([this] { return !game->getParkedWebServices().empty(); }));
            EXPECT_TRUE(game->getServiceParam(ServiceParam::zu_auth_id_inscri).empty());
        }
    }
    EXPECT_NE(tls.admin({"counts"}).find("players 1\n"), std::string::npos);
}

}  // namespace
