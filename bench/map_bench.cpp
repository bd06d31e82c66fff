// Insert, find and remove of string keys: CMapSingle<int, 64, 32> (64 buckets,
// as the document's object map) against std::unordered_map<std::string, int> on
// the same keys. Keys look like object names ("Layer_0042_x"), short enough to
// be inline; one variant uses long keys that the map interns.
//
// What is measured: every insert iteration builds a new map from nothing and
// destroys it, so the figures include making and first touching all of the
// map's memory (element chunks, element index, lookup table). Where the system
// allocator hands large freed blocks back to the operating system, each
// iteration then pays a page fault per page touched, which on a virtual machine
// with dear faults outweighs the inserts themselves; std::unordered_map frees
// small nodes that the allocator keeps. Run with --retain_memory to keep freed
// memory in the process for both maps (mallopt), which leaves the cost of the
// containers themselves. The *VsStd benchmarks time both in the same
// iteration, taking turns at going first, and report ratio = our time / std
// time (aim: at most 1.5 at 1,000, 10,000 and 100,000 keys).
//
// The bucket count is fixed at 64 by the maps' users, so chains hold about n / 64
// elements; past 512 keys the map keeps a lookup table beside them, and find,
// insert and remove stay O(1) expected at every size. Long keys are interned
// once per process: after the first run of BM_MapInsert with long keys, its
// insertions find their keys in the interned-key table.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/TimeInTurns.h"
#include "foundation/maps/Map.h"

