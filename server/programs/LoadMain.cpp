// morselmaw-server-load: simulated players against a server on this machine, phase by phase
// (registration, app open, results upload, catalogue fetches, whole sessions), each for a
// bounded time, with the rate, latency percentiles and errors of each phase.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "ZuServerAuth.h"
#include "ZuServerHttp.h"
#include "utils/ZuJson.h"
#include "utils/ZuXml.h"

namespace {

// Simulates many players at once, each a worker with its own HTTP connection and the credentials
// it has gathered. The entry point checks the options, opens every connection in turn, prepares
// accounts and friendships if the social phase is wanted, then runs the phases one by one. In a
// phase each thread drives one worker and fills its own tally, and the tallies are merged only
// after all threads have been joined, so neither needs a lock. Workers outlive the phases: a
// player registered in one is reused in the next.
const char* kUsage =
    "Usage: morselmaw-server-load --url http://127.0.0.1:PORT [OPTIONS]\n"
    "\n"
    "Simulates players against a morselmaw-server on this machine (loopback addresses only).\n"
    "Each player is one thread with its own connection. Phases run one after the other:\n"
    "  register   new installations (app open without credentials)\n"
    "  app_open   app opens of the registered installations\n"
    "  flush      one level result uploaded per request\n"
    "  catalogue  shop and world downloads\n"
    "  session    app open, results upload after the level, world download, in turn\n"
    "  social     linked players with five friends each: friends' ranking, send-lives list,\n"
    "             pending requests and a life sent to the friends, in turn (the accounts are\n"
    "             made, linked and befriended before the phase, not measured)\n"
    "\n"
    "  --players N      simultaneous players (200, at most 2000)\n"
    "  --seconds S      length of each phase (5, at most 120)\n"
    "  --phases LIST    phases to run, joined by ',' (all)\n"
    "  --rate N         requests per second of all players together, evenly paced (0: each\n"
    "                   player sends its next request as soon as it has the answer)\n"
    "  --help           this text\n";

using Clock = std::chrono::steady_clock;

// State carried from request to request. An empty `id` means not registered yet; the token,
// account and friend code stay empty unless the social setup has run.
struct Player {
    std::string device, id, key;
    std::string token, account, friendCode;
    std::string friends;  // account ids joined by the encoded comma, as the game sends them
    // Must not repeat for one player, because the server applies a flush id only once. It restarts
    // at 0 only when a new id is received.
    long nextFlushId = 0;
    long level = 1;
};

// One per thread and phase. Failed requests are in `ms` too, so the percentiles cover them.
struct Tally {
    long requests = 0, errors = 0;
    std::vector<double> ms;
};

bool contains(const std::string& body, const char* what) { return body.find(what) != std::string::npos; }

// The text after the first `open` up to the next `close`: "12" from <account id="12"> with the
// account markers. A missing marker gives "", the same as an empty value, and callers treat both
// as a failure.
std::string between(const std::string& body, const std::string& open, const std::string& close) {
    size_t a = body.find(open);
    if (a == std::string::npos) return "";
    a += open.size();
    size_t b = body.find(close, a);
    return b == std::string::npos ? "" : body.substr(a, b - a);
}

// Ends with '&' so that callers can append further parameters directly.
std::string authQuery(const Player& p) {
    return "zu_auth_id_inscri=" + p.id + "&zu_auth_key=" + p.key + "&device_id=" + p.device +
           "&os=android&version=1.21&";
}

// One game_end record as the game uploads it after a level, made with the game's writer.
std::string flushBody(Player& p) {
    ZuXmlNode data("flush_data");
    ZuXmlNode* r = data.appendArrayItem();
    // The id is used up when the record is built, not when it is accepted: after a failed upload
    // the next record goes out under a new id.
    r->appendChild("flush_id")->setValue(p.nextFlushId++);
    r->appendChild("type")->setValue("game_end");
    ZuXmlNode* d = r->appendChild("data");
    d->appendChild("id_level")->setValue(p.level);
    d->appendChild("id_version")->setValue(1L);
    d->appendChild("type_life")->setValue(0L);
    d->appendChild("score_infos_total")->setValue(5000L);
    d->appendChild("win")->setValue(1L);
    d->appendChild("item_used");
    // Levels cycle through 1 to 230: 229 gives 230, and 230 gives 230 % 230 + 1 = 1.
    p.level = p.level % 230 + 1;
    std::string out;
    ZuJsonSerializerAppendChar(out, '{');
    ZuJsonSerializerAppendObjectBegin(out, "config_data");
    ZuJsonSerializerAppendValue(out, "call_locale_date", 1700000000L);
    ZuJsonSerializerAppendChar(out, ',');
    ZuJsonSerializerAppendValue(out, "device_id", p.device);
    ZuJsonSerializerAppendObjectEnd(out);
    ZuJsonSerializerAppendChar(out, ',');
    // The flush_data array follows config_data inside the same outer object, hence the comma
    // written by hand just before.
    out += data.getAsJsonUrl();
    ZuJsonSerializerAppendChar(out, '}');
    return "data=" + out + "&";
}

// Used by one thread at a time, so its members have no lock. The one access across workers is in
// `befriend`, which reads another worker's account and friend code after the setup pass that
// writes them has ended.
class Worker {
public:
    Worker(const std::string& host, int port, int index) : mClient(host, port), mIndex(index) {
        mClient.set_keep_alive(true);
        // As the game's HTTP client does: a POST's body is not held back behind its headers.
        mClient.set_tcp_nodelay(true);
        mClient.set_connection_timeout(5, 0);
        // A phase ends only when its threads are joined, so a server that stops answering can hold
        // it well past its set length.
        mClient.set_read_timeout(30, 0);
        mPlayer.device = "load-" + std::to_string(index) + "-0";
    }

