#pragma once
// What ImageMagick writes from the decoder tests' sources, and the pixels it
// reads back from files, depend only on its command and its input: they are
// kept in data/magick under a hash of the two, so that a run of the suite
// starts no ImageMagick (a start costs more than most of these tests). A case
// whose result is not kept fails and says how to keep it; only results too
// large to keep are made on every run, where ImageMagick is installed.
// Tests whose results depend on our own code (our writers' files read by
// ImageMagick) run it as before.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "tests/support/TempFolder.h"

namespace magick_fixtures {

inline std::string KeptFolder() { return std::string(OC_SOURCE_DIR) + "/tests/platform/image/data/magick/"; }

inline uint64_t Hash(std::string_view text, uint64_t h = 0xcbf29ce484222325ull) {
    for (const char c : text) h = (h ^ uint8_t(c)) * 0x100000001b3ull;
    return h;
}

inline bool HaveConvert() { return std::system("command -v convert >/dev/null 2>&1") == 0; }

// Whether a result is kept: a large one (megabytes of noise) is made on every
// run, and its case is skipped where ImageMagick is not installed.
enum class Keep { kKept, kMadeEachRun };

// The bytes of the file ImageMagick writes for `command`, in which "{in}"
// names a file holding `input` (with `inExtension`) and "{out}" the file it
// writes (with `outExtension`, which may choose the format). `scratch` is a
// folder of the test's own. nullopt: the result cannot be had (a failure is
// added, except for a result made each run without ImageMagick: a skip).
inline std::optional<std::string> Result(const std::string& scratch, const std::string& command,
                                         const std::string& input, const char* inExtension,
                                         const char* outExtension, Keep keep = Keep::kKept) {
    char key[17];
    std::snprintf(key, sizeof key, "%016llx",
                  static_cast<unsigned long long>(Hash(input, Hash(std::string(command) + '\0' + inExtension + '\0' +
                                                                   outExtension + '\0'))));
    const std::string kept = KeptFolder() + key + outExtension;
    if (keep == Keep::kKept && testsupport::Exists(kept)) return testsupport::ReadText(kept);

    if (!HaveConvert()) {
        if (keep == Keep::kKept) ADD_FAILURE() << "no kept result for `" << command << "`, and no ImageMagick";
        return std::nullopt;
    }
    const std::string in = scratch + "/magick-in" + inExtension;
    const std::string out = scratch + "/magick-out" + outExtension;
    testsupport::WriteText(in, input);
    std::string line = command;
    for (const auto& [name, path] : {std::pair<std::string, std::string>{"{in}", in}, {"{out}", out}}) {
        for (size_t at; (at = line.find(name)) != std::string::npos;) line.replace(at, name.size(), "'" + path + "'");
    }
    if (std::system((line + " >/dev/null 2>&1").c_str()) != 0) {
        ADD_FAILURE() << "ImageMagick failed: " << line;
        return std::nullopt;
    }
    std::string bytes = testsupport::ReadText(out);
    if (keep == Keep::kKept) {
        const char* record = std::getenv("OC_RECORD_MAGICK");
        if (record != nullptr && std::string(record) == "1") {
            testsupport::WriteText(kept, bytes);
        } else {
            ADD_FAILURE() << "the result of `" << command << "` is not kept in " << KeptFolder()
                          << ": run the test once with OC_RECORD_MAGICK=1 and add the new file";
        }
    }
    return bytes;
}

}  // namespace magick_fixtures
