// The editor soak run as a test (tests/app/EditorSoak.h): every input of
// fuzz/corpus/editor_soak/ and a fixed run of pseudo-random inputs, each
// undone back to the document it started from. The fuzz target
// fuzz/editor_soak_fuzz.cpp runs the same inputs and checks without end.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/app/EditorSoak.h"
#include "tests/app/QtTestSupport.h"
#include "tests/support/HeapInUse.h"
#include "tests/support/Sanitizers.h"

namespace editor_soak_test {
namespace {

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class EditorSoakTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        app_test::Application();
        s_soak = new editor_soak::Soak(OC_SOURCE_DIR "/tests/app/data/soak-document.qdx");
    }
    static void TearDownTestSuite() {
        delete s_soak;
        s_soak = nullptr;
    }
    static editor_soak::Soak* s_soak;
};

editor_soak::Soak* EditorSoakTest::s_soak = nullptr;

// The seeds in name order; OC_SOAK_INPUT=FILE or FOLDER runs those inputs
// instead (to look at a run with OC_SOAK_TRACE and OC_SOAK_SHOT).
TEST_F(EditorSoakTest, TheSeedsGiveBackTheStart) {
    ASSERT_EQ(s_soak->Broken(), "");
    std::vector<std::filesystem::path> inputs;
    const char* chosen = std::getenv("OC_SOAK_INPUT");
    const std::filesystem::path from = chosen != nullptr ? chosen : OC_SOURCE_DIR "/fuzz/corpus/editor_soak";
    if (std::filesystem::is_directory(from)) {
        for (const auto& entry : std::filesystem::directory_iterator(from))
            if (entry.is_regular_file()) inputs.push_back(entry.path());
        std::sort(inputs.begin(), inputs.end());
        ASSERT_FALSE(inputs.empty());
    } else {
        inputs.push_back(from);
    }
    for (const std::filesystem::path& path : inputs) {
        const std::vector<uint8_t> bytes = ReadBytes(path);
        const std::string report = s_soak->Run(bytes.data(), bytes.size());
        // A seed named after a fault ("known-", "found-") repeats a fault
        // the soak once met: it guards against its return.
        EXPECT_EQ(report, "") << path.filename();
        ASSERT_EQ(s_soak->Broken(), "") << path.filename();
    }
}

// Pseudo-random inputs from a fixed generator: the same every run. They are
// run in four parts, each a test of its own, so that the suite's shards share
// them out (one part is as long as most whole shards under the sanitizers);
// every part draws the inputs before its own from the generator too.
class EditorSoakRandomTest : public EditorSoakTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(EditorSoakRandomTest, RandomInputsGiveBackTheStart) {
    ASSERT_EQ(s_soak->Broken(), "");
    std::mt19937 random(20240611u);
    constexpr int32_t kInputs = 200, kParts = 4;
    const int32_t first = GetParam() * kInputs / kParts, end = (GetParam() + 1) * kInputs / kParts;
    for (int32_t i = 0; i < end; ++i) {
        std::vector<uint8_t> bytes(64 + random() % 384);
        for (uint8_t& byte : bytes) byte = uint8_t(random());
        if (i < first) continue;
        const std::string report = s_soak->Run(bytes.data(), bytes.size());
        EXPECT_EQ(report, "") << "input " << i;
        // OC_SOAK_FAILED=FOLDER keeps the failing inputs, to be run alone
        // with OC_SOAK_INPUT.
        if (const char* folder = std::getenv("OC_SOAK_FAILED"); folder != nullptr && !report.empty())
            std::ofstream(std::string(folder) + "/random-" + std::to_string(i), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        ASSERT_EQ(s_soak->Broken(), "") << "input " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, EditorSoakRandomTest, ::testing::Range(0, 4));

// A long run on one session keeps its memory bounded once warm. What an input
// starts with (its document just opened, the journals empty) is only what the
// inputs before it left: the view, the pens, the model lists, the caches of
// the windows at the largest size they have taken. After the first inputs have
// warmed all that, it may not grow: the dirty rectangles the window tree holds
// not at all, the heap in use not past a generous bound.
//
// OC_SOAK_SECONDS=N runs the measured part for N seconds instead of a fixed
// number of inputs (the hour-long soak: 3600), printing its figures every
// minute: inputs run, the heap and the dirty rectangles at the start of the
// last input, and the resident memory.
TEST_F(EditorSoakTest, ALongRunKeepsItsMemoryBoundedOnceWarm) {
    ASSERT_EQ(s_soak->Broken(), "");
    std::mt19937 random(20261215u);
    const auto runOne = [&](int32_t i) {
        std::vector<uint8_t> bytes(64 + random() % 384);
        for (uint8_t& byte : bytes) byte = uint8_t(random());
        const std::string report = s_soak->Run(bytes.data(), bytes.size());
        EXPECT_EQ(report, "") << "input " << i;
        return s_soak->Broken().empty();
    };
    // The figures are taken over a window of inputs: the heap an input starts
    // with varies with what the one before left open or sized. Under the
    // sanitizers, which look for memory faults rather than for growth, a
    // shorter run (a leak of rectangles shows within a few inputs).
    constexpr bool kSwept = testsupport::kSweepStep != 1;
    constexpr int32_t kWarm = kSwept ? 20 : 60, kWindow = 10, kMeasured = kSwept ? 30 : 120;
    constexpr size_t kHeapBound = size_t{16} << 20;
    size_t warmHeap = 0, warmRects = 0;
    int32_t i = 0;
    for (; i < kWarm; ++i) {
        ASSERT_TRUE(runOne(i)) << s_soak->Broken();
        if (i >= kWarm - kWindow) {
            warmHeap = std::max(warmHeap, s_soak->HeapAtStart());
            warmRects = std::max(warmRects, s_soak->DirtyRectsAtStart());
        }
    }
    const char* knob = std::getenv("OC_SOAK_SECONDS");
    const double seconds = knob != nullptr ? std::atof(knob) : 0;
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    double reported = 0;
    std::vector<size_t> lastHeaps, lastRects;
    for (int32_t measured = 0; knob != nullptr ? elapsed() < seconds : measured < kMeasured; ++measured, ++i) {
        ASSERT_TRUE(runOne(i)) << s_soak->Broken();
        lastHeaps.push_back(s_soak->HeapAtStart());
        lastRects.push_back(s_soak->DirtyRectsAtStart());
        if (lastHeaps.size() > size_t(kWindow)) {
            lastHeaps.erase(lastHeaps.begin());
            lastRects.erase(lastRects.begin());
        }
        if (knob != nullptr && elapsed() >= reported + 60) {
            reported = elapsed();
            std::printf("soak %.0f s: %d inputs, heap %zu (warm %zu), dirty rectangles %zu (warm %zu), resident %zu\n",
                        reported, i + 1, s_soak->HeapAtStart(), warmHeap, s_soak->DirtyRectsAtStart(), warmRects,
                        testsupport::ResidentBytes());
            std::fflush(stdout);
        }
    }
    ASSERT_FALSE(lastHeaps.empty());
    // The least of the last inputs: a lasting growth, not one input's peak.
    EXPECT_LE(*std::min_element(lastRects.begin(), lastRects.end()), warmRects);
    EXPECT_LE(*std::min_element(lastHeaps.begin(), lastHeaps.end()), warmHeap + kHeapBound)
        << "warm " << warmHeap << " after " << i << " inputs";
}

}  // namespace
}  // namespace editor_soak_test