    // Opens the connection before any phase, so phases measure requests, not connecting.
    bool warm() { return get("/m/seed/langues.php?code_langue=en&os=android&", "<languages"); }

    // One request of `phase`; true when the answer is what the game expects.
    bool step(const std::string& phase) {
        // In this phase every step makes a new installation, replacing the worker's former id and
        // key.
        if (phase == "register") return registerOnce();
        // The other phases register on demand. When the register phase was left out, a worker's
        // first step therefore times two requests as one.
        if (mPlayer.id.empty() && !registerOnce()) return false;
        if (phase == "app_open") return appOpen();
        if (phase == "flush") return flush();
        if (phase == "social") return social();
        // Starts with the world download when the count is even, then alternates with the shop.
        if (phase == "catalogue") return (mCount++ % 2) ? get("/m/shop.php?" + authQuery(mPlayer), "<products")
                                                       : get("/m/world.php?" + authQuery(mPlayer), "<worlds");
        // session: app open, level result, world, in turn
        switch (mCount++ % 3) {
        // `mCount` is shared with the catalogue and social phases and never reset, so a worker may
        // enter the cycle at any of its three requests.
        case 0: return appOpen();
        case 1: return flush();
        default: return get("/m/world.php?" + authQuery(mPlayer), "<worlds");
        }
    }

