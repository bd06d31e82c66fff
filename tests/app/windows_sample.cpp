// A test program, not part of the shipped program: the real window with the
// main dialog, whose start-up scene hands over to a scene that runs a window
// manager the way the editor does (input, the per-frame pass, composition
// into the back buffer on drawing frames) over a small tree of windows. The
// screenshot test photographs it under a virtual X display.
//
// The tree, bottom to top:
//   - the grey fill window (0xB0B0B0) under everything, as the editor's
//     background;
//   - a blue panel (a resource host showing a colour fill) at (40, 40);
//   - a child frame of the panel at (16, 16) in the panel: it picked up the
//     registered default frame (dark blue border, translucent white centre,
//     stretched);
//   - an owned frame of the panel at (220, 150) in the panel, reaching out of
//     it: the default frame with its red and green channels inverted (a
//     yellow border, a translucent blue centre);
//   - an attached frame of the panel at (380, 60) on the screen: a frame
//     resource of its own (a tiled frame whose left border is green),
//     mirrored left-right, so that its green border lies on the right.
// Every frame is composed with the ALPHA mode, so the panel and the grey
// show through the translucent centres.
//
//   windows_sample                 run the window until it is closed
//   windows_sample --quit-after N  quit by itself N updates after the tree
//                                  was built and photographed (a normal
//                                  shutdown)
#include <algorithm>
#include <cstring>

#include "SampleProgram.h"
#include "host/Scene.h"
#include "host/StartupScene.h"
#include "host/InputMgr.h"
#include "host/WindowCtrl.h"
#include "host/draw/FillInfo.h"
#include "host/draw/FrameInfo.h"
#include "platform/qt/QtHostWindow.h"
#include "raster/surface/sprite/DrawMode.h"
#include "windows/WndMgr.h"
#include "windows/widgets/FillWindow.h"
#include "windows/widgets/FrameWindow.h"

namespace {

constexpr uint32_t kCopy = draw_mode::Code(draw_mode::kCopy);
constexpr uint32_t kAlpha = draw_mode::Code(draw_mode::kAlpha);
using Layer = QRKWDRFrameInfo::FrameLayer;

// A 16 x 16 frame sprite: two pixels of border, two of bevel, a translucent
// centre; cut at 4 and 12 and stretched.
bool BuildDefaultFrame(QRKWDRFrameInfo& frame) {
    Layer* layer = frame.AllocateLayers(1);
    if (!layer->sprite.Create(16, 16, false)) return false;
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            const int32_t edge = std::min(std::min(x, 15 - x), std::min(y, 15 - y));
            *layer->sprite.PixelAt(x, y) = edge < 2 ? 0xFF203060u : edge < 4 ? 0xFFC8D8EEu : 0x90FFFFFFu;
        }
    layer->x1 = layer->y1 = 4;
    layer->x2 = layer->y2 = 12;
    layer->flags = Layer::kStretch | (Layer::kCopy << Layer::kBlendShift);
    frame.Changes().Increment();
    return true;
}

// A 12 x 12 frame, tiled: a green left border, a brown right border, top and
// bottom borders of orange and brown stripes, an opaque cream centre. A
// left-right mirror puts the green border on the right.
bool BuildTiledFrame(QRKWDRFrameInfo& frame) {
    Layer* layer = frame.AllocateLayers(1);
    if (!layer->sprite.Create(12, 12, false)) return false;
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 12; ++x) {
            uint32_t pixel = 0xFFF4ECD8u;
            if (x < 4) {
                pixel = 0xFF30A040u;
            } else if (x >= 8) {
                pixel = 0xFF804010u;
            } else if (y < 4 || y >= 8) {
                pixel = (x % 4) < 2 ? 0xFFF08020u : 0xFF804010u;
            }
            *layer->sprite.PixelAt(x, y) = pixel;
        }
    layer->x1 = layer->y1 = 4;
    layer->x2 = layer->y2 = 8;
    layer->flags = Layer::kTile | (Layer::kCopy << Layer::kBlendShift);
    frame.Changes().Increment();
    return true;
}

class SC_WindowsSample final : public IScene {
public:
    SC_WindowsSample(CQRKWindowCtrl& host, const QWidget& window, int32_t quitAfter)
        : m_host(host), m_checkpoints(window), m_quitAfter(quitAfter) {}

