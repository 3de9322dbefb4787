/*
 * Runs the server's administration commands from a list of words, writing results to one stream
 * and complaints to another. ZuServerAdminRun picks the command by its first word and passes the
 * whole list on, so a handler finds its own arguments from index 1. Publishing works on folders
 * alone; the other commands share one storage, opened once the command name has been recognised.
 * Return values serve as exit codes: 0 for done, 1 for an operation that failed, 2 for a command
 * line that was wrong.
 */
#include "ZuServerAdmin.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

#include "ZuServer.h"
#include "ZuServerAuth.h"
#include "ZuServerVouchers.h"

namespace {

// Leaves `out` as it was when the text does not parse, so a caller's preset value survives a
// failure.
bool number(const std::string& text, long& out) {
    auto n = ZuServerParseId(text);
    if (n) out = *n;
    return n.has_value();
}

// "YYYY-MM-DD" (midnight UTC) or seconds since the epoch.
bool parseDate(const std::string& text, long& out) {
    // Plain seconds are tried first; only text that is no number goes on to the calendar form.
    if (number(text, out)) return true;
    std::tm tm{};
    // `strptime` returns where it stopped reading, so anything left after the day makes the date
    // invalid. The zeroed `tm` supplies midnight, and `timegm` reads it as UTC whatever the
    // machine's time zone: the day after the epoch gives 86400.
    const char* end = strptime(text.c_str(), "%Y-%m-%d", &tm);
    if (!end || *end) return false;
    out = static_cast<long>(timegm(&tm));
    return true;
}

// Collects option and value pairs into a voucher, then stores it under the digest of its
// normalized code. Nothing is written until all options have parsed and the voucher is known to
// give something.
int voucherAdd(const std::vector<std::string>& a, ZuServerStorage& storage, std::ostream& out, std::ostream& err) {
    ZuServerVoucher v;
    std::string code;
    for (size_t i = 1; i < a.size(); ++i) {
        const std::string& o = a[i];
        // Every option takes a value, so one in last place is an error. This check also keeps
        // `a[++i]` below inside the list.
        bool last = i + 1 >= a.size();
        if (last) {
            err << "admin voucher-add: " << o << " needs a value\n";
            return 2;
        }
        const std::string& value = a[++i];
        bool ok = true;
        if (o == "--code") {
            code = value;
        } else if (o == "--coins") {
            ok = number(value, v.coins);
        } else if (o == "--lives") {
            ok = number(value, v.lives);
        } else if (o == "--booster") {
            size_t colon = value.find(':');
            // "3:2" gives kind 3 and count 2. The test for the colon must come first: without one,
            // `npos + 1` wraps to 0 and the whole text would be read as the count.
            ok = colon != std::string::npos && number(value.substr(0, colon), v.boosterKind) &&
                 number(value.substr(colon + 1), v.boosterCount);
        } else if (o == "--expires") {
            ok = parseDate(value, v.expiresAt);
        } else if (o == "--max-uses") {
            ok = number(value, v.maxUses);
        } else {
            err << "admin voucher-add: unknown option " << o << "\n";
            return 2;
        }
        if (!ok) {
            err << "admin voucher-add: bad value for " << o << "\n";
            return 2;
        }
    }
    // Only the booster's count is looked at, so a booster with count 0 does not count as a gift.
    if (v.coins == 0 && v.lives == 0 && v.boosterCount == 0) {
        err << "admin voucher-add: give --coins, --lives or --booster KIND:COUNT\n";
        return 2;
    }
    if (code.empty()) code = ZuServerNewTypedCode();
    // The length limit applies to the normalized form, which is also what gets hashed and printed.
    // A typed code that normalizes to nothing is refused here.
    std::string normal = ZuServerVoucherNormalize(code);
    if (normal.empty() || normal.size() > 64) {
        err << "admin voucher-add: a code has 1 to 64 characters\n";
        return 2;
    }
    v.codeHash = ZuServerVoucherHash(normal);
    if (!storage.addVoucher(v, static_cast<long>(std::time(nullptr)))) {
        err << "admin voucher-add: not stored (is the code already in use?)\n";
        return 1;
    }
    // The only time the code is shown: the server keeps its digest.
    out << normal << "\n";
    return 0;
}

// Prints the same `player` element the game receives, followed by a line of registration data.
int playerShow(const std::vector<std::string>& a, ZuServerStorage& storage, const std::string& contentDir,
               std::ostream& out, std::ostream& err) {
    long id = 0;
    if (a.size() != 2 || !number(a[1], id)) {
        err << "admin player: give one player id\n";
        return 2;
    }
    bool failed = false;
    auto p = storage.loadPlayer(id, failed);
    // `failed` tells a database error from an id that has no player; both return an empty result.
    if (!p) {
        err << (failed ? "admin player: the database cannot be read\n" : "admin player: no such player\n");
        return 1;
    }
    std::string error;
    auto content = ZuServerContent::load(contentDir, error);
    // Stands in when the content folder does not load, so a player can still be looked at without
    // a catalogue.
    ZuServerContent empty;
    ZuXmlNode root("root");
    ZuServerAppendPlayer(root, *p, content ? *content : empty, static_cast<long>(std::time(nullptr)));
    // The root held nothing before the append, so child 0 is the player element.
    out << root.getChildByIndex(0)->serialize() << "\n";
    out << "device " << p->deviceId << ", registered " << p->createdAt << ", last seen " << p->lastSeenAt << "\n";
    return 0;
}

int friendsAdd(const std::vector<std::string>& a, ZuServerStorage& storage, std::ostream& out, std::ostream& err) {
    long x = 0, y = 0;
    if (a.size() != 3 || !number(a[1], x) || !number(a[2], y) || x == y) {
        err << "admin friends-add: give two different account ids\n";
        return 2;
    }
    bool already = false;
    if (!storage.makeFriends(x, y, static_cast<long>(std::time(nullptr)), already)) {
        err << "admin friends-add: no such account, or the database cannot be written\n";
        return 1;
    }
    out << "accounts " << x << " and " << y << (already ? " were friends already\n" : " are friends now\n");
    return 0;
}

// Prints an account with its friends on one line. Both lookups must succeed before anything is
// written to `out`.
int accountShow(const std::vector<std::string>& a, ZuServerStorage& storage, std::ostream& out, std::ostream& err) {
    long id = 0;
    if (a.size() != 2 || !number(a[1], id)) {
        err << "admin account: give one account id\n";
        return 2;
    }
    bool failed = false;
    auto account = storage.loadAccount(id, failed);
    auto friends = account ? storage.friendsOf(id, 0) : std::nullopt;
    if (!account || !friends) {
        // An account that was found means the friends lookup is what failed, hence a read error
        // even with `failed` unset.
        err << (failed || account ? "admin account: the database cannot be read\n" : "admin account: no such account\n");
        return 1;
    }
    out << "account " << account->id << " \"" << account->name << "\", made " << account->createdAt << "\n";
    out << friends->size() << " friends";
    // Comparing addresses with the first element picks the separator: ": " before the first
    // friend, ", " before the others. With no friends the loop does not run, so `front()` is not
    // called on an empty list.
    for (const auto& f : *friends) out << (&f == &friends->front() ? ": " : ", ") << f.id << " \"" << f.name << "\"";
    out << "\n";
    return 0;
}

// Reads the bytes unchanged. An empty file gives an empty string and true; false means the file
// could not be opened.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// A level's definition without its version, to tell a real change from a re-save.
std::string definition(ZuXmlNode level) {
    // `level` is a copy, so the erasing leaves the caller's node alone. Names and values are
    // parallel lists and must lose the same index. Stepping back rechecks the slot the next
    // attribute moved into; at index 0 the unsigned wrap is undone by the loop's increment.
    for (size_t i = 0; i < level.attrNames.size(); ++i) {
        if (level.attrNames[i] == "last_update_config") {
            level.attrNames.erase(level.attrNames.begin() + static_cast<long>(i));
            level.attrValues.erase(level.attrValues.begin() + static_cast<long>(i));
            --i;
        }
    }
    return level.serialize();
}

}  // namespace

