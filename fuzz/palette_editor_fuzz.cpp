// libFuzzer target for the palette editor over an untrusted document palette.
//
// The input is a palette section text (ending at a line "--" or at the
// first NUL), then, after that line, bytes of steps. The text is read into the palette of a headless
// editor scene (a text the reader refuses leaves what it read before the
// fault). The steps drive the palette editor as a user does, every frame
// drawn: opening it on any reference (any table, entry and pixel bits),
// clicks, double clicks, right clicks (the colour log's popup) and Ctrl
// clicks at points near the editor's buttons, zones, strips and cells or
// anywhere, Ctrl+C and Ctrl+V, values typed into the division and pixel
// fields, colours set in the embedded colour and HSV/L/Y editors, both
// preview editors opened and changed over their ten-frame applies. At the
// end a field being typed in outside the palette editors (a click may land
// on the method editor's or the mode bar's) is left as a user leaves it,
// with Return and the focus moved on; then the editors are closed
// (SC_Main::ClosePaletteEditors), which must end any interaction of their
// own fields.
//
// Then: no editor is left shown and the busy count is back at 0; the
// reference handed back carries no pixel bits its table does not use; every
// entry keeps sizes of at most 256 with a strip of exactly its size (or
// none below 2); the palette writes a text that reads back. A mismatch
// aborts; AddressSanitizer and UndefinedBehaviorSanitizer catch memory
// faults and overflows.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/EditorBenchSupport.h"
#include "document/model/QDXPalette.h"
#include "editor/fields/ColorLogSelectWindow.h"
#include "editor/subeditors/PaletteWnd.h"
#include "foundation/strings/Str.h"
#include "platform/HostWindow.h"
#include "platform/MessageBox.h"

namespace palette_editor_fuzz {

constexpr uint32_t kVkControl = 0x11;
constexpr uint32_t kVkC = 0x43;
constexpr uint32_t kVkV = 0x56;
constexpr uint32_t kVkReturn = 0x0D;
constexpr size_t kMaxSteps = 96;

// Answers every message box at once, without writing anything.
class QuietPresenter : public platform::IMessageBoxPresenter {
public:
    int32_t Show(void*, const char16_t*, const char16_t*, uint32_t type) override {
        return platform::DefaultMessageBoxResult(type);
    }
};

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Done() const { return m_at >= m_size; }
    uint8_t U8() { return m_at < m_size ? m_data[m_at++] : 0; }
    uint16_t U16() { return uint16_t(U8() | U8() << 8); }
    uint32_t U32() { return uint32_t(U16()) | uint32_t(U16()) << 16; }
    int32_t I32() { return int32_t(U32()); }
    // A small offset, -32..31, from one byte.
    int32_t Jitter() { return int32_t(int8_t(U8())) / 4; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

struct Fuzz {
    benchsupport::Editor editor;
    QuietPresenter presenter;
    // The colour editor's reference the palette editor opens on and hands
    // the selection back to.
    uint32_t boundRef = 0;
    // Where the colour log's popup was asked for, to reach its rows.
    tagPOINT lastRightClick{0, 0};

    Fuzz() {
        platform::SetMessageBoxPresenter(&presenter);
        editor.ok &= editor.scene->document.PaletteTables != nullptr;
    }

    SC_Main& S() { return *editor.scene; }
    hosttest::FakeHostWindow& W() { return editor.window; }

    void Frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            editor.host->GetPacing().accumulator = QRKFramePacing::kFrameUnits;
            W().Send(platform::WM_HOST_FRAME);
        }
    }
    static intptr_t At(tagPOINT p) { return intptr_t((uint32_t(p.y) & 0xFFFFu) << 16 | (uint32_t(p.x) & 0xFFFFu)); }
    void MoveTo(tagPOINT p) {
        W().cursorX = p.x;
        W().cursorY = p.y;
        W().Send(platform::WM_MOUSEMOVE, 0, At(p));
        Frames(1);
    }
    void LeftClick(tagPOINT p) {
        MoveTo(p);
        W().Send(platform::WM_LBUTTONDOWN, 1, At(p));
        Frames(1);
        W().Send(platform::WM_LBUTTONUP, 0, At(p));
        Frames(1);
    }
    void Key(uint32_t vk, bool down) { W().Send(down ? platform::WM_KEYDOWN : platform::WM_KEYUP, vk); }
    void PressKey(uint32_t vk) {
        Key(vk, true);
        Frames(1);
        Key(vk, false);
        Frames(1);
    }
    void CtrlKey(uint32_t vk) {
        Key(kVkControl, true);
        Key(vk, true);
        Frames(1);
        Key(vk, false);
        Key(kVkControl, false);
        Frames(1);
    }

