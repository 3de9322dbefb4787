// morselmaw-server: the game server. With no arguments it serves plain HTTP on a loopback
// port from an SQLite file in the user's data folder and the game's own data/ files.
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "ZuServer.h"
#include "ZuServerAdmin.h"
#include "ZuServerHttp.h"
#include "ZuServerLog.h"

namespace {

// Turns the command line into settings, then either runs one admin command or serves until
// stopped. To serve, main first parses and checks the options, then blocks the stop signals, opens
// the database and the content, binds the port and only then starts the thread that waits for a
// signal. That thread ends server.run() by calling stop(), and main joins it before its own locals
// go away. A setup step that fails returns through fail(), with nothing served.
const char* kUsage =
    "Usage: morselmaw-server [OPTIONS]\n"
    "       morselmaw-server admin [--db URL] [--content DIR] COMMAND ...\n"
    "\n"
    "Serves the game's web services (registration, results, promotion codes, catalogues,\n"
    "crash reports) under /m/.\n"
    "\n"
    "  --listen ADDRESS:PORT  where to listen (127.0.0.1:8480); plain HTTP only on a loopback\n"
    "                         address unless --insecure-http\n"
    "  --db URL               sqlite:FILE (default sqlite:$XDG_DATA_HOME/morselmaw/server.sqlite,\n"
    "                         else ~/.local/share/morselmaw/server.sqlite) or postgresql://...\n"
    "  --content DIR          the world, shop, levels and language files served (the game's data/)\n"
    "  --static DIR           also serve the files of DIR under /\n"
    "  --tls-cert FILE        certificate chain (PEM) for HTTPS, with --tls-key\n"
    "  --tls-key FILE         private key (PEM) for HTTPS\n"
    "  --insecure-http        allow plain HTTP on an address that is not loopback\n"
    "  --public-url URL       base address put into answers (language file links), e.g. behind\n"
    "                         a load balancer; by default taken from the request's Host\n"
    "  --last-version V       newest game version, announced to older games\n"
    "  --min-version V        oldest game version still allowed; older ones must update\n"
    "  --threads N            request threads (64); each open connection holds one while it waits\n"
    "  --max-body BYTES       largest request body (1048576)\n"
    "  --quiet                no line per request\n"
    "  --help                 this text\n"
    "\n";

// Builds the URL used when --db is not given. A variable that is set but empty counts as unset, so
// the base falls from XDG_DATA_HOME to HOME and last to the working directory. With only
// HOME=/home/u set, the result is sqlite:/home/u/.local/share/morselmaw/server.sqlite. It also
// makes folders, so call it only when the default is really wanted.
std::string defaultDb() {
    std::string base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.local/share";
    } else {
        base = ".";
    }
    std::string dir = base + "/morselmaw";
    // The results are ignored because mkdir also fails for a folder that already exists. The base
    // must come before the folder inside it; mode 0700 keeps new ones to their owner.
    mkdir(base.c_str(), 0700);
    mkdir(dir.c_str(), 0700);
    return "sqlite:" + dir + "/server.sqlite";
}

// Cuts at the last colon, so an IPv6 address keeps its own: "[::1]:8480" gives host "::1" and port
// 8480. Host may already be overwritten when this returns false, so use neither output then.
bool splitListen(const std::string& text, std::string& host, int& port) {
    size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = text.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    auto p = ZuServerParseId(text.substr(colon + 1));
    if (!p || *p > 65535) return false;
    port = static_cast<int>(*p);
    return true;
}

