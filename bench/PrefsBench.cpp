// The key-value store's goals: a committed int write well under 100 us (median), reads from memory.
#include "engine/data/PrefsStore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

struct BenchDir {
    fs::path path;
    BenchDir() {
        std::string pattern = (fs::temp_directory_path() / "tessary-prefs-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    ~BenchDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// A store shaped like a played-for-a-while game: a few hundred keys.
void Populate(engine::PrefsStore& store) {
    for (int i = 0; i < 300; ++i)
        store.SetInt("UnclockLevel" + std::to_string(i), i);
}

void BM_PrefsSetIntCommitted(benchmark::State& state) {
    BenchDir dir;
    engine::PrefsStore store(dir.path / "prefs.sqlite3");
    if (!store.IsPersistent()) {
        state.SkipWithError("the store could not be opened");
        return;
    }
    Populate(store);
    int value = 0;
    for (auto _ : state)
        store.SetInt("game_coin", ++value); // a new value each time, so every call really writes
}
BENCHMARK(BM_PrefsSetIntCommitted)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PrefsGetInt(benchmark::State& state) {
    BenchDir dir;
    engine::PrefsStore store(dir.path / "prefs.sqlite3");
    Populate(store);
    store.SetInt("game_coin", 250);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.GetInt("game_coin"));
}
BENCHMARK(BM_PrefsGetInt);

void BM_PrefsGetIntMissing(benchmark::State& state) {
    BenchDir dir;
    engine::PrefsStore store(dir.path / "prefs.sqlite3");
    Populate(store);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.GetInt("UnclockLevel9999", -1));
}
BENCHMARK(BM_PrefsGetIntMissing);

} // namespace