    // A screen point inside a window, at an offset from the input.
    tagPOINT Inside(IQRKWnd& window, Reader& in) {
        tagPOINT origin{};
        window.GetScreenPos(&origin);
        const int32_t w = window.GetWidth() > 0 ? window.GetWidth() : 1;
        const int32_t h = window.GetHeight() > 0 ? window.GetHeight() : 1;
        return tagPOINT{origin.x + int32_t(in.U16() % uint32_t(w)), origin.y + int32_t(in.U16() % uint32_t(h))};
    }

    // A text typed into a field of another window than the palette editors
    // holds the busy count until the field loses the focus or takes Return,
    // as a user does before going on; the palette editors' own fields are
    // left to their closing.
    void LeaveOtherFields() {
        SC_Main& s = S();
        IQRKWnd* focused = s.wndMgr.GetFocusWindow();
        if (focused == nullptr) return;
        const auto within = [focused](IQRKWnd& w) { return focused == &w || focused->IsDescendantOf(&w); };
        if (within(s.paletteWnd) || within(s.palettePreviewWnd) || within(s.palettePreviewWnd2) ||
            within(s.colorLogWnd))
            return;
        PressKey(kVkReturn);
        s.rootWnd.SetFocus();
        Frames(1);
    }

    // A point near one of the palette editor's spots (the editor sits at
    // the screen origin), inside one of its windows, or anywhere.
    tagPOINT Point(Reader& in) {
        static constexpr tagPOINT kSpots[] = {
            {490, 430},  // table button
            {570, 430},  // preview button
            {400, 430},  // colour model button
            {580, 580},  // close button
            {470, 580},  // batch button
            {210, 495},  // ramp strip
            {30, 525},   // ramp left swatch
            {380, 525},  // ramp right swatch
            {140, 500},  // quad strip
            {30, 435},   // quad corners
            {240, 435},
            {30, 570},
            {240, 570},
            {530, 490},  // division field
            {530, 515},  // pixel field
            {530, 535},  // pixel pair's second field
        };
        constexpr uint32_t kSpotCount = sizeof kSpots / sizeof kSpots[0];
        const uint32_t kind = in.U8();
        SC_Main& s = S();
        if (kind < kSpotCount) {
            const int32_t dx = in.Jitter(), dy = in.Jitter();
            return tagPOINT{kSpots[kind].x + dx, kSpots[kind].y + dy};
        }
        switch (kind % 8) {
        case 0: {  // a grid cell
            const uint32_t cell = in.U16() % 1024u;
            return tagPOINT{8 + 16 * int32_t(cell % 39) + int32_t(in.U8() % 16),
                            4 + 16 * int32_t(cell / 39) + int32_t(in.U8() % 16)};
        }
        case 1: return Inside(s.paletteWnd.colorEditor, in);
        case 2: return Inside(s.paletteWnd.hsvlEditor, in);
        case 3: return Inside(s.palettePreviewWnd, in);
        case 4: return Inside(s.palettePreviewWnd2, in);
        case 5: return Inside(s.colorLogWnd, in);
        case 6: return tagPOINT{lastRightClick.x + in.Jitter(), lastRightClick.y + in.Jitter()};
        default: return tagPOINT{int32_t(in.U16() % 1920u), int32_t(in.U16() % 1080u)};
        }
    }

