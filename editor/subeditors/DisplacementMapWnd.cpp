/*
 * Edits the displacement-map channel codes packed into hexadecimal digits of a factor's two
 * integer parameters. Open stores the factor, and Process keeps the popup open only while the
 * focus stays on it or the draw area and the method editor is still on that factor. A left click
 * is hit-tested by ClickBox, which advances the box's code through its cycle and writes it back;
 * each change is committed at once. PaintPopup then draws the row texts and each box's current
 * code as one character.
 */
#include "editor/subeditors/DisplacementMapWnd.h"

#include "document/model/QDXFactor.h"
#include "editor/Scene.h"
#include "editor/panels/BarPainting.h"
#include "host/InputMgr.h"
#include "raster/surface/sprite/RasterLibrary.h"

namespace {

constexpr uint32_t kDisplacementClickInput = 0;
// Bit 3 of every hexadecimal digit cleared.
constexpr uint32_t kDisplacementDigitMask = 0x77777777u;

// Chooses a box's next-value function and its field width: 2 bits for a multiplier, 3 bits
// otherwise.
enum class DispCycle : uint8_t { kSource, kDensity, kMultiplier };

// A value box: its top-left corner (drawn 30 x 25; a multiplier box takes
// clicks 30 pixels down, to the next row), the word and the field.
struct DispBox {
    int16_t x, y;
    uint8_t word;  // 0: IntParam1, 1: IntParam2
    // Bit position of the field's lowest bit within its word.
    uint8_t shift;
    DispCycle cycle;
};

// In hit-test order: the sources, the densities, the multipliers.
constexpr DispBox kDisplacementBoxes[] = {
    {80, 5, 0, 28, DispCycle::kSource},        {150, 5, 0, 24, DispCycle::kSource},
    {80, 65, 0, 20, DispCycle::kSource},       {150, 65, 0, 16, DispCycle::kSource},
    {80, 125, 0, 12, DispCycle::kSource},      {150, 125, 0, 8, DispCycle::kSource},
    {80, 185, 0, 4, DispCycle::kSource},       {150, 185, 0, 0, DispCycle::kSource},
    {80, 35, 1, 12, DispCycle::kDensity},      {80, 95, 1, 8, DispCycle::kDensity},
    {80, 155, 1, 4, DispCycle::kDensity},      {80, 215, 1, 0, DispCycle::kDensity},
    {80, 250, 1, 28, DispCycle::kMultiplier},  {150, 250, 1, 24, DispCycle::kMultiplier},
    {80, 280, 1, 20, DispCycle::kMultiplier},  {150, 280, 1, 16, DispCycle::kMultiplier},
};

// The rows' texts and their y (the text 2 pixels lower).
struct DispRow {
    int16_t y;
    const char* text;
};
constexpr DispRow kDisplacementRows[] = {
    {5, "A:%x[54]X:%x[124]Y:"},
    {35, "A:%x[54]\x94Z"},  // A:%x[54]濃
    {65, "R:%x[54]X:%x[124]Y:"},
    {95, "R:%x[54]\x94Z"},  // R:%x[54]濃
    {125, "G:%x[54]X:%x[124]Y:"},
    {155, "G:%x[54]\x94Z"},  // G:%x[54]濃
    {185, "B:%x[54]X:%x[124]Y:"},
    {215, "B:%x[54]\x94Z"},  // B:%x[54]濃
    {250, "\x93\xFC\x97\xCD%x[54]A%x[124]R"},  // 入力%x[54]A%x[124]R
    {280, "\x94{\x97\xA6%x[54]G%x[124]B"},     // 倍率%x[54]G%x[124]B
};

constexpr char kDisplacementCloseCaption[] = "%lc\x95\xC2\x82\xB6\x82\xE9";  // %lc閉じる
// Indexed by a 3-bit code: 0 B, 1 G, 2 R, 3 A, and 4..7 draw as a dash.
constexpr char kDisplacementChannels[] = "BGRA----";
// Indexed by a 2-bit multiplier code, so codes 0..3 show as 1, 2, 4 and 8.
constexpr char kDisplacementMultipliers[] = "1248";

uint32_t DispFieldMask(DispCycle cycle) noexcept { return cycle == DispCycle::kMultiplier ? 3u : 7u; }

// The edited factor's own word (its slots pinned while the editor holds it).
uint32_t& DispWord(QDXFactor& f, uint8_t word) noexcept { return word == 0 ? *&f.IntParam1 : *&f.IntParam2; }

}  // namespace

// Codes 1..3 step down, 0 goes to 7, and any code from 4 to 7 returns to 3, so 3, 2, 1, 0, 7, 3
// repeats.
uint32_t QRKWDisplacementMapWnd::NextSource(uint32_t code) noexcept {
    if (code == 0) return 7;
    if (code <= 3) return code - 1;
    return 3;
}

