// A test program, not part of the shipped program: the real window with the
// main dialog, whose start-up scene hands over to a scene that runs a window
// manager the way the editor does over a popup list window. The screenshot
// test photographs it under a virtual X display.
//
// The popup holds 30 icon-and-text rows ("Item 1" ... "Item 30", each with a
// 16 x 16 icon of its own colour) in a framed list with its vertical scroll
// bar, in single selection with row scrolling, kept open, "Item 11" selected
// when it pops up. The scene drives it through the host's input entry, as the
// window's messages would: Page Down and Down keys, a click on "Item 16"
// (which selects it), then one more Down, so the picture shows the list
// scrolled about half-way, the clicked row marked selected (a blue tint) and
// the cursor frame (red) on the row below it.
//
//   popup_sample                 run the window until it is closed
//   popup_sample --quit-after N  quit by itself N updates after the script
//                                ended and its picture was taken (a normal
//                                shutdown)
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "SampleProgram.h"
#include "host/InputMgr.h"
#include "host/Scene.h"
#include "host/StartupScene.h"
#include "host/WindowCtrl.h"
#include "host/draw/FillInfo.h"
#include "host/draw/FrameInfo.h"
#include "host/draw/SpriteInfo.h"
#include "platform/HostWindow.h"
#include "platform/qt/QtHostWindow.h"
#include "raster/surface/sprite/DrawMode.h"
#include "windows/WndMgr.h"
#include "windows/widgets/FillWindow.h"
#include "windows/widgets/FrameWindow.h"
#include "windows/widgets/ListWindow.h"
#include "windows/widgets/ScrollBar.h"

namespace {

constexpr uint32_t kCopy = draw_mode::Code(draw_mode::kCopy);
constexpr uint32_t kAlpha = draw_mode::Code(draw_mode::kAlpha);
constexpr uint32_t kMixBlend = draw_mode::Code(draw_mode::kMixBlend);
using Layer = QRKWDRFrameInfo::FrameLayer;
using List = QRKWSpriteIconList;

constexpr int32_t kRows = 30;
constexpr uint32_t kVkDown = 0x28;
constexpr uint32_t kVkPageDown = 0x22;

// The popup and its list rectangle inside it.
constexpr int32_t kPopupX = 200, kPopupY = 120, kPopupW = 220, kPopupH = 232;
constexpr int32_t kListX = 6, kListY = 6, kListW = 208, kListH = 220;

// A frame sprite of `size` pixels: a border of `border` pixels in `edge`, the
// rest `centre`; cut at `border` and stretched.
bool BuildFrame(QRKWDRFrameInfo& frame, int32_t size, int32_t border, uint32_t edge, uint32_t centre) {
    Layer* layer = frame.AllocateLayers(1);
    if (!layer->sprite.Create(size, size, false)) return false;
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
            const int32_t d = std::min(std::min(x, size - 1 - x), std::min(y, size - 1 - y));
            *layer->sprite.PixelAt(x, y) = d < border ? edge : centre;
        }
    layer->x1 = layer->y1 = border;
    layer->x2 = layer->y2 = size - border;
    layer->flags = Layer::kStretch | (Layer::kCopy << Layer::kBlendShift);
    frame.Changes().Increment();
    return true;
}

// A 16 x 16 arrow: a dark triangle on a light square, pointing up or down.
bool BuildArrow(CSprite& sprite, bool up) {
    if (!sprite.Create(16, 16, false)) return false;
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            const int32_t row = up ? y - 4 : 11 - y;  // 0 at the tip
            const bool inside = row >= 0 && row < 7 && x >= 7 - row && x <= 8 + row;
            const bool border = x == 0 || y == 0 || x == 15 || y == 15;
            *sprite.PixelAt(x, y) = inside ? 0xFF303030u : border ? 0xFF808080u : 0xFFD8D8D8u;
        }
    return true;
}

// 30 icons side by side, 16 x 16 each: a colour square with a dark outline.
bool BuildIcons(CSprite& atlas) {
    if (!atlas.Create(16 * kRows, 16, false)) return false;
    for (int32_t i = 0; i < kRows; ++i) {
        const uint32_t r = uint32_t(40 + (i * 53) % 200), g = uint32_t(60 + (i * 97) % 180),
                       b = uint32_t(80 + (i * 31) % 170);
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x) {
                const bool edge = x == 0 || y == 0 || x == 15 || y == 15;
                *atlas.PixelAt(16 * i + x, y) = edge ? 0xFF202020u : (0xFF000000u | (r << 16) | (g << 8) | b);
            }
    }
    return true;
}