    void PointerStep(Reader& in) {
        const uint32_t action = in.U8() % 6;
        const tagPOINT p = Point(in);
        switch (action) {
        case 0: MoveTo(p); break;
        case 1: LeftClick(p); break;
        case 2:
            LeftClick(p);
            W().Send(platform::WM_LBUTTONDBLCLK, 1, At(p));
            Frames(1);
            W().Send(platform::WM_LBUTTONUP, 0, At(p));
            Frames(1);
            break;
        case 3:
            MoveTo(p);
            lastRightClick = p;
            W().Send(platform::WM_RBUTTONDOWN, 2, At(p));
            Frames(1);
            W().Send(platform::WM_RBUTTONUP, 0, At(p));
            Frames(1);
            break;
        case 4:
            Key(kVkControl, true);
            LeftClick(p);
            Key(kVkControl, false);
            Frames(1);
            break;
        default: {  // a drag to a second point
            MoveTo(p);
            W().Send(platform::WM_LBUTTONDOWN, 1, At(p));
            Frames(1);
            const tagPOINT q = Point(in);
            MoveTo(q);
            W().Send(platform::WM_LBUTTONUP, 0, At(q));
            Frames(1);
            break;
        }
        }
    }

    static void SetHsvl(QRKWHSVLWnd& e, Reader& in) {
        e.Hue = int32_t(in.U16() % 2047u) - 1023;
        e.Saturation = int32_t(in.U16() % 257u);
        e.Level = int32_t(in.U16() % 257u);
        e.Changed = true;
    }

    void Step(Reader& in) {
        SC_Main& s = S();
        QRKWPaletteWnd& p = s.paletteWnd;
        switch (in.U8() % 12) {
        case 0:
            boundRef = in.U32();
            p.OpenFor(&boundRef);
            Frames(1);
            break;
        case 1:
        case 2:
        case 3: PointerStep(in); break;
        case 4: CtrlKey(in.U8() & 1 ? kVkC : kVkV); break;
        case 5:  // a value typed into a division field
            if (in.U8() & 1) {
                p.divisionsX = in.I32();
                p.divisionField.Changed = 1;
            } else {
                p.divisionsX = in.I32();
                p.divisionsY = in.I32();
                p.divisionPair.Changed = 1;
            }
            Frames(1);
            break;
        case 6:  // a value typed into a pixel field
            if (in.U8() & 1) {
                p.pixelX = in.I32();
                p.pixelField.Changed = 1;
            } else {
                p.pixelX = in.I32();
                p.pixelY = in.I32();
                p.pixelPair.Changed = 1;
            }
            Frames(1);
            break;
        case 7:  // a colour set in an embedded editor
            if (in.U8() & 1) {
                if (p.colorEditor.IsVisible()) {
                    p.colorEditor.Color = in.U32();
                    p.colorEditor.Changed = true;
                }
            } else if (p.hsvlEditor.IsVisible()) {
                SetHsvl(p.hsvlEditor, in);
            }
            Frames(1);
            break;
        case 8: {  // a colour set in a preview editor's slot
            const uint32_t which = in.U8();
            if (which & 1) {
                QRKWColorWnd& e = s.palettePreviewWnd.editors[(which >> 1) & 3u];
                e.Color = in.U32();
                e.Changed = true;
            } else {
                SetHsvl(s.palettePreviewWnd2.editors[(which >> 1) & 3u], in);
            }
            Frames(1 + in.U8() % 12);
            break;
        }
        case 9: {  // a preview editor opened on a reference
            const uint32_t ref = in.U32();
            if (in.U8() & 1)
                s.palettePreviewWnd.Open(ref);
            else
                s.palettePreviewWnd2.OpenWithModel(ref, int32_t(in.U8() % 3));
            Frames(1 + in.U8() % 4);
            break;
        }
        case 10: Frames(1 + in.U8() % 12); break;
        default:
            s.ClosePaletteEditors();
            Frames(1);
            break;
        }
    }
};

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "palette_editor_fuzz: %s\n", what);
    std::abort();
}

