/*
 * Plays a range of levels with the bot, one child process per level and several at a time, and
 * sums the results up in a CSV table and a chart. The command line becomes a set of options; each
 * child runs this same program's bot command and writes a JSON line to a pipe. A single poll loop
 * collects that text, and when a pipe ends the child is reaped and its text parsed into a row.
 * Rows are kept by level, so the table's order doesn't depend on which child finishes first. The
 * win-rate band is shared by the table and the closing summary.
 */
#include "SimSweep.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "SimBot.h"

namespace sim {

namespace {

// The number after "key": in a flat JSON object; false when the key is missing.
bool jsonNumber(const std::string& line, const std::string& key, double& out) {
    // Quotes and colon are part of the search, so "level" can't match inside a longer key; the
    // colon must follow the key directly.
    const std::string tag = "\"" + key + "\":";
    const size_t at = line.find(tag);
    if (at == std::string::npos) return false;
    const char* start = line.c_str() + at + tag.size();
    char* end = nullptr;
    out = std::strtod(start, &end);
    // When strtod reads nothing, `end` stays at `start`, so a key whose value is not a number
    // counts as missing.
    return end != start;
}

// Takes the text up to the next quote and knows no escapes, so it suits plain values. `out` is
// left alone on failure.
bool jsonText(const std::string& line, const std::string& key, std::string& out) {
    const std::string tag = "\"" + key + "\":\"";
    const size_t at = line.find(tag);
    if (at == std::string::npos) return false;
    const size_t start = at + tag.size();
    const size_t end = line.find('"', start);
    if (end == std::string::npos) return false;
    out = line.substr(start, end - start);
    return true;
}

// Path of the running executable through Linux's /proc, so the children run the same build; empty
// when the link can't be read.
std::string selfProgram() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) return "";
    // readlink adds no terminating zero, so the string is built from the returned length.
    return std::string(path, static_cast<size_t>(n));
}

struct SweepOptions {
    long from = 1, to = 230;
    int games = 40;
    // 0 means not given; parsing then replaces it with the number of online processors.
    int jobs = 0;
    long seed = 1;
    std::string policy = "lookahead";
    // Kept as text, because it is just handed on to the bot; empty leaves the option out.
    std::string width;
    std::string worldFile, levelsFile;
    std::string outDir;
};

// Accepts a whole decimal number and nothing after it: "12" passes, "12x" and "" fail with `out`
// unchanged.
bool readLong(const std::string& text, long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0') return false;
    out = v;
    return true;
}

// Sets the default paths first, then lets the arguments replace them. Every option takes a value,
// so arguments are read in pairs, and the first bad one stops the parse with the reason in
// `error`.
bool parseSweepOptions(const std::vector<std::string>& args, SweepOptions& o, std::string& error) {
    o.worldFile = packagedDataFile("world.xml");
    o.levelsFile = packagedDataFile("levels.xml");
    o.outDir = packagedDataFile("sweep");
    // Skips the command word itself when the caller left it in front.
    for (size_t i = args.empty() || args[0] != "sweep" ? 0 : 1; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (i + 1 >= args.size()) {
            error = "option " + name + " needs a value";
            return false;
        }
        const std::string& value = args[++i];
        long n = 0;
        bool ok = true;
        if (name == "--from") {
            ok = readLong(value, o.from);
        } else if (name == "--to") {
            ok = readLong(value, o.to);
        } else if (name == "--games") {
            ok = readLong(value, n) && n >= 1 && n <= 100000;
            o.games = static_cast<int>(n);
        } else if (name == "--jobs") {
            ok = readLong(value, n) && n >= 1 && n <= 1024;
            o.jobs = static_cast<int>(n);
        } else if (name == "--seed") {
            ok = readLong(value, o.seed);
        } else if (name == "--policy") {
            ok = value == "greedy" || value == "lookahead";
            o.policy = value;
        } else if (name == "--width") {
            ok = readLong(value, n) && n >= 1;
            o.width = value;
        } else if (name == "--world") {
            o.worldFile = value;
        } else if (name == "--levels") {
            o.levelsFile = value;
        } else if (name == "--out") {
            o.outDir = value;
        } else {
            error = "unknown option " + name;
            return false;
        }
        if (!ok) {
            error = "bad value \"" + value + "\" for " + name;
            return false;
        }
    }
    // Checked after the loop because either end may be given alone, in any order: --from 300
    // without --to fails against the default end of 230.
    if (o.from < 1 || o.to < o.from) {
        error = "--from and --to must name a range of levels";
        return false;
    }
    // sysconf can return -1, and the sweep needs at least one job to make progress.
    if (o.jobs == 0) o.jobs = std::max(1, static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));
    return true;
}