class SC_PopupSample final : public IScene {
public:
    SC_PopupSample(CQRKWindowCtrl& host, const QWidget& window, int32_t quitAfter)
        : m_host(host), m_checkpoints(window), m_quitAfter(quitAfter) {}
    ~SC_PopupSample() override {
        // The defaults point at this scene's resources.
        QRKWScrollBar::Defaults() = {};
    }

    void Update() override {
        if (!m_built) {
            m_built = Build();
            if (!m_built) return;
        } else if (m_scriptDone && !m_photographed) {
            // The script's last state has been presented: held until photographed.
            m_photographed = m_checkpoints.Passed("popup");
        } else if (m_photographed && m_quitAfter > 0 && --m_quitAfter == 0) {
            m_host.Quit();
            return;
        }
        if (!m_scriptDone) Script();
        // The editor's frame: input, the per-frame pass, composition.
        CQRKInputMgr& input = m_host.GetInputMgr();
        input.ClearFrameFlags();
        input.Update();
        m_manager.SetStoredMousePoint(m_mouseX, m_mouseY);
        const bool draw = m_host.IsDrawFrame();
        if (m_manager.ProcessInput(m_mouseX, m_mouseY) && m_manager.GetFirstTopLevel() != nullptr) {
            IQRKWnd::ProcessList(m_manager.GetFirstTopLevel(), m_manager.GetInputMgr(), m_manager.GetFocusWindow(),
                                 {m_mouseX, m_mouseY}, {0, 0}, draw);
        }
        // The owner takes the flags on its own frame.
        m_popup.GetList().decided = false;
        m_popup.GetList().cancelled = false;
        if (draw) {
            CSprite& buffer = m_host.GetBackBuffer();
            if (m_manager.Draw(0, 0, buffer, 0, 0, buffer.GetWidth(), buffer.GetHeight(), true))
                m_host.RequestPresent();
        }
    }

private:
    // Messages as the window hands them to the host.
    void Key(uint32_t code, uint32_t vk) {
        platform::WindowMessage message;
        message.code = code;
        message.wParam = vk;
        if (!m_host.PreTranslateMessage(message)) m_host.WindowProc(message);
    }
    void Button(uint32_t code) {
        platform::WindowMessage message;
        message.code = code;
        m_host.WindowProc(message);
    }
    // The pointer over the middle of a row that is in view.
    void PointAtRow(int32_t index) {
        List& list = m_popup.GetList();
        const List::ListFactor* row = list.GetAt(index);
        m_mouseX = kPopupX + kListX + 60;
        m_mouseY = kPopupY + kListY + row->GetTop() - list.scrollPos + row->GetHeight() / 2;
    }

    // One step of the input script per update, a few updates apart.
    void Script() {
        ++m_step;
        switch (m_step) {
            case 2: m_popup.Popup(); break;
            case 4: Key(platform::WM_KEYDOWN, kVkPageDown); break;
            case 6: Key(platform::WM_KEYUP, kVkPageDown); break;
            case 8: Key(platform::WM_KEYDOWN, kVkDown); break;
            case 10: Key(platform::WM_KEYUP, kVkDown); break;
            case 12: PointAtRow(15); break;
            case 14: Button(platform::WM_LBUTTONDOWN); break;
            case 16: Button(platform::WM_LBUTTONUP); break;
            case 18: Key(platform::WM_KEYDOWN, kVkDown); break;
            case 20: Key(platform::WM_KEYUP, kVkDown); break;
            case 22: {
                // The pointer leaves the list so that the hover does not
                // move the cursor back.
                m_mouseX = 20;
                m_mouseY = 20;
                break;
            }
            case 24: {
                List& list = m_popup.GetList();
                std::printf("popup_sample: cursor %d, top row %d, selected %d, shown %d\n", list.cursor, list.topRow,
                            list.GetFirstSelected(), int(m_popup.IsVisible()));
                std::fflush(stdout);
                m_scriptDone = true;
                break;
            }
            default: break;
        }
    }