// Every entry within its sizes and its strip of exactly that size.
void CheckPalette(const QDXPalette& palette) {
    for (uint32_t i = 0; i < QDXPalette::kEntries; ++i) {
        const Palette2Entry& e2 = palette.Palette2[i];
        const CSprite& s2 = palette.Palette2Strips[i];
        if (e2.Length > 256) Fail("Palette2 length above 256");
        if (s2.HasImage() && (uint32_t(s2.GetWidth()) != e2.Length || s2.GetHeight() != 1))
            Fail("Palette2 strip of another size than its entry");
        if (e2.Length >= 2 && !s2.HasImage()) Fail("Palette2 entry without its strip");
        const Palette4Entry& e4 = palette.Palette4[i];
        const CSprite& s4 = palette.Palette4Strips[i];
        if (e4.StripWidth > 256 || e4.StripHeight > 256) Fail("Palette4 size above 256");
        if (s4.HasImage() &&
            (uint32_t(s4.GetWidth()) != e4.StripWidth || uint32_t(s4.GetHeight()) != e4.StripHeight))
            Fail("Palette4 strip of another size than its entry");
        if (e4.StripWidth >= 2 && e4.StripHeight >= 2 && !s4.HasImage()) Fail("Palette4 entry without its strip");
    }
    CStr_base<16384> text;
    if (!palette.WriteText(text)) Fail("palette not written");
    static QDXPalette* again = new QDXPalette();
    if (!again->ParseText(text.GetText())) Fail("the written palette does not read back");
}

}  // namespace palette_editor_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using palette_editor_fuzz::Fail;
    static palette_editor_fuzz::Fuzz* fuzz = new palette_editor_fuzz::Fuzz();
    if (!fuzz->editor.ok) return 0;
    const char* chars = reinterpret_cast<const char*>(data);
    const std::string input(chars, strnlen(chars, size));
    const size_t split = input.find("\n--\n");
    const std::string text = input.substr(0, split);
    const size_t stepsAt = split == std::string::npos ? size : split + 4;

    SC_Main& s = fuzz->S();
    QDXPalette& palette = *s.document.PaletteTables;
    palette.ClearTables();
    palette.ReleaseStrips();
    palette.ParseText(text.c_str());
    QRKWPaletteWnd& p = s.paletteWnd;
    for (uint32_t& slot : p.copyBuffer) slot = QRKWPaletteWnd::kEmptySlot;
    fuzz->boundRef = 0;
    fuzz->lastRightClick = tagPOINT{0, 0};
    s.rootWnd.SetFocus();
    fuzz->Frames(1);

    palette_editor_fuzz::Reader in(data + stepsAt, size - stepsAt);
    for (size_t n = 0; n < palette_editor_fuzz::kMaxSteps && !in.Done(); ++n) fuzz->Step(in);

    fuzz->LeaveOtherFields();
    const bool wasShown = p.IsShown();
    s.ClosePaletteEditors();
    if (s.colorLogWnd.IsVisible()) s.colorLogWnd.Hide();
    s.colorLogWnd.Requester = nullptr;
    fuzz->Frames(2);
    if (p.IsShown() || s.palettePreviewWnd.IsVisible() || s.palettePreviewWnd2.IsVisible())
        Fail("an editor is still shown after closing");
    if (s.Shell().BusyCount() != 0) Fail("the busy count is not back at 0");
    if (wasShown) {
        const uint32_t table = fuzz->boundRef >> 30;
        if (table == 1 && (fuzz->boundRef & 0xFFFFu) != 0) Fail("a Palette1 reference with pixel bits");
        if (table == 2 && (fuzz->boundRef & 0xFFu) != 0) Fail("a Palette2 reference with row bits");
    }
    palette_editor_fuzz::CheckPalette(palette);
    return 0;
}
