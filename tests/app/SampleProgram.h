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
//
// Under the screenshot harness (tests/app/xvfb-harness.sh) a sample says
// itself when a state is ready to be photographed, through its Checkpoints.
#pragma once

#include <QApplication>
#include <QProcess>
#include <QTimer>

#include <unistd.h>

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

// The harness's time scale (OC_TEST_TIME_SCALE; the sanitizer runs are
// slower): a sample's waits are multiplied by it.
inline int32_t TimeScale() {
    const char* scale = std::getenv("OC_TEST_TIME_SCALE");
    const int32_t n = scale != nullptr ? std::atoi(scale) : 1;
    return n > 0 ? n : 1;
}

// The X server's keyboard layout, switched as a user switches it
// (setxkbmap); a switch to the layout in force does nothing.
class KeyboardLayout {
public:
    // False, with a SKIP line printed, when setxkbmap cannot switch here.
    bool Switch(const char* layout) {
        if (m_layout == layout) return true;
        const int status = QProcess::execute(QStringLiteral("setxkbmap"), {QString::fromLatin1(layout)});
        if (status != 0) {
            std::printf("SKIP: setxkbmap %s failed (%d)\n", layout, status);
            return false;
        }
        m_layout = layout;
        return true;
    }

private:
    std::string m_layout;
};

// The program's frame: the application, the message boxes on Qt and the real
// window, which body(window) runs; its result is the program's.
template <typename Body>
int RunInWindow(int argc, char** argv, Body body) {
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    platform::QtMessageBoxPresenter presenter;
    platform::SetMessageBoxPresenter(&presenter);
    int result = 0;
    {
        platform::QtHostWindow window;
        result = body(window);
    }
    platform::SetMessageBoxPresenter(nullptr);
    return result;
}

// Runs the main dialog, ticking `tick` every 20 ms until it ends: a script
// that sends real input and watches what it does.
template <typename Tick>
void DoModalTicking(COutlinecrafterDlg& dialog, Tick tick) {
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, tick);
    timer.start();
    dialog.DoModal();
}

// The checkpoints of the screenshot harness. Under the harness, OC_HARNESS_DIR
// names a folder: a sample that has drawn and presented a state worth
// photographing announces it there by name (NAME.ready, holding the X id of
// the window to measure) and keeps that state, drawing it unchanged, until
// the harness has photographed it (NAME.done). Without the harness every
// checkpoint passes at once, so the sample runs straight through.
class Checkpoints {
public:
    explicit Checkpoints(const QWidget& window) : m_window(window) {
        if (const char* dir = std::getenv("OC_HARNESS_DIR"); dir != nullptr) m_folder = dir;
    }

    // Called on every update while the state is held: false until the harness
    // has photographed `name`. The first call announces the state.
    bool Passed(const char* name) {
        if (m_folder.empty()) return true;
        const std::string base = m_folder + "/" + name;
        if (m_announced != name) {
            m_announced = name;
            // Written whole, then renamed: the harness never reads half a file.
            const std::string partial = base + ".partial";
            std::FILE* file = std::fopen(partial.c_str(), "w");
            if (file == nullptr) {
                std::fprintf(stderr, "sample: cannot announce %s in %s\n", name, m_folder.c_str());
                return true;
            }
            std::fprintf(file, "0x%llx\n", static_cast<unsigned long long>(m_window.winId()));
            const bool written = std::fclose(file) == 0;
            if (!written || std::rename(partial.c_str(), (base + ".ready").c_str()) != 0) {
                std::fprintf(stderr, "sample: cannot announce %s in %s\n", name, m_folder.c_str());
                return true;
            }
            return false;
        }
        return access((base + ".done").c_str(), F_OK) == 0;
    }

private:
    const QWidget& m_window;
    std::string m_folder;
    std::string m_announced;
};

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

    return RunInWindow(argc, argv, [&](platform::QtHostWindow& window) {
        COutlinecrafterDlg dialog(window);
        auto scene = makeScene(dialog, window, quitAfter);
        dialog.GetStartupScene().SetNextScene(&scene);
        dialog.DoModal();
        return 0;
    });
}

}  // namespace sample_program
