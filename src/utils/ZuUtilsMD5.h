#pragma once
// MD5 (RFC 1321) of a byte string: installation identifiers and purchase record signatures.
// The server expects MD5 itself; it is no protection against a determined forger.
#include <string>

// The digest as 32 lower-case hexadecimal digits.
std::string ZuUtilsMD5(const std::string& text);
