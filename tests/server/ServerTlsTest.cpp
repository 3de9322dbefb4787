// HTTPS: with a certificate and key the server answers over TLS on loopback, and a plain
// HTTP request to that port gets no game answer.
#include <httplib.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "ServerTestSupport.h"

namespace {

TEST(ServerTls, ServesHttpsWithTheGivenCertificate) {
    TempDir dir;
    // A throw-away self-signed certificate for 127.0.0.1, made for this test only.
    std::string cert = dir.file("cert.pem"), key = dir.file("key.pem");
    std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " + key +
                       " -out " + cert + " >" + dir.file("openssl.log") + " 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0) << dir.read("openssl.log");
    ServerProcess p({"--db", "sqlite:" + dir.file("s.sqlite"), "--tls-cert", cert, "--tls-key", key},
                    dir.file("log.txt"));
    ASSERT_TRUE(p.started()) << p.log();
    EXPECT_NE(p.log().find("https://127.0.0.1:"), std::string::npos) << p.log();

    httplib::SSLClient tls("127.0.0.1", p.port());
    tls.set_ca_cert_path(cert.c_str());
    tls.enable_server_certificate_verification(true);
    auto r = tls.Get("/m/app_open.php?device_id=dev&os=android&version=1.21&push_token=&type=1&");
    ASSERT_TRUE(r) << httplib::to_string(r.error());
    EXPECT_EQ(r->status, 200);
    EXPECT_NE(r->body.find("<id_inscri>"), std::string::npos);

    httplib::Client plain("127.0.0.1", p.port());
    plain.set_read_timeout(5, 0);
    auto clear = plain.Get("/m/app_open.php?device_id=dev2&os=android&version=1.21&push_token=&type=1&");
    EXPECT_TRUE(!clear || clear->body.find("<id_inscri>") == std::string::npos);
}

}  // namespace
