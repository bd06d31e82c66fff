// A test program, not part of the shipped program: the real window with the
// main dialog, whose start-up scene hands over to a scene that takes the
// window to full screen and back four times, as a user would: the first and
// third round trips through the full-screen command of the system menu (its
// menu item triggered), the second and fourth by Alt+Enter pressed on the
// window. Then the window manager maximises the window, which goes to full
// screen and back by Alt+Enter once more, and the window manager restores it.
// Before the first step and after each one the scene waits for the window to
// settle (the window manager answers in its own time) and stops at a
// checkpoint of the screenshot harness: "start", then "full1", "normal1",
// ... "full4", "normal4", "maximised", "full5", "back5", "restored". The test
// compares the window's geometry at each checkpoint: every "normalN" and
// "restored" must equal "start", every "fullN" the screen, "back5" must equal
// "maximised".
//
// The back buffer shows a frame one pixel in from its edges, so that the
// photographs also show whether the client area shows all of it.
//
//   fullscreen_sample                 run the script, then the window until
//                                     it is closed
//   fullscreen_sample --quit-after N  quit by itself N updates after the
//                                     script ended (a normal shutdown)
#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "SampleProgram.h"
#include "host/Scene.h"
#include "host/StartupScene.h"
#include "host/WindowCtrl.h"
#include "platform/HostWindow.h"
#include "platform/XdgPaths.h"
#include "platform/qt/QtHostWindow.h"