// One running bot process.
struct Job {
    pid_t pid = -1;
    int fd = -1;
    long level = 0;
    std::string out;
};

// Starts one bot with its standard output on a pipe. On success `job` holds the process to wait
// for and the read end to close; on failure both pipe ends are closed again.
bool startJob(const std::string& program, const SweepOptions& o, long level, Job& job) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::vector<std::string> args = {program,      "bot",
                                     "--level-id", std::to_string(level),
                                     "--games",    std::to_string(o.games),
                                     "--seed",     std::to_string(o.seed),
                                     "--policy",   o.policy,
                                     "--world",    o.worldFile,
                                     "--levels",   o.levelsFile,
                                     "--json"};
    if (!o.width.empty()) {
        args.push_back("--width");
        args.push_back(o.width);
    }
    // The pointers refer into `args`, so they are taken once its last element is in; a later
    // push_back could move the strings.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        // Only standard output is redirected, so the bot's messages on standard error still reach
        // the terminal.
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        execv(program.c_str(), argv.data());
        // Reached when execv fails. _exit skips the parent's exit handlers and copied stdio
        // buffers; 127 then appears in the "gave no result" message.
        _exit(127);
    }
    // The parent must drop its write end: otherwise the pipe would never report its end, and
    // children forked later would inherit it too.
    close(fds[1]);
    job.pid = pid;
    job.fd = fds[0];
    job.level = level;
    job.out.clear();
    return true;
}

// Writes beside the target and renames over it, so a failed write leaves the previous file in
// place. The inner block closes the stream before the rename.
bool writeFile(const std::string& path, const std::string& bytes) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << bytes;
        if (!out) return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

// Lowest win rate wanted: 0.9 up to level 10, 0.6 from level 11.
double sweepBand(long level) {
    return level <= 10 ? 0.9 : 0.6;
}

bool parseSweepRow(const std::string& line, SweepRow& r) {
    r = SweepRow{};
    double v = 0;
    // Converts to the field's own type, so whole-number fields drop any fraction. A missing key
    // leaves the field at its default.
    auto number = [&](const char* key, auto& field) {
        if (!jsonNumber(line, key, v)) return false;
        field = static_cast<std::remove_reference_t<decltype(field)>>(v);
        return true;
    };
    // Level and games decide whether the line is a result at all; empty output fails here. The
    // remaining keys are optional.
    if (!number("level", r.level) || !number("games", r.games)) return false;
    number("mode", r.mode);
    jsonText(line, "paliers", r.paliers);
    number("wins", r.wins);
    number("winRate", r.winRate);
    number("stuck", r.stuck);
    number("stars0", r.stars[0]);
    number("stars1", r.stars[1]);
    number("stars2", r.stars[2]);
    number("stars3", r.stars[3]);
    number("meanStars", r.meanStars);
    number("meanMovesLeft", r.meanMovesLeft);
    number("meanShuffles", r.meanShuffles);
    number("moves", r.moves);
    number("settledMoves", r.settledMoves);
    number("seconds", r.seconds);
    number("scoreP10", r.scoreP10);
    number("scoreP25", r.scoreP25);
    number("scoreP50", r.scoreP50);
    number("scoreP75", r.scoreP75);
    number("scoreP90", r.scoreP90);
    number("wonScoreP50", r.wonScoreP50);
    number("wonScoreP85", r.wonScoreP85);
    number("usedP50", r.usedP50);
    number("usedP70", r.usedP70);
    number("usedP80", r.usedP80);
    number("usedP90", r.usedP90);
    number("usedP95", r.usedP95);
    return true;
}

