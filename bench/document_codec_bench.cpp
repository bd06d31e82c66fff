// Image-as-text codec throughput. Encode counts input bytes, decode counts input
// text bytes (symbols), as MB/s in bytes_per_second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "bench/BenchSupport.h"
#include "document/text/Text128Codec.h"

namespace {

// Times Text128 encoding and decoding of random bytes drawn from a fixed seed, so every run sees
// the same input. Encode turns the bytes into the same text object on each iteration. Decode
// encodes once before timing, then decodes that text over and over into a buffer sized by a first
// call given no buffer. The decoded bytes are compared with the originals only after the timed
// loop.
std::vector<uint8_t> RandomBytes(size_t n) {
    std::mt19937 rng(12345);
    std::vector<uint8_t> data(n);
    for (auto& b : data) b = static_cast<uint8_t>(rng());
    return data;
}

template <unsigned N>
void BM_Encode(benchmark::State& state) {
    const auto data = RandomBytes(size_t(state.range(0)));
    CStr_base<N> text;
    for (auto _ : state) {
        if (!EncodeText128(text, data.data(), uint32_t(data.size())) || text.GetLength() == 0) {
            bench::Fail(state, "encode failed");
            break;
        }
        benchmark::DoNotOptimize(text.GetText());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

template <unsigned N>
void BM_Decode(benchmark::State& state) {
    const auto data = RandomBytes(size_t(state.range(0)));
    CStr_base<N> text;
    if (!EncodeText128(text, data.data(), uint32_t(data.size()))) return bench::Fail(state, "encode failed");
    // The vector takes whatever length the bufferless call reports, and the loop then demands
    // exactly data.size() bytes back on every iteration.
    std::vector<uint8_t> out(DecodeText128(text, nullptr, 0));
    for (auto _ : state) {
        const uint32_t n = DecodeText128(text, out.data(), uint32_t(out.size()));
        if (n != data.size()) {
            bench::Fail(state, "decode failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    if (!state.error_occurred() && (out.size() < data.size() || !std::equal(data.begin(), data.end(), out.begin())))
        bench::Fail(state, "the decoded bytes differ from those encoded");
    state.SetBytesProcessed(int64_t(state.iterations()) * text.GetLength());
}

BENCHMARK(BM_Encode<64>)->Arg(4096)->Arg(1 << 20);
// Both template arguments run at 1 MiB, so the two text types are compared on identical input.
BENCHMARK(BM_Encode<16384>)->Arg(1 << 20);
BENCHMARK(BM_Decode<64>)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_Decode<16384>)->Arg(1 << 20);

}  // namespace

OC_BENCH_MAIN();