    // Before the social phase: an account (made the first time, logged into on later runs),
    // the installation linked to it, and a friend code for the others.
    bool socialSetup() {
        // The steps depend on each other: the link needs both the installation's credentials and
        // the login's token, and the friend code needs the token. The first failure ends the setup
        // for this player.
        if (mPlayer.id.empty() && !registerOnce()) return false;
        auto r = mClient.Post("/m/login.php", "name=load-" + std::to_string(mIndex) + "&password=load-password&",
                              "application/x-www-form-urlencoded");
        if (!r || r->status != 200) return false;
        mPlayer.token = between(r->body, "<access_token>", "</access_token>");
        mPlayer.account = between(r->body, "<account id=\"", "\"");
        if (mPlayer.token.empty() || mPlayer.account.empty()) return false;
        // The answer has to show the installation as no longer virtual, which proves that the link
        // took effect and not just that the request was answered.
        if (!get("/m/fb_connect.php?" + authQuery(mPlayer) + "access_token=" + mPlayer.token + "&", "isVirtualUser=\"0\""))
            return false;
        r = mClient.Get(("/m/friend_code.php?access_token=" + mPlayer.token + "&").c_str());
        mPlayer.friendCode = r && r->status == 200 ? between(r->body, "code=\"", "\"") : "";
        return !mPlayer.friendCode.empty();
    }
    bool befriend(const Worker& other) {
        if (!get("/m/friend_add.php?access_token=" + mPlayer.token + "&code=" + other.mPlayer.friendCode + "&",
                 "<friend "))
            return false;
        // Only accounts added successfully are listed. Ids 7 and 8 become "7%2C8", already encoded
        // because the list goes into a query string as it is.
        mPlayer.friends += (mPlayer.friends.empty() ? "" : "%2C") + other.mPlayer.account;
        return true;
    }

private:
    bool social() {
        switch (mCount++ % 4) {
        case 0:
            // Moves on before asking, so successive rankings are for different levels; a worker
            // still at level 1 asks for level 2 first.
            mPlayer.level = mPlayer.level % 230 + 1;
            return get("/m/friends_top_ranking.php?" + authQuery(mPlayer) + "level_id=" + std::to_string(mPlayer.level) +
                           "&",
                       "<friends>");
        case 1: return get("/m/credits_share.php?" + authQuery(mPlayer), "<friends>");
        case 2: return get("/m/requests.php?" + authQuery(mPlayer), "<requests");
        default: return get("/m/invitations.php?" + authQuery(mPlayer) + "type=3&tos=" + mPlayer.friends + "&", "<invitations ");
        }
    }
    bool registerOnce() {
        // Each attempt uses a new device name, such as load-7-0 then load-7-1 for worker 7, so the
        // server sees another installation.
        mPlayer.device = "load-" + std::to_string(mIndex) + "-" + std::to_string(mRegistrations++);
        auto r = mClient.Get(("/m/app_open.php?device_id=" + mPlayer.device +
                              "&os=android&version=1.21&push_token=&type=1&").c_str());
        if (!r || r->status != 200) return false;
        std::string id = between(r->body, "<id_inscri>", "</id_inscri>");
        std::string key = between(r->body, "<zu_key>", "</zu_key>");
        // Credentials are stored only when both parts are there and the key has its full 32
        // characters.
        if (id.empty() || key.size() != 32) return false;
        mPlayer.id = id;
        mPlayer.key = key;
        // Flush ids are counted per player, so a new player starts again from 0.
        mPlayer.nextFlushId = 0;
        return true;
    }
    bool appOpen() {
        auto r = mClient.Get(("/m/app_open.php?" + authQuery(mPlayer) + "push_token=&type=3&").c_str());
        return r && r->status == 200 && contains(r->body, "<id_inscri>");
    }
    bool flush() {
        std::string body = flushBody(mPlayer);
        auto r = mClient.Post(("/m/flush.php?" + authQuery(mPlayer)).c_str(), body,
                              "application/x-www-form-urlencoded");
        // Status 200 alone is not enough: the body must also report success, otherwise the step
        // counts as an error.
        return r && r->status == 200 && contains(r->body, "success=\"1\"");
    }
    // No answer, another status and a body without `expect` all count as the same failure.
    bool get(const std::string& target, const char* expect) {
        auto r = mClient.Get(target.c_str());
        return r && r->status == 200 && contains(r->body, expect);
    }

    httplib::Client mClient;
    int mIndex;
    Player mPlayer;
    long mRegistrations = 0;
    long mCount = 0;
};

// Picks the nearest rank without a full sort: for 200 values and p = 0.99, 0.99 * 199 + 0.5 =
// 197.51 gives index 197. It reorders `v`, which does not disturb a second call with another p. An
// empty list gives 0.
double percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    size_t k = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k];
}

