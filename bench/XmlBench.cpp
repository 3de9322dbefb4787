// Reading and writing a configuration-sized XML document: the configuration file is
// rewritten after every change, and world and level files are parsed at start-up.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "engine/Files.h"
#include "engine/Sax.h"
#include "utils/ZuXml.h"

namespace {

// About 1 MB: levels with attributes and leaf values, some of them needing escapes.
std::string makeDocument() {
    // The text comes from the same writer that BM_XmlWrite measures, so the parsing benchmarks
    // read exactly what getFlattenValue produces.
    ZuXml xml;
    ZuXmlNode* config = xml.getRootNode()->appendChild("config");
    for (int level = 1; level <= 2300; ++level) {
        ZuXmlNode* node = config->appendChild("level");
        node->setAttrValue("id", static_cast<long>(level));
        // Every third level needs its ampersand escaped: level 3 gives 3 % 3 = 0 and so "jelly &
        // recipes", level 4 gives 1 and so "score".
        node->setAttrValue("goal", level % 3 ? "score" : "jelly & recipes");
        node->setAttrValue("stars", "1000,2000,4000");
        node->appendChild("best")->setValue(static_cast<long>(level * 137));
        node->appendChild("name")->setValue("Level <" + std::to_string(level) + "> \"Morsel\"");
        ZuXmlNode* rewards = node->appendChild("rewards");
        for (int r = 0; r < 6; ++r) {
            ZuXmlNode* item = rewards->appendArrayItem();
            item->setAttrValue("product", static_cast<long>(r));
            item->setValue("bonus_" + std::to_string(r) + "_cafe\xC3\xA9");
        }
    }
    return xml.getRootNode()->getFlattenValue();
}

// Built once, on the first call, and shared by reference. Each benchmark first calls it before its
// timing loop, so building the text is never timed.
const std::string& document() {
    static const std::string text = makeDocument();
    return text;
}

// The parser alone, to tell its share of a read from the tree building.
class NullDelegate : public eng::SaxDelegate {
public:
    // Counting gives the callbacks a result that DoNotOptimize can pin, without building a tree or
    // copying text.
    void startElement(const char*, const char**) override { ++events; }
    void endElement(const char*) override { ++events; }
    void text(const char*, size_t) override { ++events; }
    long events = 0;
};

void BM_SaxParse(benchmark::State& state) {
    const std::string& text = document();
    for (auto _ : state) {
        NullDelegate delegate;
        eng::SaxParser parser(delegate);
        benchmark::DoNotOptimize(parser.parse(text.data(), text.size()));
        benchmark::DoNotOptimize(delegate.events);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_SaxParse)->Unit(benchmark::kMillisecond);

void BM_XmlRead(benchmark::State& state) {
    const std::string& text = document();
    for (auto _ : state) {
        // Constructed and destroyed inside the loop, so both are timed along with the parse. With
        // false, read takes its first argument as the XML itself; BM_XmlFileRoundTrip passes true
        // with a path.
        ZuXml xml;
        xml.read(text, false);
        benchmark::DoNotOptimize(xml.getRootNode()->getChildCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
    state.counters["doc_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_XmlRead)->Unit(benchmark::kMillisecond);

void BM_XmlWrite(benchmark::State& state) {
    ZuXml xml;
    xml.read(document(), false);
    size_t size = 0;
    for (auto _ : state) {
        const std::string out = xml.getRootNode()->getFlattenValue();
        // Throughput counts the text written, not the text parsed. The tree does not change
        // between iterations, so the last size holds for each of them.
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_XmlWrite)->Unit(benchmark::kMillisecond);

// The configuration's path: atomic write to disk (with fsync) and a read back from the file.
void BM_XmlFileRoundTrip(benchmark::State& state) {
    // mkdtemp writes the unique name over the X's, so this has to be a modifiable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/morselmaw-bench-XXXXXX";
    if (!::mkdtemp(dir)) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const std::string path = std::string(dir) + "/config.xml";
    ZuXml source;
    source.read(document(), false);
    for (auto _ : state) {
        // Flattening the tree is timed too; only parsing the source is left out. Each iteration
        // replaces the file of the one before.
        eng::Files::get().writeAtomic(path, source.getRootNode()->getFlattenValue());
        ZuXml back;
        back.read(path, true);
        benchmark::DoNotOptimize(back.getRootNode()->getChildCount());
    }
    // Counts the document once per iteration, although it is both written and read back.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(document().size()));
    ::unlink(path.c_str());
    ::rmdir(dir);
}
BENCHMARK(BM_XmlFileRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace
