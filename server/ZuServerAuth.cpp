/*
 * Makes and checks the secrets of the server: random keys and tokens, their SHA-256 digests,
 * salted password digests, and the installation check run on a request. Every digest and random
 * value is handled as lower-case hexadecimal text. A failure in OpenSSL comes back as an empty
 * string, and ZuServerAuthEqual refuses empty input, so a failed digest can never pass as a match.
 * ZuServerAuthenticate ties these together: it parses the id, asks the storage for the stored
 * hash, then hashes the given key and compares the two.
 */
#include "ZuServerAuth.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

std::string hex(const unsigned char* bytes, size_t n) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 15];
    }
    return out;
}

}  // namespace

std::string ZuServerAuthNewKey() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return "";
    return hex(bytes, sizeof bytes);
}

std::string ZuServerAuthNewToken() {
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return "";
    return hex(bytes, sizeof bytes);
}

namespace {

// The salt goes in as its hexadecimal text, not decoded to bytes. Making and checking a digest
// both do this, and changing only one side would make every stored password fail.
std::string pbkdf2(const std::string& password, const std::string& salt, int rounds) {
    unsigned char out[32];
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          rounds, EVP_sha256(), sizeof out, out) != 1)
        return "";
    return hex(out, sizeof out);
}

}  // namespace

std::string ZuServerAuthPasswordDigest(const std::string& password, int rounds) {
    // A new key doubles as the salt. Being hexadecimal it holds no '$', so the stored string can
    // be cut at that sign again.
    std::string salt = ZuServerAuthNewKey();
    if (salt.empty() || rounds < 1) return "";
    std::string digest = pbkdf2(password, salt, rounds);
    if (digest.empty()) return "";
    return "pbkdf2-sha256$" + std::to_string(rounds) + "$" + salt + "$" + digest;
}

bool ZuServerAuthPasswordMatches(const std::string& password, const std::string& stored) {
    const std::string prefix = "pbkdf2-sha256$";
    if (stored.rfind(prefix, 0) != 0) return false;
    // a is where the rounds start, b the '$' after them, c the '$' after the salt. When b is not
    // found c becomes npos too, so the single test below covers both.
    size_t a = prefix.size(), b = stored.find('$', a), c = b == std::string::npos ? b : stored.find('$', b + 1);
    if (c == std::string::npos) return false;
    auto rounds = ZuServerParseId(stored.substr(a, b - a));
    // The rounds come from the stored text, so they are bounded before use: the cast to int cannot
    // overflow, and one row cannot demand endless work.
    if (!rounds || *rounds < 1 || *rounds > 10000000) return false;
    std::string digest = pbkdf2(password, stored.substr(b + 1, c - b - 1), static_cast<int>(*rounds));
    return ZuServerAuthEqual(digest, stored.substr(c + 1));
}

std::string ZuServerAuthHash(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &n, EVP_sha256(), nullptr) != 1) return "";
    return hex(digest, n);
}

bool ZuServerAuthEqual(const std::string& a, const std::string& b) {
    // CRYPTO_memcmp reads the same number of bytes from both sides, so the lengths must agree
    // first.
    if (a.size() != b.size() || a.empty()) return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::optional<long> ZuServerParseId(const std::string& text) {
    // Eighteen digits stay under the limit of a 64-bit long, about 9.2e18, so the loop cannot
    // overflow. Signs and spaces are refused; leading zeros pass, "007" giving 7.
    if (text.empty() || text.size() > 18) return std::nullopt;
    long n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

ZuServerAuth ZuServerAuthenticate(const ZuServerRequest& req, ZuServerStorage& storage) {
    ZuServerAuth auth;
    bool hasId = req.has("zu_auth_id_inscri"), hasKey = req.has("zu_auth_key");
    std::string idText = req.param("zu_auth_id_inscri"), key = req.param("zu_auth_key");
    if (!hasId && !hasKey) return auth;
    // The game leaves both out until it is registered: empty values mean the same.
    if (idText.empty() && key.empty()) return auth;
    auto id = ZuServerParseId(idText);
    // A key without an id lands here too, since an empty id text does not parse.
    if (!id || key.empty()) {
        auth.status = ZuServerAuth::Status::Malformed;
        return auth;
    }
    bool failed = false;
    auto stored = storage.keyHash(*id, failed);
    // Tested before `stored`, or a database outage would tell a registered game that its key is
    // wrong.
    if (failed) {
        auth.status = ZuServerAuth::Status::Failed;
        return auth;
    }
    // The digest is taken whether or not the player exists, so an unknown id costs the same.
    std::string digest = ZuServerAuthHash(key);
    if (!stored || !ZuServerAuthEqual(digest, *stored)) {
        auth.status = ZuServerAuth::Status::Refused;
        return auth;
    }
    auth.status = ZuServerAuth::Status::Player;
    auth.playerId = *id;
    return auth;
}
