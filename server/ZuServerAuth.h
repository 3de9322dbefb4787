#pragma once
// Installation keys: 128 random bits from OpenSSL's generator, handed to the game once and
// kept by the server only as a SHA-256 digest. A fast digest is the standard safe form for a
// key of that much entropy (nothing to guess from it, unlike a password); the comparison
// runs in constant time so response timing tells nothing about a key.
#include <optional>
#include <string>

#include "ZuServerRequest.h"
#include "ZuServerStorage.h"

// 32 lower-case hexadecimal digits; "" when the generator fails.
std::string ZuServerAuthNewKey();
// SHA-256 as 64 lower-case hexadecimal digits.
std::string ZuServerAuthHash(const std::string& text);
bool ZuServerAuthEqual(const std::string& a, const std::string& b);
// 64 lower-case hexadecimal digits (256 random bits): access tokens; "" when the generator fails.
std::string ZuServerAuthNewToken();

// Passwords are what people choose, so they get the slow salted digest (PBKDF2-HMAC-SHA256)
// that makes guessing from a stolen database costly: "pbkdf2-sha256$ROUNDS$SALT$DIGEST".
std::string ZuServerAuthPasswordDigest(const std::string& password, int rounds);
// Whether `password` gives `stored` (constant-time comparison of the digests).
bool ZuServerAuthPasswordMatches(const std::string& password, const std::string& stored);

struct ZuServerAuth {
    enum class Status {
        Anonymous,  // names no installation
        Player,     // the installation and its key match
        Malformed,  // an id that is not a number, or one of the two without the other
        Refused,    // unknown installation or wrong key
        Failed,     // the database could not be asked
    };
    Status status = Status::Anonymous;
    long playerId = 0;
};

// Checks "zu_auth_id_inscri" and "zu_auth_key" of the request.
ZuServerAuth ZuServerAuthenticate(const ZuServerRequest& req, ZuServerStorage& storage);

// A whole decimal number of at most 18 digits, nothing else; nullopt otherwise.
std::optional<long> ZuServerParseId(const std::string& text);