std::string sweepCsvHeader() {
    return "level,world,mode,paliers,games,wins,win_rate,band,in_band,stuck,stars0,stars1,"
           "stars2,stars3,mean_stars,mean_moves_left,shuffles_per_game,moves,settled_moves,"
           "seconds,score_p10,score_p25,score_p50,score_p75,score_p90,won_score_p50,"
           "won_score_p85,used_p50,used_p70,used_p80,used_p90,used_p95\n";
}

// The values must keep the order of the header's 32 columns. The paliers text is quoted so that
// commas in it don't split the column.
std::string sweepCsvLine(const SweepRow& r) {
    char buffer[768];
    const double band = sweepBand(r.level);
    std::snprintf(buffer, sizeof buffer,
                  "%ld,%ld,%ld,\"%s\",%d,%d,%.3f,%.2f,%d,%d,%d,%d,%d,%d,%.3f,%.2f,%.3f,%ld,%ld,"
                  "%.2f,%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld\n",
                  r.level, (r.level - 1) / 10 + 1, r.mode, r.paliers.c_str(), r.games, r.wins,
                  r.winRate, band, r.winRate + 1e-9 >= band ? 1 : 0, r.stuck, r.stars[0],
                  r.stars[1], r.stars[2], r.stars[3], r.meanStars, r.meanMovesLeft, r.meanShuffles,
                  r.moves, r.settledMoves, r.seconds, r.scoreP10, r.scoreP25, r.scoreP50,
                  r.scoreP75, r.scoreP90, r.wonScoreP50, r.wonScoreP85, r.usedP50, r.usedP70,
                  r.usedP80, r.usedP90, r.usedP95);
    return buffer;
}