    void Update() override {
        if (!m_built) {
            m_built = Build();
            if (!m_built) return;
        } else if (!m_photographed) {
            // Once the tree has been presented.
            m_photographed = m_presented && m_checkpoints.Passed("windows");
        } else if (m_quitAfter > 0 && --m_quitAfter == 0) {
            m_host.Quit();
            return;
        }
        // The editor's frame: input, the per-frame pass, composition.
        CQRKInputMgr& input = m_host.GetInputMgr();
        input.ClearFrameFlags();
        input.Update();
        int32_t mouseX = -1, mouseY = -1;
        if (!m_host.GetMousePos(mouseX, mouseY)) mouseX = mouseY = -1;
        const bool draw = m_host.IsDrawFrame();
        if (m_manager.ProcessInput(mouseX, mouseY) && m_manager.GetFirstTopLevel() != nullptr) {
            IQRKWnd::ProcessList(m_manager.GetFirstTopLevel(), m_manager.GetInputMgr(), m_manager.GetFocusWindow(),
                                 {mouseX, mouseY}, {0, 0}, draw);
        }
        if (draw) {
            CSprite& buffer = m_host.GetBackBuffer();
            if (m_manager.Draw(0, 0, buffer, 0, 0, buffer.GetWidth(), buffer.GetHeight(), true)) {
                m_host.RequestPresent();
                m_presented = true;
            }
        }
    }

private:
    bool Build() {
        CSprite& buffer = m_host.GetBackBuffer();
        if (!buffer.HasImage()) return false;
        const int32_t width = buffer.GetWidth(), height = buffer.GetHeight();
        // The logical inputs the manager reads (any mouse button for focus).
        m_host.GetInputMgr().SetupStandardInputs(0, true);
        if (!m_manager.SetUp(width, height, &m_host.GetInputMgr())) return false;
        if (!BuildDefaultFrame(m_defaultFrame) || !BuildTiledFrame(m_tiledFrame)) return false;
        m_panelFill.colour = 0x3C6E91;

        bool ok = m_background.NewWindow(0, 0, width, height, &m_manager, nullptr, kQRKLinkTopLevel, kCopy, 0, true,
                                         128);
        m_background.colour = 0xB0B0B0;
        m_background.Invalidate();
        ok = ok && m_panel.SetDrawResource(&m_panelFill);
        ok = ok && m_panel.NewWindow(40, 40, 320, 240, &m_manager, nullptr, kQRKLinkTopLevel, kCopy, 0, true, 255);
        {
            // Frames created while the default is registered pick it up;
            // the attached frame was given its own resource first.
            QRKWFrame::DefaultFrameRegistration registration(&m_defaultFrame);
            ok = ok && m_child.NewWindow(16, 16, 180, 110, &m_manager, &m_panel, kQRKLinkChild, kAlpha, 0, true, 255);
            m_owned.SetInvertMask(QRKWDRHost::kInvertRed | QRKWDRHost::kInvertGreen);
            ok = ok && m_owned.NewWindow(220, 150, 200, 130, &m_manager, &m_panel, kQRKLinkOwned, kAlpha, 0, true,
                                         255);
            m_attached.SetMirrorType(QRKWDRHost::kMirrorLeftRight);
            ok = ok && m_attached.SetDrawResource(&m_tiledFrame);
            ok = ok && m_attached.NewWindow(380, 60, 150, 90, &m_manager, &m_panel, kQRKLinkAttached, kAlpha, 0,
                                            true, 255);
        }
        if (!ok) {
            m_host.ReportError("windows_sample: the window tree could not be built", false);
            m_host.Quit();
        }
        return true;
    }

    CQRKWindowCtrl& m_host;
    sample_program::Checkpoints m_checkpoints;
    int32_t m_quitAfter;
    bool m_built = false;
    bool m_presented = false;
    bool m_photographed = false;
    // The resources outlive the windows that show them.
    QRKWDRFrameInfo m_defaultFrame;
    QRKWDRFrameInfo m_tiledFrame;
    QRKWDRFillInfo m_panelFill;
    CQRKWndMgr m_manager;
    QRKWFillWindow m_background;
    QRKWDRHost m_panel;
    QRKWFrame m_child;
    QRKWFrame m_owned;
    QRKWFrame m_attached;
};

}  // namespace

int main(int argc, char** argv) {
    return sample_program::Run(argc, argv, sample_program::FaceCheck::kNone,
                               [](COutlinecrafterDlg& dialog, platform::QtHostWindow& window, int32_t quitAfter) {
                                   return SC_WindowsSample(dialog, window, quitAfter);
                               });
}
