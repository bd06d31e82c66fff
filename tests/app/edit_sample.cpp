// A test program, not part of the shipped program: the real window with the
// main dialog, whose start-up scene hands over to a scene that runs a window
// manager over a grey background and a multi-line text field drawn with the
// interface font. Its input comes through the host's own input entry, as a
// user's would: the keys type the second line, and the input method opens a
// composition at the caret, which the field draws itself (underlined). The
// first line's "text" is then selected. Once set up the tree stops running,
// so the caret stays shown for the photograph (it would blink otherwise).
//
//   edit_sample --face-check  exit 0 when the interface face covers Japanese,
//                             77 (skip) when it does not
//   edit_sample --quit-after N  quit by itself N updates after the set-up
//                               was photographed
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "SampleProgram.h"
#include "host/InputMgr.h"
#include "host/Scene.h"
#include "host/StartupScene.h"
#include "host/WindowCtrl.h"
#include "platform/qt/QtHostWindow.h"
#include "raster/surface/sprite/DrawMode.h"
#include "windows/WndMgr.h"
#include "windows/widgets/EditWidget.h"
#include "windows/widgets/FillWindow.h"

namespace {

constexpr uint32_t kCopy = draw_mode::Code(draw_mode::kCopy);
// "日本語のtext field" on the first line.
constexpr char kFirstLine[] = "\x93\xfa\x96\x7b\x8c\xea\x82\xcctext field";
// Frames run after the set-up before the tree stops: the field redraws with
// the caret shown.
constexpr int32_t kSettleFrames = 5;

class SC_EditSample final : public IScene {
public:
    SC_EditSample(CQRKWindowCtrl& host, platform::QtHostWindow& window, int32_t quitAfter)
        : m_host(host), m_window(window), m_checkpoints(window), m_quitAfter(quitAfter) {}

    void Update() override {
        if (!m_built) {
            m_built = Build();
            if (!m_built) return;
            Type();
        } else if (m_settle > kSettleFrames && !m_photographed) {
            // The settled field has been presented: held until photographed.
            m_photographed = m_checkpoints.Passed("edit");
            return;
        } else if (m_photographed && m_quitAfter > 0 && --m_quitAfter == 0) {
            m_host.Quit();
            return;
        }
        if (m_settle > kSettleFrames) return;
        ++m_settle;
        CQRKInputMgr& input = m_host.GetInputMgr();
        input.ClearFrameFlags();
        input.Update();
        const bool draw = m_host.IsDrawFrame();
        if (m_manager.GetFirstTopLevel() != nullptr)
            IQRKWnd::ProcessList(m_manager.GetFirstTopLevel(), &input, m_manager.GetFocusWindow(), {-1, -1}, {0, 0},
                                 draw);
        if (draw) {
            CSprite& buffer = m_host.GetBackBuffer();
            if (m_manager.Draw(0, 0, buffer, 0, 0, buffer.GetWidth(), buffer.GetHeight(), true))
                m_host.RequestPresent();
        } else {
            --m_settle;
        }
    }

private:
    bool Build() {
        CSprite& buffer = m_host.GetBackBuffer();
        if (!buffer.HasImage() || !m_host.GetTileFont().IsCreated()) return false;
        const int32_t width = buffer.GetWidth(), height = buffer.GetHeight();
        m_host.GetInputMgr().SetupStandardInputs(0, true);
        if (!m_manager.SetUp(width, height, &m_host.GetInputMgr())) return false;
        bool ok = m_background.NewWindow(0, 0, width, height, &m_manager, nullptr, kQRKLinkTopLevel, kCopy, 0, true,
                                         128);
        m_background.colour = 0xB0B0B0;
        m_background.Invalidate();
        ok = ok && m_field.CreateEdit(40, 40, 360, 80, &m_manager, nullptr, kQRKLinkTopLevel, kCopy, true, false,
                                      false, nullptr, 0, true, 255, 100, false);
        m_field.GetBackground().colour = 0xFFFFFF;
        m_field.GetBackground().Changes().Increment();
        ok = ok && m_field.core.SetText(kFirstLine);
        ok = ok && m_manager.SetFocusWindow(&m_field);
        if (!ok) {
            m_host.ReportError("edit_sample: the field could not be built", false);
            m_host.Quit();
        }
        return true;
    }

    void Send(uint32_t code, uintptr_t wParam, intptr_t lParam = 0, const char16_t* text = nullptr,
              int32_t length = 0) {
        m_window.Deliver(platform::WindowMessage{code, wParam, lParam, nullptr, text, length});
    }

    // The second line typed, then a composition opened at its end.
    void Type() {
        Send(platform::WM_KEYDOWN, 0x23);  // End
        Send(platform::WM_KEYDOWN, 0x0D);  // Return
        for (const char* p = "caret:"; *p != 0; ++p) Send(platform::WM_CHAR, static_cast<unsigned char>(*p));
        // "にほんご" being composed.
        static const char16_t kPreedit[] = u"\u306b\u307b\u3093\u3054";
        Send(platform::WM_IME_STARTCOMPOSITION, 0);
        Send(platform::WM_IME_COMPOSITION, 0, platform::GCS_COMPSTR, kPreedit, 4);
        // "text" of the first line selected (bytes 8 to 12); the caret stays.
        m_field.core.SetSelection(0, 8, 0, 12);
        m_field.core.SetRedraw(true);
    }

    CQRKWindowCtrl& m_host;
    platform::QtHostWindow& m_window;
    sample_program::Checkpoints m_checkpoints;
    int32_t m_quitAfter;
    bool m_built = false;
    bool m_photographed = false;
    int32_t m_settle = 0;
    CQRKWndMgr m_manager;
    QRKWFillWindow m_background;
    QRKWEdit m_field;
};

}  // namespace

int main(int argc, char** argv) {
    return sample_program::Run(argc, argv, sample_program::FaceCheck::kJapanese,
                               [](COutlinecrafterDlg& dialog, platform::QtHostWindow& window, int32_t quitAfter) {
                                   return SC_EditSample(dialog, window, quitAfter);
                               });
}
