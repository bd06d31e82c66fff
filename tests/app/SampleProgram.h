// The shell every sample program shares: the real window with the main
// dialog, whose start-up scene hands over to the sample's scene, and the
// command line the screenshot tests drive it with:
//
//   PROGRAM                  run the window until it is closed
//   PROGRAM --quit-after N   quit by itself N updates after the sample is set
//                            up (sanitizer runs: a normal shutdown)
//   PROGRAM --face-check     (samples that draw Japanese only) exit 0 when the
//                            interface face covers Japanese, 77 (skip) when
//                            it does not
#pragma once

#include <QApplication>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/dialog/OutlinecrafterDlg.h"
#include "host/StartupScene.h"
#include "platform/Cp932.h"
#include "platform/MessageBox.h"
#include "platform/Utf8.h"
#include "platform/fonts/FontEngine.h"
#include "platform/qt/QtHostWindow.h"
#include "platform/qt/QtMessageBox.h"

namespace sample_program {

// Whether the interface face (after aliasing) is a Japanese face here.
inline bool InterfaceFaceIsJapanese() {
    const char* face = SC_Startup::InterfaceFace();
    char16_t units[32];
    const ptrdiff_t n = platform::Cp932ToUtf16(face, std::strlen(face), units, 32);
    std::string utf8;
    if (n < 0 || !platform::Utf16ToUtf8(units, size_t(n), utf8)) return false;
    platform::FontEngine engine;
    return engine.FaceCoversLanguage(utf8, "ja");
}

enum class FaceCheck { kNone, kJapanese };

// Runs the sample: makeScene(dialog, window, quitAfter) returns the scene by
// value (built in place, so scenes need not be movable); it lives until the
// dialog closes.
template <typename MakeScene>
int Run(int argc, char** argv, FaceCheck faceCheck, MakeScene makeScene) {
    if (faceCheck == FaceCheck::kJapanese && argc > 1 && std::strcmp(argv[1], "--face-check") == 0) {
        if (InterfaceFaceIsJapanese()) return 0;
        std::printf("SKIP: the interface face covers no Japanese here\n");
        return 77;
    }
    int32_t quitAfter = 0;
    if (argc > 2 && std::strcmp(argv[1], "--quit-after") == 0) quitAfter = std::max(std::atoi(argv[2]), 0);

    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    platform::QtMessageBoxPresenter presenter;
    platform::SetMessageBoxPresenter(&presenter);
    {
        platform::QtHostWindow window;
        COutlinecrafterDlg dialog(window);
        auto scene = makeScene(dialog, window, quitAfter);
        dialog.GetStartupScene().SetNextScene(&scene);
        dialog.DoModal();
    }
    platform::SetMessageBoxPresenter(nullptr);
    return 0;
}

}  // namespace sample_program