namespace {

// Updates without a change of the window's geometry before it counts as
// settled, and updates at least between a step and its checkpoint (the
// window manager may answer after a pause).
constexpr int32_t kSteadyUpdates = 15;
constexpr int32_t kMinUpdatesAfterStep = 30;

// How the window is taken to a checkpoint's state.
enum class Step {
    kNone,      // the window as it starts
    kMenu,      // the full-screen item of the system menu
    kAltEnter,  // Alt+Enter pressed on the client area
    kMaximise,  // the window manager asked to maximise the window
    kRestore,   // the window manager asked to restore it
};

constexpr struct {
    const char* name;
    Step step;
} kCheckpoints[] = {
    {"start", Step::kNone},         {"full1", Step::kMenu},         {"normal1", Step::kMenu},
    {"full2", Step::kAltEnter},     {"normal2", Step::kAltEnter},   {"full3", Step::kMenu},
    {"normal3", Step::kMenu},       {"full4", Step::kAltEnter},     {"normal4", Step::kAltEnter},
    {"maximised", Step::kMaximise}, {"full5", Step::kAltEnter},     {"back5", Step::kAltEnter},
    {"restored", Step::kRestore},
};
constexpr int32_t kCheckpointCount = int32_t(sizeof kCheckpoints / sizeof kCheckpoints[0]);

bool SameRect(const platform::Rect& a, const platform::Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class SC_FullScreenSample final : public IScene {
public:
    SC_FullScreenSample(CQRKWindowCtrl& host, platform::QtHostWindow& window, int32_t quitAfter)
        : m_host(host), m_window(window), m_checkpoints(window), m_quitAfter(quitAfter) {}

    void Update() override {
        if (!m_drawn) m_drawn = Fill();
        if (m_drawn && m_host.IsDrawFrame()) m_host.RequestPresent();
        if (m_next == kCheckpointCount) {
            if (m_quitAfter > 0 && --m_quitAfter == 0) m_host.Quit();
            return;
        }
        if (!Settled()) return;
        if (!m_checkpoints.Passed(kCheckpoints[m_next].name)) return;
        PrintState(kCheckpoints[m_next].name);
        ++m_next;
        if (m_next < kCheckpointCount) Take(kCheckpoints[m_next].step);
        m_updatesSinceStep = 0;
        m_steady = 0;
    }

private:
    // The back buffer: grey, with a dark frame one pixel in from the edges.
    bool Fill() {
        CSprite& buffer = m_host.GetBackBuffer();
        if (!buffer.HasImage()) return false;
        const int32_t w = buffer.GetWidth(), h = buffer.GetHeight();
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const bool frame = (x == 1 || y == 1 || x == w - 2 || y == h - 2) && x >= 1 && y >= 1 &&
                                   x <= w - 2 && y <= h - 2;
                *buffer.PixelAt(x, y) = frame ? 0xFF203060u : 0xFFC0C0C0u;
            }
        return true;
    }

    // Whether the window and its client area have kept their geometry for a
    // while since the last step.
    bool Settled() {
        platform::Rect window, client;
        if (!m_window.GetWindowRect(window) || !m_window.GetClientRect(client)) return false;
        if (SameRect(window, m_lastWindow) && SameRect(client, m_lastClient)) {
            ++m_steady;
        } else {
            m_steady = 0;
            m_lastWindow = window;
            m_lastClient = client;
        }
        ++m_updatesSinceStep;
        return m_steady >= kSteadyUpdates && m_updatesSinceStep >= kMinUpdatesAfterStep;
    }

    void Take(Step step) {
        switch (step) {
            case Step::kNone:
                break;
            case Step::kMenu:
                for (QAction* action : m_window.SystemMenu()->actions())
                    if (!action->isSeparator() && action->data().toUInt() == CQRKWindowCtrl::kCmdFullScreen)
                        action->trigger();
                break;
            case Step::kAltEnter: {
                QWidget* target = m_window.ClientArea();
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::AltModifier);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::AltModifier);
                QCoreApplication::sendEvent(target, &press);
                QCoreApplication::sendEvent(target, &release);
                break;
            }
            // The request a task bar or the title bar's button makes: the
            // window manager maximises and restores the window itself.
            case Step::kMaximise:
                m_window.showMaximized();
                break;
            case Step::kRestore:
                m_window.showNormal();
                break;
        }
    }

    void PrintState(const char* name) {
        platform::Rect normal{};
        m_window.GetNormalWindowRect(normal);
        std::printf("fullscreen_sample: %s: window %d,%d-%d,%d client %dx%d full screen %d maximised %d "
                    "normal window %d,%d-%d,%d\n",
                    name, m_lastWindow.left, m_lastWindow.top, m_lastWindow.right, m_lastWindow.bottom,
                    m_lastClient.Width(), m_lastClient.Height(), int(m_host.IsFullScreen()),
                    int(m_window.GetShowState() == platform::ShowState::Maximised), normal.left, normal.top,
                    normal.right, normal.bottom);
        std::fflush(stdout);
    }

    CQRKWindowCtrl& m_host;
    platform::QtHostWindow& m_window;
    sample_program::Checkpoints m_checkpoints;
    int32_t m_quitAfter;
    bool m_drawn = false;
    int32_t m_next = 0;  // the checkpoint waited for
    int32_t m_steady = 0;
    int32_t m_updatesSinceStep = 0;
    platform::Rect m_lastWindow{}, m_lastClient{};
};

// The host pauses its scenes while its window is inactive (its "PauseEnable"
// setting, on by default). The window manager may take the focus away while
// it brings the window back from full screen and give none back, and a paused
// scene would never see the window settle: under the harness, whose settings
// folder is the run's own, this check of geometry runs with the pause off.
void TurnThePauseOff() {
    if (std::getenv("OC_HARNESS_DIR") == nullptr) return;
    std::string path;
    if (!platform::SettingsFilePath(path)) return;
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || !platform::MakeFolders(path.substr(0, slash))) return;
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fputs("PauseEnable=false\n", file);
        std::fclose(file);
    }
}

}  // namespace

int main(int argc, char** argv) {
    TurnThePauseOff();
    return sample_program::Run(argc, argv, sample_program::FaceCheck::kNone,
                               [](COutlinecrafterDlg& dialog, platform::QtHostWindow& window, int32_t quitAfter) {
                                   return SC_FullScreenSample(dialog, window, quitAfter);
                               });
}
