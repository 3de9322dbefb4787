// Promotion codes: coins, bonus lives or boosters, once per player. Codes are kept only as
// digests and never written to the log.
#include <cctype>

#include "ZuServer.h"
#include "ZuServerVouchers.h"

namespace {

constexpr size_t kMaxCode = 64;

}  // namespace

// Groups of 4 letters or digits joined by '-', from an alphabet without the look-alikes 0/O
// and 1/I, 20 random bits a group. Two groups (40 bits) are enough against guessing one
// promotion code through the game's one-call-per-code voucher request.
std::string ZuServerNewTypedCode(int groups) {
    static const char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::string key = ZuServerAuthNewKey();
    if (groups < 1 || groups > 4 || key.size() < 32) return "";
    std::string code;
    for (int i = 0; i < groups * 4; ++i) {
        int v = std::stoi(key.substr(static_cast<size_t>(i) * 2, 2), nullptr, 16);
        if (i > 0 && i % 4 == 0) code += '-';
        code += kAlphabet[v % 32];
    }
    return code;
}

std::string ZuServerVoucherNormalize(const std::string& code) {
    std::string out;
    for (char c : code) {
        unsigned char u = static_cast<unsigned char>(c);
        if (std::isspace(u)) continue;
        out += static_cast<char>(std::toupper(u));
    }
    return out;
}

std::string ZuServerVoucherHash(const std::string& code) {
    return ZuServerAuthHash("voucher:" + ZuServerVoucherNormalize(code));
}

ZuServerAnswer ZuServerVoucherRedeem(const ZuServerRequest& req, ZuServerContext& ctx) {
    ZuServerAuth auth = ZuServerAuthenticate(req, ctx.storage);
    if (auth.status != ZuServerAuth::Status::Player) return ZuServerAuthFailure(auth.status);
    std::string code = ZuServerVoucherNormalize(req.param("voucher"));
    if (code.empty() || code.size() > kMaxCode)
        return ZuServerErrorAnswer(200, kZuServerErrorVoucherUnknown, "This code is not valid.");
    ZuServerVoucher v;
    switch (ctx.storage.redeemVoucher(auth.playerId, ZuServerVoucherHash(code), req.now, v)) {
    case ZuServerVoucherOutcome::Redeemed: break;
    // The game shows error_msg to the player as it stands: plain sentences.
    case ZuServerVoucherOutcome::Unknown:
        return ZuServerErrorAnswer(200, kZuServerErrorVoucherUnknown, "This code is not valid.");
    case ZuServerVoucherOutcome::AlreadyUsed:
        return ZuServerErrorAnswer(200, kZuServerErrorVoucherUsed, "You have already used this code.");
    case ZuServerVoucherOutcome::Expired:
        return ZuServerErrorAnswer(200, kZuServerErrorVoucherExpired, "This code has expired.");
    case ZuServerVoucherOutcome::UsedUp:
        return ZuServerErrorAnswer(200, kZuServerErrorVoucherUsedUp, "This code has been used up.");
    case ZuServerVoucherOutcome::Failed:
        return ZuServerAuthFailure(ZuServerAuth::Status::Failed);
    }
    auto content = ctx.content.current(req.now);
    ZuXmlNode root("root");
    root.appendChild("errors");
    ZuXmlNode* message = root.appendChild("messages")->appendChild("message");
    std::string what;
    auto add = [&what](long n, const char* one, const char* many) {
        if (n <= 0) return;
        if (!what.empty()) what += ", ";
        what += std::to_string(n) + " " + (n == 1 ? one : many);
    };
    add(v.coins, "coin", "coins");
    add(v.lives, "life", "lives");
    add(v.boosterCount, "booster", "boosters");
    ZuXmlNode* title = message->appendChild("title");
    title->setAttrValue("tid", "promoCodeTitle");
    title->setValue("Promo Code");
    ZuXmlNode* subtitle = message->appendChild("subtitle");
    subtitle->setAttrValue("tid", "voucherRedeemed");
    subtitle->setValue("Code redeemed!");
    message->appendChild("description")->setValue("You received " + (what.empty() ? std::string("a gift") : what) + ".");
    message->appendChild("buttons")->appendChild("button")->setAttrValue("tid", "Ok");
    ZuServerAnswer failure;
    if (!ZuServerAppendLoadedPlayer(root, auth.playerId, ctx, req.now, *content, failure)) return failure;
    return ZuServerAnswer::xml(root);
}
