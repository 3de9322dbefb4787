/*
 * Runs the generation jobs picked by the options on a small thread pool, then merges their results
 * on the calling thread. Each job gets its own context, and the contexts are read back in job
 * order after all threads have joined, so the thread schedule cannot change the order of the
 * records. A run without a filter also deletes files named in the previous manifest that were not
 * made again, and only then replaces that manifest. Review pictures are a second round of jobs,
 * since they need the records and frame placements gathered from the first.
 */
#include "Generate.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "Encode.h"
#include "Jobs.h"

namespace assetgen {
namespace {

constexpr const char* kManifest = "manifest.txt";

// The order of the makers sets the order of ZuAssetJobKeys, of the report and of the manifest
// lines; a job's weight only changes how early it starts.
std::vector<ZuJob> allJobs() {
    std::vector<ZuJob> jobs;
    for (auto* make : {ZuSheetJobs, ZuImageJobs, ZuAtlasJobs, ZuFontJobs, ZuSoundJobs}) {
        for (ZuJob& job : make()) jobs.push_back(std::move(job));
    }
    return jobs;
}

// Plain prefix match: "fonts/FontW" picks both FontWithOutline and FontWithShadow. A key shorter
// than the prefix does not match.
bool selected(const ZuAssetGenOptions& options, const std::string& key) {
    if (options.only.empty()) return true;
    for (const std::string& prefix : options.only) {
        if (key.compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
}

std::string manifestText(const std::vector<ZuAssetRecord>& records) {
    // removeStale parses this text in the next full run: it skips lines starting with '#' and
    // takes the name up to the first tab, so the file must stay the first column.
    std::string text =
        "# Files written by morselmaw-assetgen: file <TAB> kind <TAB> where the game uses it\n";
    for (const ZuAssetRecord& r : records) text += r.file + "\t" + r.kind + "\t" + r.use + "\n";
    return text;
}

// Files listed by the previous full run that this run did not write again.
void removeStale(const std::string& dir, const std::vector<ZuAssetRecord>& records) {
    // Needs the old manifest, so this has to run before the new one is written. With no manifest,
    // nothing is removed.
    std::ifstream in(dir + "/" + kManifest);
    if (!in) return;
    std::set<std::string> current;
    for (const ZuAssetRecord& r : records) current.insert(r.file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const std::string file = line.substr(0, line.find('\t'));
        // Only plain names inside the folder are ever removed.
        if (file.empty() || file.find("..") != std::string::npos || file[0] == '/') continue;
        if (current.count(file) == 0) unlink((dir + "/" + file).c_str());
    }
}

// contexts[i] belongs to jobs[i]. The shared counter gives each index to one thread, so a context
// needs no lock.
void runJobs(std::vector<ZuJob>& jobs, std::vector<ZuJobContext>& contexts,
             const ZuAssetGenOptions& options) {
    // Heaviest first so the last job to finish is a short one.
    std::vector<size_t> order(jobs.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return jobs[a].weight > jobs[b].weight; });
    int threads = options.threads > 0 ? options.threads
                                      : static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency may return 0, and the job list may be empty; both end as one thread.
    // With 8 cores and 3 jobs, 3 threads run.
    threads = std::max(1, std::min<int>(threads, static_cast<int>(jobs.size())));
    std::atomic<size_t> next{0};
    auto worker = [&]() {
        for (;;) {
            const size_t n = next.fetch_add(1);
            if (n >= order.size()) return;
            const size_t i = order[n];
            const auto t0 = std::chrono::steady_clock::now();
            jobs[i].run(contexts[i]);
            if (options.verbose) {
                const double s =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                std::fprintf(stderr, "  %-40s %6.2f s\n", jobs[i].key.c_str(), s);
            }
        }
    };
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread works too.
    for (int t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
    for (std::thread& t : pool) t.join();
}

}  // namespace

std::vector<std::string> ZuAssetJobKeys() {
    std::vector<std::string> keys;
    for (const ZuJob& job : allJobs()) keys.push_back(job.key);
    return keys;
}

ZuAssetGenReport ZuAssetGenerate(const ZuAssetGenOptions& options) {
    const auto start = std::chrono::steady_clock::now();
    ZuAssetGenReport report;
    if (!ZuMakeDirs(options.outDir)) return report;
    std::vector<ZuJob> jobs;
    for (ZuJob& job : allJobs()) {
        if (selected(options, job.key)) jobs.push_back(std::move(job));
    }
    std::vector<ZuJobContext> contexts;
    contexts.reserve(jobs.size());
    for (size_t i = 0; i < jobs.size(); ++i)
        contexts.push_back(ZuJobContext{ZuSink(options.outDir), options, {}});
    runJobs(jobs, contexts, options);
    report.ok = true;
    ZuReviewInput review{options.outDir, options.reviewDir, {}, {}};
    for (size_t i = 0; i < jobs.size(); ++i) {
        report.jobs.push_back(jobs[i].key);
        report.ok = report.ok && contexts[i].sink.ok();
        for (const ZuAssetRecord& r : contexts[i].sink.records()) report.records.push_back(r);
        if (!contexts[i].placed.empty()) {
            review.sheets.emplace_back(jobs[i].key, std::move(contexts[i].placed));
        }
    }
    // A filtered run has records for only some files, so it must leave the old files and manifest
    // alone.
    if (options.only.empty()) {
        removeStale(options.outDir, report.records);
        // The write stands left of && so that it happens even when report.ok is already false.
        report.ok = ZuWriteFile(options.outDir + "/" + kManifest, manifestText(report.records)) &&
                    report.ok;
    }
    if (!options.reviewDir.empty() && report.ok) {
        review.records = report.records;
        std::vector<ZuJob> reviewJobs = ZuReviewJobs(review);
        std::vector<ZuJobContext> reviewContexts;
        reviewContexts.reserve(reviewJobs.size());
        for (size_t i = 0; i < reviewJobs.size(); ++i) {
            reviewContexts.push_back(ZuJobContext{ZuSink(options.reviewDir, true), options, {}});
        }
        runJobs(reviewJobs, reviewContexts, options);
        // Only the success flag is taken from the review sinks; their records stay out of the
        // report and the manifest.
        for (const ZuJobContext& ctx : reviewContexts) report.ok = report.ok && ctx.sink.ok();
    }
    report.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return report;
}

}  // namespace assetgen
