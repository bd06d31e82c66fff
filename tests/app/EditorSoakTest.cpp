// The editor soak run as a test (tests/app/EditorSoak.h): every input of
// fuzz/corpus/editor_soak/ and a fixed run of pseudo-random inputs, each
// undone back to the document it started from. The fuzz target
// fuzz/editor_soak_fuzz.cpp runs the same inputs and checks without end.
#include <gtest/gtest.h>

#include <algorithm>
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

}  // namespace
}  // namespace editor_soak_test
