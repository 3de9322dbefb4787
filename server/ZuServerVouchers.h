#pragma once
// Promotion codes as the players type them and as the server keeps them.
#include <string>

// Upper case, blanks removed: "abcd-123 " and "ABCD-123" are one code.
std::string ZuServerVoucherNormalize(const std::string& code);
// The digest stored and looked up instead of the code.
std::string ZuServerVoucherHash(const std::string& code);
// A random code players can type: `groups` groups of 4 ("ABCD-2345" with 2, 40 bits; at
// most 4), without the look-alikes 0/O, 1/I; "" when the generator fails.
std::string ZuServerNewTypedCode(int groups = 2);