namespace {

std::vector<std::string> MakeKeys(size_t n, bool longKeys) {
    std::vector<std::string> keys;
    keys.reserve(n);
    char buffer[96];
    for (size_t i = 0; i < n; ++i) {
        if (longKeys)
            std::snprintf(buffer, sizeof buffer, "Background/Layer_%06zu_with_a_long_descriptive_name", i);
        else
            std::snprintf(buffer, sizeof buffer, "Layer_%06zu_%c", i, static_cast<char>('a' + i % 26));
        keys.emplace_back(buffer);
    }
    return keys;
}

// The same keys in a shuffled order, for lookups that do not follow insertion.
std::vector<const std::string*> Shuffled(const std::vector<std::string>& keys) {
    std::vector<const std::string*> order;
    order.reserve(keys.size());
    for (const std::string& k : keys) order.push_back(&k);
    std::mt19937 rng(12345);
    std::shuffle(order.begin(), order.end(), rng);
    return order;
}

using Map = CMapSingle<int, 64, 32>;

void BM_MapInsert(benchmark::State& state) {
    const auto keys = MakeKeys(static_cast<size_t>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        Map map;
        int* value = nullptr;
        for (size_t i = 0; i < keys.size(); ++i) {
            map.Insert(keys[i].c_str(), &value);
            *value = static_cast<int>(i);
        }
        if (map.GetCount() != keys.size()) {
            bench::Fail(state, "not every key was inserted");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}

void BM_StdInsert(benchmark::State& state) {
    const auto keys = MakeKeys(static_cast<size_t>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        std::unordered_map<std::string, int> map;
        for (size_t i = 0; i < keys.size(); ++i) map.emplace(keys[i], static_cast<int>(i));
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}

void BM_MapFind(benchmark::State& state) {
    const auto keys = MakeKeys(static_cast<size_t>(state.range(0)), state.range(1) != 0);
    const auto order = Shuffled(keys);
    Map map;
    int* value = nullptr;
    for (size_t i = 0; i < keys.size(); ++i) {
        map.Insert(keys[i].c_str(), &value);
        *value = static_cast<int>(i);
    }
    if (map.GetCount() != keys.size()) return bench::Fail(state, "not every key was inserted");
    int64_t sum = 0;
    for (auto _ : state) {
        for (const std::string* k : order) sum += map.Find(k->c_str())->GetValue();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}

void BM_StdFind(benchmark::State& state) {
    const auto keys = MakeKeys(static_cast<size_t>(state.range(0)), state.range(1) != 0);
    const auto order = Shuffled(keys);
    std::unordered_map<std::string, int> map;
    for (size_t i = 0; i < keys.size(); ++i) map.emplace(keys[i], static_cast<int>(i));
    int64_t sum = 0;
    for (auto _ : state) {
        for (const std::string* k : order) sum += map.find(*k)->second;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}

// Insert all keys, then remove them in shuffled order: removal unlinks from a
// chain without walking it.
void BM_MapInsertRemove(benchmark::State& state) {
    const auto keys = MakeKeys(static_cast<size_t>(state.range(0)), state.range(1) != 0);
    const auto order = Shuffled(keys);
    for (auto _ : state) {
        Map map;
        int* value = nullptr;
        for (size_t i = 0; i < keys.size(); ++i) {
            map.Insert(keys[i].c_str(), &value);
            *value = static_cast<int>(i);
        }
        const uint32_t inserted = map.GetCount();
        for (const std::string* k : order) map.Remove(k->c_str());
        if (inserted != keys.size() || map.GetCount() != 0) {
            bench::Fail(state, "not every key was inserted and removed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}

void BM_StdInsertRemove(benchmark::State& state) {
    const auto keys = MakeKeys(static_cast<size_t>(state.range(0)), state.range(1) != 0);
    const auto order = Shuffled(keys);
    for (auto _ : state) {
        std::unordered_map<std::string, int> map;
        for (size_t i = 0; i < keys.size(); ++i) map.emplace(keys[i], static_cast<int>(i));
        for (const std::string* k : order) map.erase(*k);
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}

// Ours and std in the same iteration, alternating which goes first; each builds
// its map from nothing (and, with `find`, then looks every key up in shuffled
// order) and destroys it.
void InsertVsStd(benchmark::State& state, bool find) {
    const auto keys = MakeKeys(static_cast<size_t>(state.range(0)), state.range(1) != 0);
    const auto order = Shuffled(keys);
    bool allInserted = true;
    auto ours = [&] {
        Map map;
        int* value = nullptr;
        for (size_t i = 0; i < keys.size(); ++i) {
            map.Insert(keys[i].c_str(), &value);
            *value = static_cast<int>(i);
        }
        allInserted &= map.GetCount() == keys.size();
        int64_t sum = 0;
        if (find)
            for (const std::string* k : order) sum += map.Find(k->c_str())->GetValue();
        benchmark::DoNotOptimize(sum);
    };
    auto reference = [&] {
        std::unordered_map<std::string, int> map;
        for (size_t i = 0; i < keys.size(); ++i) map.emplace(keys[i], static_cast<int>(i));
        int64_t sum = 0;
        if (find)
            for (const std::string* k : order) sum += map.find(*k)->second;
        benchmark::DoNotOptimize(sum);
    };
    double oursSeconds = 0, stdSeconds = 0;
    bench::TimeInTurns(state, [] {}, ours, reference, oursSeconds, stdSeconds);
    if (!allInserted) return bench::Fail(state, "not every key was inserted");
    const double n = static_cast<double>(state.iterations()) * static_cast<double>(keys.size());
    state.counters["ratio"] = stdSeconds > 0 ? oursSeconds / stdSeconds : 0;
    state.counters["ours_ns"] = oursSeconds / n * 1e9;
    state.counters["std_ns"] = stdSeconds / n * 1e9;
}

void BM_InsertVsStd(benchmark::State& state) { InsertVsStd(state, false); }
void BM_InsertFindVsStd(benchmark::State& state) { InsertVsStd(state, true); }

// (number of keys, long keys). 100 and 1000 are the sizes documents and name sets
// actually have; 100,000 is the stress size.
void Sizes(benchmark::internal::Benchmark* b) {
    for (int64_t n : {100, 1000, 10000, 100000}) b->Args({n, 0});
    b->Args({1000, 1});
    b->Args({100000, 1});
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_MapInsert)->Apply(Sizes);
BENCHMARK(BM_StdInsert)->Apply(Sizes);
BENCHMARK(BM_MapFind)->Apply(Sizes);
BENCHMARK(BM_StdFind)->Apply(Sizes);
BENCHMARK(BM_MapInsertRemove)->Apply(Sizes);
BENCHMARK(BM_StdInsertRemove)->Apply(Sizes);
BENCHMARK(BM_InsertVsStd)->Apply(Sizes);
BENCHMARK(BM_InsertFindVsStd)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--retain_memory") != 0) continue;
        // Large blocks from the heap, and the heap never trimmed: freed memory
        // stays in the process for the next iteration.
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
        --argc;
        break;
    }
    return bench::RunBenchmarks(argc, argv);
}
