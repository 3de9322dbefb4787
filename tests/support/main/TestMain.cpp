// The entry of the test programs: the network on libcurl, as the desktop and the phone
// have it, so the tests that talk to a loopback server go through the real transport.
#include <gtest/gtest.h>

#include "platform/curl/CurlNetwork.h"

int main(int argc, char** argv) {
    eng::useCurlNetwork();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
