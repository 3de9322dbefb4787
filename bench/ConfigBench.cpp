// One configuration change as the game makes it: the value set in memory and the whole file
// rewritten atomically (temporary file, fsync, rename, directory fsync) into a real
// directory. The configuration holds 200 parameters and 100 results waiting for upload.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/Files.h"
#include "engine/Object.h"
#include "ui/ZuApp.h"
#include "utils/ZuXml.h"

namespace {

// A results record shaped like the level-end record the game uploads.
void appendResult(ZuXmlNode* records, long id) {
    ZuXmlNode* record = records->appendArrayItem();
    record->appendChild("flush_id")->setValue(id);
    record->appendChild("type")->setValue("game_end");
    ZuXmlNode* data = record->appendChild("data");
    const char* keys[] = {
        "id_level", "id_version",          "type_life",         "id_part",   "date_start",
        "date_fin", "score_infos_in_game", "score_infos_total", "framerate", "remaining_strokes",
        "win"};
    long v = 1400000000 + id;
    for (const char* key : keys) data->appendChild(key)->setValue(v++);
    ZuXmlNode* used = data->appendChild("item_used")->appendArrayItem();
    used->appendChild("id")->setValue(1L);
    used->appendChild("date")->setValue(1400000100L);
}

class TempWritableDir {
public:
    TempWritableDir() {
        std::string pattern = "/tmp/morselmaw-bench-XXXXXX";
        if (::mkdtemp(&pattern[0])) mPath = pattern + "/";
        eng::Files::get().setWritableDir(mPath);
    }
    ~TempWritableDir() {
        eng::Files::get().reset();
        std::error_code ec;
        std::filesystem::remove_all(mPath, ec);
    }

private:
    std::string mPath;
};

eng::Ref<ZuApp> makeFullConfig() {
    auto app = eng::make<ZuApp>();
    for (int i = 0; i < 200; ++i) {
        app->getOrCreateConfigParam("level_info_" + std::to_string(i) + "_nbStars")->setValue(3L);
    }
    ZuXmlNode* records = app->getOrCreateConfigParam("flush_data");
    for (long id = 1; id <= 100; ++id) appendResult(records, id);
    return app;
}

// The disk is the cost: fsync of the file and of the directory, so wall time is reported.
void BM_SetConfigParam(benchmark::State& state) {
    TempWritableDir dir;
    auto app = makeFullConfig();
    app->writeConfig();
    state.counters["file_bytes"] =
        static_cast<double>(std::filesystem::file_size(app->getConfigFilename()));

    long n = 0;
    for (auto _ : state) app->setConfigParam(ConfigParam::localLives, ++n % 6);
}
BENCHMARK(BM_SetConfigParam)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The share of one change that is building the file's text.
void BM_ConfigText(benchmark::State& state) {
    TempWritableDir dir;
    auto app = makeFullConfig();
    for (auto _ : state) {
        benchmark::DoNotOptimize(app->configDocument()->getRootNode()->getFlattenValue());
    }
}
BENCHMARK(BM_ConfigText)->Unit(benchmark::kMicrosecond);

}  // namespace
