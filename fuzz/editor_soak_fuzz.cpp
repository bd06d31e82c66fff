// libFuzzer target: the editor soak. The input is a sequence of user input
// (keys, the pointer, the wheel, typed text, menu commands, dialog answers,
// dropped files; the byte format is in tests/app/EditorSoak.h) on the real
// main dialog over the toolkit's window on the offscreen platform, with the
// rich document tests/app/data/soak-document.qdx opened afresh for each
// input. After the input the editor is settled as a user leaves it, and
// undoing everything must give back the document the input started from;
// redoing everything and undoing it again must as well. A failed check
// prints its report and aborts; the sanitizers catch memory faults and
// undefined behaviour on the way.
//
// The dialog and the editor are built once per process. Every file the run
// writes lies in a temporary folder of the process; the user's settings are
// not read.
//
//   mkdir -p CORPUS FINDINGS && cp fuzz/corpus/editor_soak/* CORPUS/
//   build-fuzz/fuzz/editor_soak_fuzz -fork=3 -ignore_crashes=1 -timeout=60
//       -max_total_time=1200 -artifact_prefix=FINDINGS/ CORPUS
//
// (CORPUS a scratch copy: libFuzzer adds what it finds to it. The seeds
// named known-* and found-* repeat faults the soak once met. A find is read
// back with python3 fuzz/editor_soak_seeds.py --show FILE and looked at step
// by step with OC_SOAK_TRACE=1 OC_SOAK_INPUT=FILE build/tests/app_tests
// --gtest_filter='EditorSoakTest.TheSeeds*'.)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "tests/app/EditorSoak.h"

namespace {

editor_soak::Soak* g_soak = nullptr;

// libFuzzer's look for leaks after each input (-detect_leaks) cannot see into
// the document's factor arena, whose blocks are mapped pages rather than heap
// (platform/PageMemory.cpp): the lists and texts its records hold look lost
// while they are in use. Off unless the command line asks for it; the leak
// check at the end of the process, after the session is taken down, still
// runs.
void NoLeakCheckPerInput(int* argc, char*** argv) {
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], "-detect_leaks", 13) == 0) return;
    static std::vector<char*> arguments;
    static char flag[] = "-detect_leaks=0";
    arguments.assign(*argv, *argv + *argc);
    arguments.insert(arguments.begin() + 1, flag);
    arguments.push_back(nullptr);
    *argv = arguments.data();
    ++*argc;
}

}  // namespace

// The leak check looks while the session still holds its fonts; fontconfig
// keeps the parts of a pattern by offsets from the pattern, not by pointers,
// so a pattern in use looks lost then.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    NoLeakCheckPerInput(argc, argv);
    editor_soak::StartApplication(*argc, *argv);
    g_soak = new editor_soak::Soak(OC_SOURCE_DIR "/tests/app/data/soak-document.qdx");
    // The session ends before the process does (and before the leak check
    // that follows), as the test's does: whatever it still holds then was
    // lost, not kept.
    std::atexit([] {
        delete g_soak;
        g_soak = nullptr;
    });
    if (!g_soak->Broken().empty()) {
        std::fprintf(stderr, "editor_soak_fuzz: %s\n", g_soak->Broken().c_str());
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string report = g_soak->Run(data, size);
    if (!report.empty()) {
        std::fprintf(stderr, "editor_soak_fuzz: %s", report.c_str());
        // The abort skips the session's end, which would take its folder away.
        std::error_code ignored;
        std::filesystem::remove_all(g_soak->Folder(), ignored);
        std::abort();
    }
    return 0;
}
