// Micro-benchmarks of the store on a large collection: posting a new entry, the key search for
// each search text, and fetching one screen of the key list.
//
//   zb_bench_micro --collection FILE.cds [Google Benchmark flags]
//   zb_bench_micro --entries N          builds the collection in memory by Append/Post
// XDG_DATA_HOME must name a scratch folder: the engine keeps its registration record there.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "data/Entries.h"
#include "db/BuiltInSchema.h"
#include "runner/SearchPrefixes.h"
#include "sides/StoreSide.h"

namespace {

std::unique_ptr<bench::StoreSide> side;

void post(benchmark::State& state) {
    bench::EntryGenerator generator(99);
    const std::string rtf = generator.next().rtf;
    // Keys made before the timing; every run of this benchmark needs new ones.
    static uint64_t serial = 0;
    std::vector<bench::Entry> entries;
    entries.reserve(static_cast<size_t>(state.max_iterations));
    for (benchmark::IterationCount i = 0; i < state.max_iterations; ++i)
        entries.push_back({generator.freshKey(serial++), rtf, {}});
    size_t next = 0;
    for (auto _ : state) side->post(entries[next++]);
    state.counters["records"] = static_cast<double>(side->store().RecordCount());
}

void locate(benchmark::State& state, const bench::SearchCase& c) {
    for (auto _ : state) {
        const bool found = side->store().Locate(db::kKeyField, c.text,
                                                {.caseInsensitive = true, .partialKey = true});
        if (found != c.expectFound) {
            state.SkipWithError("the search gave the wrong answer");
            break;
        }
    }
}

// What the key list does for one screen: 30 keys from a random place.
void keyListPage(benchmark::State& state) {
    db::ClientDataSet& store = side->store();
    const int key = store.FieldByName(db::kKeyField).Index();
    const int64_t count = store.RecordCount();
    std::mt19937_64 random(5);
    for (auto _ : state) {
        const int64_t top = static_cast<int64_t>(random() % static_cast<uint64_t>(count));
        store.MoveTo(top);
        for (int64_t row = top; row < std::min(count, top + 30); ++row)
            benchmark::DoNotOptimize(store.ValueAt(row, key));
    }
}

void prepare(int argc, char** argv) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (!xdg || !*xdg) throw std::runtime_error("set XDG_DATA_HOME to a scratch folder");
    side = std::make_unique<bench::StoreSide>(std::filesystem::path(xdg) / "registry");
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--collection") {
            side->load(argv[i + 1]);
            return;
        }
        if (arg == "--entries") {
            side->openEmpty();
            bench::EntryGenerator generator;
            for (unsigned long n = std::stoul(argv[i + 1]); n > 0; --n)
                side->post(generator.next());
            return;
        }
    }
    throw std::runtime_error("usage: zb_bench_micro (--collection FILE | --entries N) [flags]");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    try {
        prepare(argc, argv);
        std::cerr << "collection of " << side->store().RecordCount() << " entries\n";
        // Searches first, on the collection as loaded; the posts then change it.
        for (const bench::SearchCase& c : bench::searchCases(side->store()))
            benchmark::RegisterBenchmark(("Locate/" + c.name).c_str(), locate, c);
        benchmark::RegisterBenchmark("KeyListPage", keyListPage);
        benchmark::RegisterBenchmark("Post", post);
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& e) {
        std::cerr << "zb_bench_micro: " << e.what() << "\n";
        return 1;
    }
    benchmark::Shutdown();
    side.reset();
    return 0;
}
