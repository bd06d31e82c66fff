// Sorting a string array of 300000 items (the chunked sort with block merges)
// against std::stable_sort of the same pointers with the same comparator.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "bench/BenchSupport.h"
#include "foundation/containers/StrArray.h"

namespace {

constexpr int kItems = 300000;

// Shape 0: random texts of 4 to 12 letters. Shape 1: object-like names with a
// long common prefix and many duplicates. Shape 2: already sorted.
void FillNames(CStrArray_base<64>& array, int shape) {
    // A fixed seed gives every Fixture the same names, so both benchmarks sort identical input for
    // each shape.
    std::mt19937 rng(2024);
    char text[64];
    for (int i = 0; i < kItems; ++i) {
        switch (shape) {
        case 0: {
            // Lengths run from 4 to 12 (rng() % 9 gives 0 to 8), which leaves room in text for the
            // terminating zero.
            const int len = 4 + static_cast<int>(rng() % 9);
            for (int j = 0; j < len; ++j) text[j] = static_cast<char>('a' + rng() % 26);
            text[len] = 0;
            break;
        }
        case 1:
            // Only 50000 possible suffixes across 300000 items, so each name appears about six
            // times on average.
            std::snprintf(text, sizeof text, "Scene/Character/Parts_%05u", static_cast<unsigned>(rng() % 50000));
            break;
        default:
            // Zero padding makes text order match insertion order; for example, item00000009 sorts
            // before item00000010.
            std::snprintf(text, sizeof text, "item%08d", i);
            break;
        }
        array.Add(text);
    }
}

struct Fixture {
    CStrArray_base<64> array;
    std::vector<CStr_base<64>*> original;
    explicit Fixture(int shape) {
        FillNames(array, shape);
        original.assign(array.begin(), array.end());
    }
    // Copies the saved pointer order back over the array's index, so each timed Sort starts from
    // the unsorted order.
    void Restore() { std::memcpy(array.GetIndex(), original.data(), original.size() * sizeof(original[0])); }
};

void BM_StrArraySort(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The restore runs outside the timed span, so only Sort is measured.
        state.PauseTiming();
        f.Restore();
        state.ResumeTiming();
        f.array.Sort();
        benchmark::DoNotOptimize(f.array.GetIndex());
    }
    // Checked once, after the loop: the last sort must keep all kItems entries and leave them in
    // TextLess order.
    CStr_base<64>* const* sorted = f.array.GetIndex();
    if (f.array.GetCount() != uint32_t(kItems) ||
        !std::is_sorted(sorted, sorted + kItems, CStrArray_base<64>::TextLess{}))
        bench::Fail(state, "the array was not sorted");
    state.SetItemsProcessed(state.iterations() * kItems);
}

void BM_StdStableSortOfPointers(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)));
    std::vector<CStr_base<64>*> pointers;
    for (auto _ : state) {
        state.PauseTiming();
        // The reset copy of the pointers runs untimed, so both sides time only the sort itself.
        pointers = f.original;
        state.ResumeTiming();
        std::stable_sort(pointers.begin(), pointers.end(), CStrArray_base<64>::TextLess{});
        benchmark::DoNotOptimize(pointers.data());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

}  // namespace

BENCHMARK(BM_StrArraySort)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdStableSortOfPointers)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

OC_BENCH_MAIN();