    bool Build() {
        CSprite& buffer = m_host.GetBackBuffer();
        if (!buffer.HasImage()) return false;
        const int32_t width = buffer.GetWidth(), height = buffer.GetHeight();
        m_host.GetInputMgr().SetupStandardInputs(0, true);
        if (!m_manager.SetUp(width, height, &m_host.GetInputMgr())) return false;
        m_manager.SetOptions(m_manager.GetOptions() | CQRKWndMgr::kStoredMousePoint);

        bool ok = BuildFrame(m_popupFrame, 16, 3, 0xFF203060u, 0xFFF4F4F0u) &&
                  BuildFrame(m_cursorFrame, 8, 2, 0xFFE02020u, 0x00000000u) && BuildArrow(m_upSprite, true) &&
                  BuildArrow(m_downSprite, false) && BuildIcons(m_iconAtlas);
        m_upArrow.SetSprite(CQRKSpriteMgr(&m_upSprite), kCopy, 128);
        m_downArrow.SetSprite(CQRKSpriteMgr(&m_downSprite), kCopy, 128);
        m_track.colour = 0xE4E4E4;
        m_track.mode = kCopy;
        m_thumb.colour = 0x7890A8;
        m_thumb.mode = kCopy;
        m_selected.colour = 0x3070F0;
        m_selected.mode = kMixBlend;
        m_selected.level = 70;
        QRKWScrollBar::Defaults() = {&m_upArrow, &m_track, &m_thumb, &m_downArrow};

        ok = ok && m_background.NewWindow(0, 0, width, height, &m_manager, nullptr, kQRKLinkTopLevel, kCopy, 0, true,
                                          128);
        m_background.colour = 0xB0B0B0;
        m_background.Invalidate();
        {
            QRKWFrame::DefaultFrameRegistration registration(&m_popupFrame);
            ok = ok && m_popup.CreateFramed(kPopupX, kPopupY, kPopupW, kPopupH, kListX, kListY, kListW, kListH,
                                            &m_manager, nullptr, kQRKLinkTopLevel, kCopy, kAlpha, 0, false, 255, 255);
        }
        List& list = m_popup.GetList();
        list.SetListMode(List::kSelectSingle);
        list.scrollUnit = 1;
        list.marginLeft = list.marginRight = 4;
        list.marginTop = list.marginBottom = 2;
        list.defaultSelected = &m_selected;
        list.GetCursorWindow().SetDrawResource(&m_cursorFrame);
        char text[24];
        for (int32_t i = 0; ok && i < kRows; ++i) {
            List::ListFactor* row = m_popup.AddRow(List::kRowSelectable, nullptr, nullptr, nullptr);
            QRKWDRSpriteInfo* icon = nullptr;
            QRKWDRFontInfo* label = nullptr;
            row->SetLayout(QRKWListRowLayout{0, 16, 0, 16, 24, 160, 0}, &icon, &label);
            icon->SetSprite(CQRKSpriteMgr(&m_iconAtlas), kCopy, 128);
            icon->sourceX = 16 * i;
            icon->sourceWidth = 16;
            icon->Changes().Increment();
            std::snprintf(text, sizeof text, "Item %d", int(i + 1));
            label->SetText(text);
        }
        ok = ok && m_popup.SelectRow(10);
        m_popup.keepOpen = 1;
        if (!ok) {
            m_host.ReportError("popup_sample: the popup could not be built", false);
            m_host.Quit();
        }
        return true;
    }

    CQRKWindowCtrl& m_host;
    sample_program::Checkpoints m_checkpoints;
    int32_t m_quitAfter;
    bool m_built = false;
    bool m_scriptDone = false;
    bool m_photographed = false;
    int32_t m_step = 0;
    int32_t m_mouseX = 20;
    int32_t m_mouseY = 20;
    // The resources outlive the windows that show them.
    CSprite m_upSprite, m_downSprite, m_iconAtlas;
    QRKWDRSpriteInfo m_upArrow, m_downArrow;
    QRKWDRFillInfo m_track, m_thumb, m_selected;
    QRKWDRFrameInfo m_popupFrame, m_cursorFrame;
    CQRKWndMgr m_manager;
    QRKWFillWindow m_background;
    QRKWTempSpriteListWindow m_popup;
};

}  // namespace

int main(int argc, char** argv) {
    return sample_program::Run(argc, argv, sample_program::FaceCheck::kNone,
                               [](COutlinecrafterDlg& dialog, platform::QtHostWindow& window, int32_t quitAfter) {
                                   return SC_PopupSample(dialog, window, quitAfter);
                               });
}
