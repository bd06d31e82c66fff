// Small reads and writes through the buffered file against the plain one: the
// image loader reads a header and then row after row, and every plain Read is a
// system call.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "foundation/files/FFile.h"
#include "foundation/files/SFile.h"

namespace {

// 8 << 20 is 8,388,608 bytes, and kRow does not divide it: after the 14- and 40-byte reads,
// 8,388,554 bytes remain, which is 2,796 full rows of 3,000 and a last row of 554.
constexpr uint32_t kFileSize = 8 << 20;
constexpr uint32_t kRow = 3 * 1000;

// Writes a file of kFileSize 'x' bytes into a new scratch folder and ends the program if opening,
// writing or closing fails. The destructor removes the whole folder and ignores any error.
class Scratch {
public:
    Scratch() {
        m_folder = bench::MakeScratchFolder("oc-files-bench");
        m_file = m_folder + "/image.bmp";
        std::vector<char> bytes(kFileSize, 'x');
        FILE* f = std::fopen(m_file.c_str(), "wb");
        if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
            bench::Abandon("cannot write " + m_file);
    }
    ~Scratch() {
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }
    const std::string& File() const { return m_file; }
    std::string Other() const { return m_folder + "/out.bin"; }

private:
    std::string m_folder;
    std::string m_file;
};

// A function-local static: the folder and file are made on the first call, which falls inside the
// first timed loop that asks for them. They are removed when static objects are destroyed at exit.
Scratch& Files() {
    static Scratch scratch;
    return scratch;
}

// Each iteration opens the file afresh, reads 14 and then 40 bytes, and then reads full rows until
// Read returns 0. The bytes returned must add up to the whole file.
template <class File>
void ReadRows(benchmark::State& state) {
    std::vector<char> row(kRow);
    for (auto _ : state) {
        File file;
        if (file.Open(Files().File().c_str(), "rb", 0x20) != 0) {
            bench::Fail(state, "the file does not open");
            break;
        }
        uint64_t got = file.Read(row.data(), 14);
        got += file.Read(row.data(), 40);
        // Read returning 0 ends the loop, so the 554-byte last row counts through n before the
        // next call returns 0.
        for (uint32_t n; (n = file.Read(row.data(), kRow)) != 0;) got += n;
        file.Close();
        if (got != kFileSize) {
            bench::Fail(state, "the file was not read whole");
            break;
        }
    }
    // Counts the whole file for every iteration, including one that stopped early through Fail.
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileSize);
}

template <class File>
void WriteSmallPieces(benchmark::State& state) {
    // The piece size comes from Arg. With 100 there are 83,886 pieces (8,388,600 bytes, 8 short of
    // kFileSize); with 4096 there are exactly 2,048.
    const std::vector<char> piece(static_cast<size_t>(state.range(0)), 'y');
    const uint32_t pieces = kFileSize / static_cast<uint32_t>(piece.size());
    for (auto _ : state) {
        File file;
        if (file.Open(Files().Other().c_str(), "wb", 0x20) != 0) {
            bench::Fail(state, "the file does not open");
            break;
        }
        bool written = true;
        for (uint32_t i = 0; i < pieces; ++i) {
            // Write reports success as 0 here. The &= keeps the first failure, and the loop still
            // writes every piece.
            written &= file.Write(piece.data(), static_cast<uint32_t>(piece.size())) == 0;
        }
        // Close's result counts as well as every Write's, so a failure reported only at close
        // still fails the run.
        if (file.Close() != 0 || !written) {
            bench::Fail(state, "the file was not written");
            break;
        }
    }
    // Uses the bytes actually written (pieces times piece size), not kFileSize, which differ for
    // the 100-byte case.
    state.SetBytesProcessed(int64_t(state.iterations()) * pieces * int64_t(piece.size()));
}

// Each benchmark is instantiated for both file classes, so they run the same calls on the same
// file.
BENCHMARK_TEMPLATE(ReadRows, CFFile);
BENCHMARK_TEMPLATE(ReadRows, CSFile);
BENCHMARK_TEMPLATE(WriteSmallPieces, CFFile)->Arg(100)->Arg(4096);
BENCHMARK_TEMPLATE(WriteSmallPieces, CSFile)->Arg(100)->Arg(4096);

}  // namespace

OC_BENCH_MAIN();
