// Factor text throughput: parsing and writing the shape and path family, as
// MB/s of factor text in bytes_per_second. A mix like a drawing's (short lines
// and shapes with direct and palette colours, reals, a few paths) and one path
// factor of 10000 nodes.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "document/model/QDXFactor.h"

namespace {

// Builds factor texts and times QDXFactor parsing them and writing them back. The mixed set is
// random shapes from a fixed seed, passed once through parse and write so it holds the written
// form; the long path is one Frame of 10000 Line nodes. Parse reuses one factor, reset before each
// text. Write parses every text into its own factor before timing, then writes each one into a
// single shared output string.
std::vector<std::string> MixedTexts(size_t count) {
    std::mt19937 rng(99);
    // Each draw falls in [-range/4, 3*range/4): for range 4000, rng % 4000 = 3999 gives 2999 and 0
    // gives -1000.
    auto n = [&](int range) { return std::to_string(int(rng() % uint32_t(range)) - range / 4); };
    auto colour = [&]() {
        char buffer[16];
        if (rng() % 4 == 0) {
            // One colour in four is a P-prefixed hex word with bit 30 set and only bits 16 to 25
            // taken from the generator; the rest are plain 24-bit hex.
            std::snprintf(buffer, sizeof buffer, "P%x", unsigned(0x40000000u | (rng() & 0x3FF0000)));
        } else {
            std::snprintf(buffer, sizeof buffer, "%x", unsigned(rng() & 0xFFFFFF));
        }
        return std::string(buffer);
    };
    // Values run from 0 to 6.28317 in steps of 0.00001.
    auto real = [&]() { return std::to_string(double(rng() % 628318) / 100000.0); };
    std::vector<std::string> texts;
    for (size_t i = 0; i < count; ++i) {
        switch (rng() % 6) {
        case 0:
            texts.push_back("Line(" + n(4000) + "," + n(4000) + "," + n(4000) + "," + n(4000) + "," + n(64) + "," +
                            colour() + ",255)");
            break;
        case 1:
            texts.push_back("Circle(" + n(4000) + "," + n(4000) + "," + n(800) + "," + colour() + ",200)");
            break;
        case 2:
            texts.push_back("Arc(" + n(4000) + "," + n(4000) + "," + n(4000) + "," + n(4000) + "," + n(4000) + "," +
                            n(4000) + "," + real() + "," + real() + "," + n(64) + "," + colour() + ",255)");
            break;
        case 3:
            texts.push_back("BoxA(" + n(4000) + "," + n(4000) + "," + n(4000) + "," + n(4000) + "," + n(64) + ",128)");
            break;
        case 4: {
            std::string t = "Diagram(" + n(4000) + "," + n(4000) + "," + colour() + ",255,qdxpath(";
            for (int k = 0; k < 8; ++k) t += "Line(" + n(4000) + "," + n(4000) + "),";
            t += "Return))";
            texts.push_back(t);
            break;
        }
        default:
            texts.push_back("Pie(" + n(4000) + "," + n(4000) + "," + n(4000) + "," + n(4000) + "," + n(4000) + "," +
                            n(4000) + "," + real() + "," + real() + "," + colour() + ",255)");
            break;
        }
    }
    // Canonical form, as a saved document holds it.
    QDXFactor f;
    CStr_base<1024> out;
    for (std::string& t : texts) {
        f.Reset();
        // A text that fails to parse or write is kept as it was generated.
        if (f.ParseText(t.c_str()) && f.WriteText(out)) t = out.GetText();
    }
    return texts;
}

std::vector<std::string> LongPath() {
    std::string t = "Frame(0,0,16,ff,255,qdxpath(";
    for (int k = 0; k < 10000; ++k) t += "Line(" + std::to_string(k * 3) + "," + std::to_string(k * 7 % 4000) + "),";
    // Turns the comma after the last Line into the closing parenthesis of qdxpath; the next line
    // closes Frame.
    t.back() = ')';
    t += ")";
    return {t};
}

size_t TotalBytes(const std::vector<std::string>& texts) {
    size_t total = 0;
    for (const std::string& t : texts) total += t.size();
    return total;
}

void Parse(benchmark::State& state, const std::vector<std::string>& texts) {
    // One heap-allocated factor serves every text and is reset before each parse.
    auto factor = std::make_unique<QDXFactor>();
    for (auto _ : state) {
        bool parsed = true;
        for (const std::string& t : texts) {
            factor->Reset();
            // Failures are gathered over the whole pass and reported once it ends, so a bad text
            // still costs a full pass.
            parsed &= factor->ParseText(t.c_str());
        }
        benchmark::DoNotOptimize(factor->Kind);
        if (!parsed) {
            bench::Fail(state, "parse failed");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TotalBytes(texts)));
}

void Write(benchmark::State& state, const std::vector<std::string>& texts) {
    std::vector<std::unique_ptr<QDXFactor>> factors;
    for (const std::string& t : texts) {
        factors.push_back(std::make_unique<QDXFactor>());
        // Parsing happens before timing, so only WriteText is measured; a text that fails ends the
        // benchmark before any iteration and names its first 80 characters.
        if (!factors.back()->ParseText(t.c_str())) return bench::Fail(state, "parse failed: " + t.substr(0, 80));
    }
    CStr_base<1024> out;
    for (auto _ : state) {
        bool written = true;
        for (const auto& f : factors) {
            // Every factor writes into the same output string, and DoNotOptimize after each write
            // keeps that write from being dropped.
            written &= f->WriteText(out);
            benchmark::DoNotOptimize(out.GetText());
        }
        if (!written) {
            bench::Fail(state, "write failed");
            break;
        }
    }
    // Throughput counts the length of the input texts, not the written output, so parse and write
    // figures compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TotalBytes(texts)));
}

void BM_ParseMixed(benchmark::State& state) { Parse(state, MixedTexts(10000)); }
void BM_WriteMixed(benchmark::State& state) { Write(state, MixedTexts(10000)); }
void BM_ParseLongPath(benchmark::State& state) { Parse(state, LongPath()); }
void BM_WriteLongPath(benchmark::State& state) { Write(state, LongPath()); }

BENCHMARK(BM_ParseMixed);
BENCHMARK(BM_WriteMixed);
BENCHMARK(BM_ParseLongPath);
BENCHMARK(BM_WriteLongPath);

}  // namespace

OC_BENCH_MAIN();
