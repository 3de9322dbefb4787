/*
 * Checks the MD5 helper against known digests, written as 32 lower-case hexadecimal digits. The
 * inputs cover published examples, lengths around the block boundaries and bytes that are not
 * plain text.
 */
#include "utils/ZuUtilsMD5.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Md5Case {
    // A std::string carries its own length, so a case can contain a zero byte.
    std::string text;
    const char* digest;
};

// MD5 works in blocks of 64 bytes and adds at least one padding byte and an eight-byte length. 55
// + 9 = 64 just fits one block, while 56 spills into a second; 119 and 120 repeat this one block
// later. The case with the zero byte passes its length of 7, since the literal would otherwise end
// at the zero.
TEST(ZuUtilsMD5, KnownAnswers) {
    const Md5Case cases[] = {
        // The test suite of RFC 1321, appendix A.5.
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
         "0",
         "57edf4a22be3c955ac49da2e2107b67a"},
        // Lengths around the padding boundaries (55/56 bytes need one or two final blocks).
        {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
        {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
        {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
        {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
        {std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
        {std::string(119, 'a'), "8a7bd0732ed6a28ce75f6dabc90e1613"},
        {std::string(120, 'a'), "5f61c0ccad4cac44c75ff505e1f1e537"},
        {std::string(128, 'a'), "e510683b3f5ffe4093d021808bc6ff70"},
        // Bytes above 0x7f and an embedded zero are hashed as bytes.
        {std::string("caf\xc3\xa9\0x", 7), "e9c3ce83d071a1a217ebb0371a4d1628"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZuUtilsMD5(c.text), c.digest) << "length " << c.text.size();
    }
}

}  // namespace