// Codes 0..2 step up; 3..6 give 7 (next is 4..7), and 7 wraps to 0 (next is 8).
uint32_t QRKWDisplacementMapWnd::NextDensity(uint32_t code) noexcept {
    const uint32_t next = code + 1;
    if (next >= 8) return 0;
    return next >= 4 ? 7 : next;
}

bool QRKWDisplacementMapWnd::Create(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager,
                                    IQRKWnd* parent, int32_t linkType) {
    if (!CreatePopupWindow(x, y, width, height, manager, parent, linkType)) return false;
    redraw = 1;
    return true;
}

bool QRKWDisplacementMapWnd::Open(QDXFactor* edited) {
    if (edited == nullptr || !BeginOpen(true)) return false;
    factor = edited;
    m_scene.drawWnd.redrawRequest = 1;
    return true;
}

bool QRKWDisplacementMapWnd::ClickBox(int32_t x, int32_t y) {
    for (const DispBox& box : kDisplacementBoxes) {
        const int32_t height = box.cycle == DispCycle::kMultiplier ? 30 : 25;
        // The x range is inclusive (0..29 from the box's left), y is half-open, and the first box
        // in table order that matches wins.
        if (x < box.x || x > box.x + 29 || y < box.y || y >= box.y + height) continue;
        uint32_t& word = DispWord(*factor, box.word);
        const uint32_t mask = DispFieldMask(box.cycle);
        const uint32_t code = (word >> box.shift) & mask;
        uint32_t next = 0;
        switch (box.cycle) {
        case DispCycle::kSource: next = NextSource(code); break;
        case DispCycle::kDensity: next = NextDensity(code); break;
        case DispCycle::kMultiplier: next = NextMultiplier(code); break;
        }
        // For the box at (80, 65), shift 20: a code of 2 in bits 20..22 becomes 1. The old 3 bits
        // are cleared, the new code is placed at bit 20, and then bit 3 of every digit in the
        // whole word is cleared, bit 23 included.
        word = ((word & ~(mask << box.shift)) | (next << box.shift)) & kDisplacementDigitMask;
        return true;
    }
    return false;
}

int32_t QRKWDisplacementMapWnd::Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin,
                                        bool drawFrame) {
    const int32_t result = CQRKWnd::Process(input, focus, mouse, origin, drawFrame);
    if (!m_active || !m_visible) return result;
    // A click commits into the method editor's record of its factor: once it
    // is on another factor, this popup's factor is no longer its to edit.
    const bool focused = (result & 1) != 0 || m_scene.drawWnd.HasFocus() || HasFocus();
    // A null factor is checked here before ClickBox dereferences it.
    if (!focused || factor == nullptr || m_scene.methodWnd.Factor() != factor) {
        CloseSteps();
        return 0;
    }
    tagPOINT point = mouse;
    ParentToClient(&point);
    if (focus == this && input != nullptr && input->TakePressedOrDouble(kDisplacementClickInput)) {
        if (ClickBox(point.x, point.y)) {
            m_scene.methodWnd.CommitFactorEdit(journal::Tag::kDisplacement, true);
            redraw = 1;
        } else if (point.x >= 135 && point.x <= 189 && point.y >= 315 && point.y <= 339) {
            CloseSteps();
            return 0;
        }
    }
    // The popup repaints only when a click or Create has set redraw and the caller asks for
    // drawing this frame.
    if (redraw && drawFrame) PaintPopup();
    return result;
}

void QRKWDisplacementMapWnd::PaintPopup() {
    CSprite& cache = GetCache();
    // Returning early leaves redraw set, so the paint is retried on a later frame.
    if (!cache.HasImage() || factor == nullptr) return;
    PaintBackground();
    for (const DispRow& row : kDisplacementRows) PaintText(row.text, 6, row.y + 2, 150, 23);
    for (const DispBox& box : kDisplacementBoxes) {
        const uint32_t code = (DispWord(*factor, box.word) >> box.shift) & DispFieldMask(box.cycle);
        const char value[2] = {
            box.cycle == DispCycle::kMultiplier ? kDisplacementMultipliers[code] : kDisplacementChannels[code], '\0'};
        // The grey fill needs the raster, but the character is drawn over the box either way.
        if (IsRasterReady()) cache.FillRect(box.x, box.y, 30, 25, bar_paint::kGreyField);
        PaintText(value, box.x, box.y + 2, 30, 23);
    }
    PaintButton(135, 316, 190, 339, 22, kDisplacementCloseCaption, 316);
    Invalidate();
    redraw = 0;
}