// Returns the exit status 2 so that main can report and leave in one statement.
int fail(const std::string& message) {
    std::cerr << "morselmaw-server: " << message << "\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string db, content = ZuServerDefaultContentDir();
    ZuServerHttpOptions http;
    ZuServerSettings settings;
    bool insecure = false;

    if (!args.empty() && args[0] == "admin") {
        std::vector<std::string> rest;
        for (size_t i = 1; i < args.size(); ++i) {
            // These two options are picked out wherever they stand after "admin"; all other words
            // keep their order, so "--db sqlite:x COMMAND" leaves just COMMAND in rest. Without a
            // following value the option itself goes into rest.
            if ((args[i] == "--db" || args[i] == "--content") && i + 1 < args.size()) {
                (args[i] == "--db" ? db : content) = args[i + 1];
                ++i;
            } else {
                rest.push_back(args[i]);
            }
        }
        ZuServerLogSetEnabled(false);
        return ZuServerAdminRun(rest, db.empty() ? defaultDb() : db, content, std::cout, std::cerr);
    }

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the option's value and moves i past it, so the loop does not
        // read it as an option. Being last on the line gives false and leaves out untouched.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            std::cout << kUsage << ZuServerAdminUsage();
            return 0;
        } else if (a == "--listen") {
            if (!value(v) || !splitListen(v, http.host, http.port)) return fail("--listen takes ADDRESS:PORT");
        } else if (a == "--db") {
            if (!value(db)) return fail("--db takes a URL");
        } else if (a == "--content") {
            if (!value(content)) return fail("--content takes a folder");
        } else if (a == "--static") {
            if (!value(settings.staticDir)) return fail("--static takes a folder");
        } else if (a == "--tls-cert") {
            if (!value(http.tlsCert)) return fail("--tls-cert takes a file");
        } else if (a == "--tls-key") {
            if (!value(http.tlsKey)) return fail("--tls-key takes a file");
        } else if (a == "--insecure-http") {
            insecure = true;
        } else if (a == "--public-url") {
            if (!value(http.publicUrl)) return fail("--public-url takes an address");
        } else if (a == "--last-version") {
            if (!value(settings.lastVersion)) return fail("--last-version takes a version");
        } else if (a == "--min-version") {
            if (!value(settings.minVersion)) return fail("--min-version takes a version");
        } else if (a == "--threads") {
            // A missing value and an unreadable number both end up as nullopt, so one test covers
            // them together with the range.
            auto n = value(v) ? ZuServerParseId(v) : std::nullopt;
            if (!n || *n < 1 || *n > 4096) return fail("--threads takes a number from 1 to 4096");
            http.threads = static_cast<int>(*n);
        } else if (a == "--max-body") {
            auto n = value(v) ? ZuServerParseId(v) : std::nullopt;
            if (!n || *n < 1024) return fail("--max-body takes a number of bytes (at least 1024)");
            http.maxBody = static_cast<size_t>(*n);
        } else if (a == "--quiet") {
            http.logRequests = false;
        } else {
            return fail("unknown option " + a + " (see --help)");
        }
    }
    // Checked after the loop because the options may come in any order: --insecure-http counts
    // even when it follows --listen.
    if (http.tlsCert.empty() && !ZuServerIsLoopback(http.host) && !insecure)
        return fail("plain HTTP on " + http.host +
                    " would send keys in the clear: give --tls-cert and --tls-key, or --insecure-http");
    // Left until here so that --help or a bad option returns without creating the data folders.
    if (db.empty()) db = defaultDb();
    struct stat staticDir {};
    if (!settings.staticDir.empty() &&
        (stat(settings.staticDir.c_str(), &staticDir) != 0 || !S_ISDIR(staticDir.st_mode)))
        return fail("cannot serve the static folder " + settings.staticDir);

    // Signals are taken by one thread of their own, so no worker is ever interrupted.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // New threads inherit this mask, so it must be set before any are started; sigwait also needs
    // the signals blocked. One that arrives during start-up stays pending until the waiter
    // collects it.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client has closed then fails with an error instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);

    std::string error;
    auto storage = ZuServerStorage::open(db, error);
    if (!storage) return fail(error);
    auto store = ZuServerContentStore::open(content, error);
    if (!store) return fail("content " + content + ": " + error);
    ZuServerContext ctx{*storage, *store, settings};
    ZuServerHttp server(ctx, http);
    // Binding comes before the waiter exists, so this early return leaves no joinable thread
    // behind, whose destructor would terminate the process.
    if (!server.bind(error)) return fail(error);
    ZuServerLog("morselmaw-server on %s://%s:%d, %s database, content %s",
                http.tlsCert.empty() ? "http" : "https", http.host.c_str(), server.port(),
                storage->dialect().c_str(), content.c_str());
    // Holds server by reference, so it must be joined while server is still alive; the signal set
    // is copied.
    std::thread waiter([&server, stopSignals] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        server.stop();
    });
    server.run();
    // run() also returns when the listener fails: let the waiter go.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    ZuServerLog("morselmaw-server stopped");
    return 0;
}