// Checks the source, raises level versions against what the target holds now, gathers all files in
// memory, writes them under temporary names, and then renames them into place.
bool ZuServerPublishContent(const std::string& source, const std::string& target, std::ostream& out,
                            std::string& error) {
    auto fresh = ZuServerContent::load(source, error);
    if (!fresh) return false;
    std::string ignored;
    // Without loadable content in the target, as on a first publication, there is nothing to
    // compare with and the versions stay as the source has them.
    auto old = ZuServerContent::load(target, ignored);

    std::string levelsText;
    if (!readFile(source + "/levels.xml", levelsText)) {
        error = "levels.xml cannot be read";
        return false;
    }
    ZuXml doc;
    doc.read(levelsText, false);
    ZuXmlNode* root = doc.getRootNode()->getChildByType("root");
    ZuXmlNode* levels = root ? root->getChildByType("levels") : nullptr;
    std::string bumped;
    if (levels && old) {
        for (ZuXmlNode& l : levels->children) {
            long id = l.getAttrValue("id", -1L);
            auto before = old->levels.find(id);
            // A level the target does not have yet keeps its own version.
            if (before == old->levels.end()) continue;
            long was = before->second.getAttrValue("last_update_config", 0L);
            long now = l.getAttrValue("last_update_config", 0L);
            // A version never goes down for a level already published. From 5, an unchanged level
            // marked 3 is published as 5, a changed one marked 5 becomes 6, and one marked 7 stays
            // 7.
            long version = now > was ? now : was;
            if (definition(l) != definition(before->second) && now <= was) {
                version = was + 1;
                bumped += (bumped.empty() ? "" : ", ") + std::to_string(id);
            }
            // Changes the parsed document, which is serialized below as the published levels.xml;
            // the source file is not touched.
            l.setAttrValue("last_update_config", version);
        }
    }

    std::vector<std::pair<std::string, std::string>> files;  // name, bytes
    files.emplace_back("levels.xml", root ? root->serialize() : levelsText);
    std::vector<std::string> names = {"world.xml", "shop.xml", "langues.xml"};
    for (const auto& t : fresh->texts) names.push_back(t.first);
    // Everything is read before the target is touched, so an unreadable source file ends the run
    // with the old content in place.
    for (const auto& n : names) {
        std::string bytes;
        if (!readFile(source + "/" + n, bytes)) {
            error = n + " cannot be read";
            return false;
        }
        files.emplace_back(n, bytes);
    }
    // The result is not checked because the folder usually exists; if it could not be made,
    // opening the first temporary file fails.
    mkdir(target.c_str(), 0755);
    // The temporary files lie in the target folder itself, so the later rename stays on one file
    // system and swaps each file in whole.
    for (const auto& f : files) {
        std::string tmp = target + "/." + f.first + ".publishing";
        std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
        o << f.second;
        // Buffered bytes may only fail on their way to the disk, so the stream is flushed before
        // its state is tested.
        o.flush();
        if (!o) {
            error = "cannot write " + tmp;
            return false;
        }
    }
    // Renaming starts only after every temporary file has been written, so a full disk is noticed
    // while the old files still stand.
    for (const auto& f : files) {
        std::string tmp = target + "/." + f.first + ".publishing";
        if (std::rename(tmp.c_str(), (target + "/" + f.first).c_str()) != 0) {
            error = "cannot replace " + f.first;
            return false;
        }
    }
    out << "published " << files.size() << " files to " << target << "\n";
    if (!bumped.empty()) out << "new versions of levels " << bumped << "\n";
    return true;
}