bool parseUrl(const std::string& url, std::string& host, int& port) {
    const std::string prefix = "http://";
    if (url.rfind(prefix, 0) != 0) return false;
    std::string rest = url.substr(prefix.size());
    while (!rest.empty() && rest.back() == '/') rest.pop_back();
    // The last colon separates the port, so a host that contains colons itself stays whole.
    size_t colon = rest.rfind(':');
    if (colon == std::string::npos) return false;
    host = rest.substr(0, colon);
    auto p = ZuServerParseId(rest.substr(colon + 1));
    if (!p || *p < 1 || *p > 65535) return false;
    port = static_cast<int>(*p);
    return true;
}

}  // namespace

// Exit status: 2 for bad options, 1 when the server does not answer, the setup fails or any
// measured request fails, 0 otherwise.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string url, host;
    int port = 0;
    long players = 200, seconds = 5, rate = 0;
    std::vector<std::string> phases = {"register", "app_open", "flush", "catalogue", "session", "social"};
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option given last without its value matches no branch below and is reported as
        // unknown.
        bool more = i + 1 < args.size();
        if (a == "--help") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--url" && more) {
            url = args[++i];
        } else if (a == "--players" && more) {
            auto n = ZuServerParseId(args[++i]);
            if (!n || *n < 1 || *n > 2000) {
                std::cerr << "--players takes 1 to 2000\n";
                return 2;
            }
            players = *n;
        } else if (a == "--seconds" && more) {
            auto n = ZuServerParseId(args[++i]);
            if (!n || *n < 1 || *n > 120) {
                std::cerr << "--seconds takes 1 to 120\n";
                return 2;
            }
            seconds = *n;
        } else if (a == "--rate" && more) {
            auto n = ZuServerParseId(args[++i]);
            // Unlike the other numbers, 0 is accepted here: it turns pacing off.
            if (!n || *n > 1000000) {
                std::cerr << "--rate takes 0 to 1000000\n";
                return 2;
            }
            rate = *n;
        } else if (a == "--phases" && more) {
            phases.clear();
            std::string list = args[++i];
            size_t start = 0;
            // With <=, an empty piece is still examined: "flush," leaves start at 6, the list's
            // size, and the empty name is refused as unknown. A phase named twice runs twice.
            while (start <= list.size()) {
                size_t end = list.find(',', start);
                if (end == std::string::npos) end = list.size();
                std::string p = list.substr(start, end - start);
                if (p != "register" && p != "app_open" && p != "flush" && p != "catalogue" && p != "session" &&
                    p != "social") {
                    std::cerr << "unknown phase " << p << "\n";
                    return 2;
                }
                phases.push_back(p);
                start = end + 1;
            }
        } else {
            std::cerr << "unknown option " << a << " (see --help)\n";
            return 2;
        }
    }
    // Also catches a missing --url, since an empty string lacks the prefix.
    if (!parseUrl(url, host, port)) {
        std::cerr << "--url takes http://127.0.0.1:PORT\n";
        return 2;
    }
    // A load test is never aimed at a machine of someone else.
    if (!ZuServerIsLoopback(host)) {
        std::cerr << "the load generator only talks to loopback addresses, not " << host << "\n";
        return 2;
    }

    std::vector<std::unique_ptr<Worker>> workers;
    for (long w = 0; w < players; ++w) {
        workers.push_back(std::make_unique<Worker>(host, port, static_cast<int>(w)));
        if (!workers.back()->warm()) {
            std::cerr << "no answer from " << url << "\n";
            return 1;
        }
    }
    if (std::find(phases.begin(), phases.end(), "social") != phases.end()) {
        // Accounts, links and friendships first, all players at once; not measured.
        std::atomic<long> failures{0};
        // Runs `f` for every player in its own thread and returns when all are done. That wait
        // separates the two passes below: every friend code must exist before anyone redeems one.
        auto all = [&](const std::function<bool(long)>& f) {
            std::vector<std::thread> threads;
            for (long w = 0; w < players; ++w)
                threads.emplace_back([&, w] {
                    if (!f(w)) ++failures;
                });
            for (auto& t : threads) t.join();
        };
        all([&](long w) { return workers[static_cast<size_t>(w)]->socialSetup(); });
        all([&](long w) {
            bool ok = true;
            // Each player adds the next five, wrapping round: of 200, player 198 adds 199, 0, 1, 2
            // and 3. The bound `k < players` keeps a small group from reaching the player itself.
            // The call stands before `&& ok`, so one failure does not skip the remaining friends.
            for (long k = 1; k <= 5 && k < players; ++k)
                ok = workers[static_cast<size_t>(w)]->befriend(*workers[static_cast<size_t>((w + k) % players)]) && ok;
            return ok;
        });
        // One player that is not ready stops the whole run, including phases that need no friends.
        if (failures > 0) {
            std::cerr << failures << " players could not be made ready for the social phase (login, link, "
                      << "friend code or friends: a request failed or timed out)\n";
            return 1;
        }
    }
    if (rate > 0) std::printf("paced at %ld requests per second\n", rate);
    std::printf("%-10s %9s %10s %9s %9s %7s\n", "phase", "requests", "per s", "p50 ms", "p99 ms", "errors");
    long totalErrors = 0;
    for (const std::string& phase : phases) {
        // Sized before the threads start and never resized, so the reference each thread holds to
        // its element stays valid.
        std::vector<Tally> tallies(static_cast<size_t>(players));
        std::atomic<bool> stop{false};
        std::vector<std::thread> threads;
        auto start = Clock::now();
        auto deadline = start + std::chrono::seconds(seconds);
        for (long w = 0; w < players; ++w) {
            threads.emplace_back([&, w] {
                Tally& t = tallies[static_cast<size_t>(w)];
                // Paced: this player's requests are due every `gap`, the players spread over it.
                auto gap = rate > 0 ? std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(static_cast<double>(players) / rate))
                                    : Clock::duration::zero();
                // Spreads the first requests evenly: with 200 players at 100 per second the gap is
                // 2 s, and player 50 starts after 0.5 s.
                auto due = start + gap * w / players;
                while (!stop.load(std::memory_order_relaxed)) {
                    if (rate > 0) {
                        std::this_thread::sleep_until(due);
                        // Advances from the schedule, not from the last answer. After a slow
                        // answer the overdue requests follow without a pause until the player has
                        // caught up.
                        due += gap;
                        // The sleep may have run past the end of the phase; no request is started
                        // then.
                        if (Clock::now() > deadline) break;
                    }
                    auto a = Clock::now();
                    bool ok = workers[static_cast<size_t>(w)]->step(phase);
                    auto b = Clock::now();
                    // Only requests finished within the phase count towards its rate.
                    if (b > deadline && ok) break;
                    // A request that failed after the deadline still gets here, so timeouts at the
                    // end of a phase show up as errors.
                    t.ms.push_back(std::chrono::duration<double, std::milli>(b - a).count());
                    ++t.requests;
                    if (!ok) ++t.errors;
                }
            });
        }
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        stop = true;
        // Waits for requests still under way. The tallies may be read only after this.
        for (auto& t : threads) t.join();
        // The set length, not the time measured: successes that came after the deadline were
        // dropped, so 500 requests in 5 seconds are 100 per second.
        double elapsed = static_cast<double>(seconds);
        Tally all;
        for (auto& t : tallies) {
            all.requests += t.requests;
            all.errors += t.errors;
            // Percentiles are taken over the requests of all players together, not averaged from
            // per-player figures.
            all.ms.insert(all.ms.end(), t.ms.begin(), t.ms.end());
        }
        totalErrors += all.errors;
        std::printf("%-10s %9ld %10.0f %9.2f %9.2f %7ld\n", phase.c_str(), all.requests,
                    static_cast<double>(all.requests) / elapsed, percentile(all.ms, 0.50),
                    percentile(all.ms, 0.99), all.errors);
        // Shows each phase's line as soon as it ends, even when the output goes to a pipe or a
        // file.
        std::fflush(stdout);
    }
    return totalErrors == 0 ? 0 : 1;
}