// Returns 2 for bad arguments, 1 when something failed and 0 when each level gave a row.
int runSweepCommand(const std::vector<std::string>& args) {
    SweepOptions o;
    std::string error;
    if (!parseSweepOptions(args, o, error)) {
        std::fprintf(stderr,
                     "morselmaw-sim: %s\n"
                     "usage: morselmaw-sim sweep [--from A] [--to B] [--games G] [--jobs J]\n"
                     "         [--seed S] [--policy greedy|lookahead] [--width K]\n"
                     "         [--world world.xml] [--levels levels.xml] [--out DIR]\n",
                     error.c_str());
        return 2;
    }
    const std::string program = selfProgram();
    if (program.empty()) {
        std::fprintf(stderr, "morselmaw-sim: cannot find this program to run the levels\n");
        return 1;
    }
    std::error_code ec;
    // The error code is not looked at here; if the directory can't be made, writing the table
    // fails below and is reported.
    std::filesystem::create_directories(o.outDir, ec);
    const auto start = std::chrono::steady_clock::now();
    std::map<long, SweepRow> rows;
    std::vector<long> failed;
    std::vector<Job> running;
    long next = o.from;
    while (next <= o.to || !running.empty()) {
        // Refills the free places before each wait. A level that can't be started is noted as
        // failed and passed over, so the sweep goes on.
        while (next <= o.to && static_cast<int>(running.size()) < o.jobs) {
            Job job;
            if (!startJob(program, o, next, job)) {
                std::fprintf(stderr, "morselmaw-sim: cannot start level %ld: %s\n", next,
                             std::strerror(errno));
                failed.push_back(next);
            } else {
                running.push_back(job);
            }
            ++next;
        }
        if (running.empty()) continue;
        std::vector<pollfd> fds;
        for (const auto& job : running) fds.push_back({job.fd, POLLIN, 0});
        // Waits without a time limit. After an interrupting signal `revents` is still 0 for each
        // pipe, so the pass below does nothing and the loop polls again.
        if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
        // Goes backwards because finished jobs are erased on the way: the lower indexes still
        // match between `running` and `fds`.
        for (size_t i = running.size(); i-- > 0;) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            const ssize_t n = read(running[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                running[i].out.append(buffer, static_cast<size_t>(n));
                // A row may arrive in several pieces, so the text is parsed once read stops
                // returning data.
                continue;
            }
            // Copied before the erase, which destroys the element or overwrites it with its
            // neighbour.
            Job job = running[i];
            running.erase(running.begin() + static_cast<long>(i));
            close(job.fd);
            int status = 0;
            waitpid(job.pid, &status, 0);
            SweepRow row;
            // The output decides, not the exit status: a bot that printed a usable row counts even
            // if it ended with an error. In the message below, -1 means it didn't exit normally.
            if (parseSweepRow(job.out, row)) {
                rows[job.level] = row;
                std::fprintf(stderr, "level %3ld: won %3d/%-3d stars %.2f  %.1f s\n", row.level,
                             row.wins, row.games, row.meanStars, row.seconds);
            } else {
                std::fprintf(stderr, "morselmaw-sim: level %ld gave no result (exit %d)\n",
                             job.level, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
                failed.push_back(job.level);
            }
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::vector<SweepRow> ordered;
    std::string csv = sweepCsvHeader();
    int inBand = 0;
    long moves = 0, settled = 0;
    double cpu = 0;
    for (const auto& [level, row] : rows) {
        ordered.push_back(row);
        csv += sweepCsvLine(row);
        // Same test and tolerance as the in_band column, so the summary's count agrees with the
        // table.
        if (row.winRate + 1e-9 >= sweepBand(level)) ++inBand;
        moves += row.moves;
        settled += row.settledMoves;
        cpu += row.seconds;
    }
    const std::string csvPath = o.outDir + "/sweep.csv";
    const std::string pngPath = o.outDir + "/sweep.png";
    std::vector<unsigned char> png;
    // Runs left to right and stops at the first failure, so the table is already on disk if the
    // chart can't be drawn or written.
    if (!writeFile(csvPath, csv) || !drawSweepChart(ordered, o.from, o.to, png) ||
        !writeFile(pngPath, std::string(png.begin(), png.end()))) {
        std::fprintf(stderr, "morselmaw-sim: cannot write %s or %s\n", csvPath.c_str(),
                     pngPath.c_str());
        return 1;
    }
    // The bots' own seconds are summed, so with several jobs this can exceed the wall time. The
    // rate divides by that sum: 5000 settled moves in 20 s give 250 per core.
    std::printf(
        "sweep of levels %ld-%ld, %d games each, %s policy, %d jobs: %.1f s wall, %.1f s in "
        "the bots\n%d of %zu levels inside their win-rate band; %ld moves, %ld settled moves "
        "with forecasts (%.0f settled moves/s per core)\nwrote %s and %s\n",
        o.from, o.to, o.games, o.policy.c_str(), o.jobs, seconds, cpu, inBand, rows.size(), moves,
        settled, cpu > 0 ? static_cast<double>(settled) / cpu : 0.0, csvPath.c_str(),
        pngPath.c_str());
    // The files are written by now with the levels that did finish; the exit code still tells a
    // script that the sweep is incomplete.
    if (!failed.empty()) {
        std::fprintf(stderr, "morselmaw-sim: %zu levels gave no result:", failed.size());
        for (long l : failed) std::fprintf(stderr, " %ld", l);
        std::fprintf(stderr, "\n");
        return 1;
    }
    return 0;
}

}  // namespace sim