// Shown when no command or an unknown one is given. Keep it in step with the options of
// `voucherAdd` and the commands of `ZuServerAdminRun`.
const char* ZuServerAdminUsage() {
    return "Administration: morselmaw-server admin [--db URL] [--content DIR] COMMAND\n"
           "  voucher-add [--code CODE] [--coins N] [--lives N] [--booster KIND:COUNT]\n"
           "              [--expires YYYY-MM-DD|SECONDS] [--max-uses N]\n"
           "                     adds a promotion code (a random one without --code) and prints it;\n"
           "                     each player can use a code once; --max-uses caps all players' uses\n"
           "  publish DIR        checks the content folder DIR and copies it over --content; levels\n"
           "                     whose definition changed get a higher last_update_config\n"
           "  player ID          prints the player record of an installation\n"
           "  account ID         prints an account of the social network and its friends\n"
           "  friends-add A B    makes the accounts A and B friends\n"
           "  counts             prints the number of players, results, codes and crash reports\n"
           "  crashes [N]        prints the N (10) newest crash reports\n";
}

int ZuServerAdminRun(const std::vector<std::string>& args, const std::string& dbUrl,
                     const std::string& contentDir, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        err << ZuServerAdminUsage();
        return 2;
    }
    const std::string& cmd = args[0];
    if (cmd == "publish") {
        if (args.size() != 2) {
            err << "admin publish: give the folder to publish\n";
            return 2;
        }
        std::string error;
        if (!ZuServerPublishContent(args[1], contentDir, out, error)) {
            err << "admin publish: " << error << "; nothing was replaced\n";
            return 1;
        }
        return 0;
    }
    // Refuses a mistyped command before the database is opened. A new command needs both a name
    // here and a branch below: one listed here without a branch would fall through to the crash
    // reports at the end.
    if (cmd != "voucher-add" && cmd != "player" && cmd != "counts" && cmd != "crashes" && cmd != "account" &&
        cmd != "friends-add") {
        err << "admin: unknown command " << cmd << "\n" << ZuServerAdminUsage();
        return 2;
    }
    std::string error;
    auto storage = ZuServerStorage::open(dbUrl, error);
    if (!storage) {
        err << "admin: " << error << "\n";
        return 1;
    }
    if (cmd == "voucher-add") return voucherAdd(args, *storage, out, err);
    if (cmd == "player") return playerShow(args, *storage, contentDir, out, err);
    if (cmd == "account") return accountShow(args, *storage, out, err);
    if (cmd == "friends-add") return friendsAdd(args, *storage, out, err);
    if (cmd == "counts") {
        auto n = storage->counts();
        if (!n) {
            err << "admin counts: the database cannot be read\n";
            return 1;
        }
        out << "players " << n->players << "\nresults " << n->results << "\nflushed records " << n->flushes
            << "\npromotion codes " << n->vouchers << "\npromotion codes used " << n->voucherUses
            << "\ncrash reports " << n->crashReports << "\n";
        return 0;
    }
    // What remains is "crashes"; without a number it prints up to 10 reports.
    long limit = 10;
    if (args.size() > 1 && !number(args[1], limit)) {
        err << "admin crashes: N must be a number\n";
        return 2;
    }
    for (const auto& r : storage->recentCrashReports(static_cast<int>(limit))) {
        out << "at " << r.now << " player " << r.playerId << " device " << r.deviceId << " " << r.os << " "
            << r.appVersion << "\n  " << r.content << "\n";
    }
    return 0;
}
