/*
 * Implements the numeric fields of the editor. There is a one-value field (QRKWEditWnd1) and a
 * two-value field (QRKWEditWnd2), both on QRKWFieldBase, plus editfield helpers that format,
 * parse, clamp and convert values between the shown and the stored unit. Each frame Process runs
 * the base, then HandleInput with the mouse in the field's own coordinates, then paints when
 * Redraw is set. HandleInput is a state machine. A click on a value opens the embedded edit, whose
 * commit parses, clamps, converts and writes the bound pointers. A press on a knob starts a
 * pinned-cursor drag, or arrow-key stepping, that updates the value each frame until the drag
 * ends. The busy count is raised at the start of each edit or drag and lowered at its end, by
 * EndInteraction or by the destructor.
 */
#include "editor/fields/EditWnd.h"

#include <cmath>
#include <cstring>

#include "document/text/NumberScan.h"
#include "editor/EditorInputs.h"
#include "editor/Scene.h"
#include "editor/panels/BarPainting.h"
#include "host/InputMgr.h"
#include "host/WindowCtrl.h"
#include "host/text/TileFont.h"
#include "platform/NumberFormat.h"
#include "raster/surface/sprite/DrawMode.h"
#include "raster/surface/sprite/RasterLibrary.h"

namespace editfield {

// Writes v with the 'f' conversion, then drops trailing zeros and a bare point: "2.500" becomes
// "2.5" and "3.000" becomes "3".
void FormatReal(double v, CStr_base<64>& out) {
    char text[400];
    platform::NumberSpec spec;
    spec.conversion = 'f';
    size_t n = platform::FormatDouble(text, sizeof text, spec, v);
    // A length at or past the buffer is cut to its last byte, so the terminator always fits.
    if (n >= sizeof text) n = sizeof text - 1;
    // Trailing zeros only after a decimal point ("%f" always writes one for
    // finite values; "inf" and "nan" have none and stay as they are).
    if (std::memchr(text, '.', n) != nullptr) {
        while (n > 0 && text[n - 1] == '0') --n;
        if (n > 0 && text[n - 1] == '.') --n;
    }
    text[n] = 0;
    out.Assign(text);
}

// Widening through int64_t keeps a negative value's two's-complement bits across all 64 bits
// before it is passed as unsigned; 16 bytes hold the longest int32 text, "-2147483648".
void FormatInt(int32_t v, CStr_base<64>& out) {
    char text[16];
    platform::NumberSpec spec;
    spec.conversion = 'd';
    platform::FormatInteger(text, sizeof text, spec, static_cast<uint64_t>(static_cast<int64_t>(v)));
    out.Assign(text);
}

// Null text, text ScanReal rejects, and a NaN result all give 0, so callers never get NaN from
// parsing.
double ParseNumber(const char* text) {
    double v = 0;
    if (text == nullptr || !ScanReal(text, v) || std::isnan(v)) return 0;
    return v;
}

// NaN input counts as 0. lo is applied before hi, so when lo exceeds hi the result is hi. For
// example, 300 in 0..255 gives 255.
double ClampValue(double v, double lo, double hi) {
    if (std::isnan(v)) v = 0;
    if (v < lo) v = lo;
    if (v > hi) v = hi;
    // A range given as not-a-number leaves nothing to clamp against.
    return std::isnan(v) ? 0 : v;
}

// Turns a shown value into the stored one by unit. Unit 3 multiplies by 16, unit 4 turns degrees
// into radians, and unit 5 scales by 65536 and rounds half away from zero (0.25 gives 16384.5,
// which TruncateToInt later makes 16384). Other units pass through.
double ConvertToStored(double v, int32_t unit) {
    switch (unit) {
    case 3:
        return v * 16;
    case 4:
        return v * kPi / 180;
    case 5: {
        const double fixed = v * 65536;
        return fixed >= 0 ? fixed + 0.5 : fixed - 0.5;
    }
    default:
        return v;
    }
}

// Truncates toward zero, saturates at the int32 range and maps NaN to 0, so the cast never sees an
// out-of-range double.
int32_t TruncateToInt(double v) {
    if (std::isnan(v)) return 0;
    // Both ends are tested with inclusive comparisons, so the limits themselves also take the
    // saturated path.
    if (v <= -2147483648.0) return INT32_MIN;
    if (v >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(v);
}

// The display inverse of ConvertToStored. Unit 1 prints the truncated integer; unit 3 the
// truncated value over 16 (40 shows as 2.5); unit 4 turns radians back into degrees; unit 5 the
// truncated value over 65536. Others print as stored.
void FormatStored(double stored, int32_t unit, CStr_base<64>& out) {
    switch (unit) {
    case 1:
        FormatInt(TruncateToInt(stored), out);
        break;
    case 3:
        FormatReal(TruncateToInt(stored) * 0.0625, out);
        break;
    case 4:
        FormatReal(stored / kPi * 180, out);
        break;
    case 5:
        FormatReal(TruncateToInt(stored) * (1.0 / 65536), out);
        break;
    default:
        FormatReal(stored, out);
        break;
    }
}

// Pixels to value, per step. With sensitivity on, the two detail flags choose a factor: both give
// 0.1 (0.0625 zoom-scaled), quarter alone 0.5 (0.25), eighth alone 0.25 (0.125). Zoom scaling then
// multiplies by 100/zoom, where a zoom of 0 or less counts as 100. For example, zoom 200, quarter
// only, zoom-scaled: 100/200 × 0.25 = 0.125.
double DragFactor(bool useSensitivity, bool zoomScaled, bool quarter, bool eighth, int32_t zoom) {
    double sensitivity = 1;
    if (useSensitivity) {
        if (quarter && eighth)
            sensitivity = zoomScaled ? 0.0625 : 0.1;
        else if (quarter)
            sensitivity = zoomScaled ? 0.25 : 0.5;
        else if (eighth)
            sensitivity = zoomScaled ? 0.125 : 0.25;
    }
    if (!zoomScaled) return sensitivity;
    return 100.0 / (zoom > 0 ? zoom : 100) * sensitivity;
}

// The two-value field always applies both sensitivity and zoom scaling.
double PairDragFactor(bool quarter, bool eighth, int32_t zoom) {
    return DragFactor(true, true, quarter, eighth, zoom);
}

// Copies text run by run with each percent sign doubled, so "50%" becomes "50%%", the same
// treatment BuildDisplayText gives values.
void DoublePercents(const char* text, CStr_base<64>& out) {
    out.SetLength(0);
    const char* run = text;
    for (const char* p = text;; ++p) {
        if (*p == '%' || *p == 0) {
            out.AppendBytesN(run, static_cast<int32_t>(p - run));
            if (*p == 0) break;
            out.AppendBytesN("%%", 2);
            run = p + 1;
        }
    }
}

// With a unit, a set plusSign puts "+" before a value not starting with '-', and an empty value
// shows as 0. For example, "5" with suffix "%" and plusSign gives "+5%%", and an empty value gives
// "+0".
void BuildDisplayText(const char* value, const char* suffix, bool withUnit, bool plusSign, CStr_base<64>& out) {
    out.SetLength(0);
    if (withUnit && plusSign && value[0] != '-') out.AppendBytesN("+", 1);
    if (withUnit && value[0] == 0) out.AppendBytesN("0", 1);
    // The percent signs of the value and the suffix both show literally.
    for (const char* text : {value, suffix}) {
        const char* run = text;
        for (const char* p = text;; ++p) {
            if (*p == '%' || *p == 0) {
                out.AppendBytesN(run, static_cast<int32_t>(p - run));
                if (*p == 0) break;
                out.AppendBytesN("%%", 2);
                run = p + 1;
            }
        }
    }
}

}  // namespace editfield


namespace {

constexpr uint32_t kFieldCopy = draw_mode::Code(draw_mode::kCopy);
constexpr int32_t kRowHeight = 23;
// The second row of a two-value field starts two pixels below the end of the 23-pixel first row.
constexpr int32_t kRow2Top = 25;
constexpr int32_t kKnob = 16;
constexpr uint32_t kFieldBackground = 0xC3C3C3;
// Knob cells of "parts": columns normal, hovered, pressed; rows of the
// single knob (and the top one), the bottom and the middle knob.
constexpr int32_t kKnobNormal = 48;
constexpr int32_t kKnobHover = 64;
constexpr int32_t kKnobPressed = 80;
constexpr int32_t kKnobRowTop = 0;
constexpr int32_t kKnobRowBottom = 16;
constexpr int32_t kKnobRowMiddle = 32;

namespace in = editor_input;

// The embedded edit: created hidden, grey until created, white after.
void PrepareEdit(QRKWEdit_base<QRKWDRFillInfo, CQRKEditCore>& edit) {
    QRKWDRFillInfo& background = edit.GetBackground();
    background.colour = 0xCCCCCC;
    background.mode = kFieldCopy;
    background.level = 128;
}

bool CreateFieldEdit(IQRKWnd& field, QRKWEdit_base<QRKWDRFillInfo, CQRKEditCore>& edit, int32_t labelWidth,
                     CQRKWndMgr* manager) {
    // The edit spans from the label to the field's right edge, knob column included; BeginEdit
    // resizes it to TextWidth each time it is shown.
    if (!edit.CreateEdit(labelWidth, 1, field.GetWidth() - labelWidth, kRowHeight, manager, &field, kQRKLinkChild,
                         kFieldCopy, false, false, false, nullptr, 0x10101, false, 128, 100, false))
        return false;
    QRKWDRFillInfo& background = edit.GetBackground();
    background.colour = 0xFFFFFF;
    background.mode = kFieldCopy;
    background.level = 128;
    background.Changes().Increment();
    edit.SetSelectAllOnFocus(true);
    return true;
}

// The key delta of a drag: -1 / +1 from the two keys (the second wins), times
// 1/16 with Shift and 16 with Ctrl, times the step; 0 when neither is pressed.
double KeyDelta(CQRKInputMgr& input, uint32_t minus, uint32_t plus, double step) {
    double d = 0;
    if (input.PeekPressed(minus)) d = -1;
    if (input.PeekPressed(plus)) d = 1;
    if (d == 0) return 0;
    // With Shift and Ctrl both held the factors cancel: 1/16 × 16 = 1 step.
    if (input.IsModifierDown(in::kShift)) d *= 1.0 / 16;
    if (input.IsModifierDown(in::kCtrl)) d *= 16;
    return d * step;
}

// A drag ends when the field has lost focus, when the left button was released this frame, or when
// it is no longer held.
bool DragIsOver(CQRKInputMgr& input, bool hasFocus) {
    return !hasFocus || input.PeekReleased(in::kLeftButton) || !input.IsHeld(in::kLeftButton);
}

void FieldText(SC_Main& scene, const char* text, CSprite& cache, int32_t x, int32_t y, int32_t w, int32_t h) {
    scene.Host().GetTileFont().DrawRichTextA(text, cache, x, y, w, h, 1, nullptr, nullptr, 128);
}

}  // namespace

// ============================================================================
// The shared field
// ============================================================================

QRKWFieldBase::QRKWFieldBase(SC_Main& scene) : m_scene(scene) { PrepareEdit(Edit); }

QRKWFieldBase::~QRKWFieldBase() {
    // A drag cut short by the field's end gives the cursor and the busy
    // count back before anything else goes.
    m_pin.Release();
    m_busy.Lower();
}

// The value column is the width less the label and, when a unit gives the field a knob, the
// 16-pixel knob column. For example, width 200, label 60, unit 1 gives 124.
int32_t QRKWFieldBase::TextWidth() const noexcept { return m_width - LabelWidth - (Unit != 0 ? kKnob : 0); }

bool QRKWFieldBase::NewWindow(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager,
                              IQRKWnd* relative, int32_t linkType, uint32_t drawMode, uint32_t focusRouting,
                              bool visible, uint8_t level) {
    if (!CQRKWnd::NewWindow(x, y, width, height, manager, relative, linkType, drawMode, focusRouting, visible, level))
        return false;
    // A failed edit creation closes the field window, so no field remains without its edit.
    if (!CreateFieldEdit(*this, Edit, LabelWidth, manager)) {
        Close();
        return false;
    }
    return true;
}

void QRKWFieldBase::Refresh() {
    // Children refresh first, then this field is marked for a repaint.
    for (IQRKWnd* child = m_firstChild; child != nullptr; child = child->GetNext()) child->Refresh();
    Redraw = 1;
}

bool QRKWFieldBase::SetStep(double step) {
    // Rejects zero, negatives and NaN, since a negated comparison is true for NaN; Step is left
    // unchanged then.
    if (!(step > 0)) return false;
    Step = step;
    return true;
}

// Shows the edit over the value row at y with focus and the text loaded. The busy count raised
// here is lowered by EndEditIfOver or EndInteraction.
void QRKWFieldBase::BeginEdit(const CStr_base<64>& text, int32_t y) {
    Edit.core.SetText(text.GetText());
    Edit.PollCommitted();
    Edit.core.enterPressed = 0;
    Edit.ResizeWindow(LabelWidth, y, TextWidth(), kRowHeight);
    Edit.ShowWindow(true);
    Edit.SetFocus();
    m_busy.Raise(m_scene.Shell());
}

bool QRKWFieldBase::EndEditIfOver() {
    // The edit stays open while it has focus and Enter has not been pressed. Losing focus or
    // pressing Enter closes it, returns the field to state 0 and lowers the busy count.
    if (Edit.HasFocus() && Edit.core.enterPressed == 0) return false;
    Edit.ShowWindow(false);
    Edit.core.enterPressed = 0;
    State = 0;
    m_busy.Lower();
    Redraw = 1;
    return true;
}

void QRKWFieldBase::EndInteraction() {
    // Nothing is done when no busy count is held and the field is idle. Otherwise the edit is
    // hidden, the pin released and the busy count lowered whatever the state, so the same call
    // ends edits and drags alike.
    if (!m_busy.IsHeld() && State == 0) return;
    if (Edit.IsShown()) Edit.ShowWindow(false);
    Edit.core.enterPressed = 0;
    m_pin.Release();
    m_busy.Lower();
    State = 0;
    Redraw = 1;
}

void QRKWFieldBase::BeginDrag() {
    // The cursor is pinned so that HandleInput can read motion as dx, dy from the pin each frame;
    // EndDragIfOver re-pins it until the drag ends.
    m_pin.Begin(m_scene.Shell().GetCursor(), editfield::kPinX, editfield::kPinY);
    SavedCursor = tagPOINT{m_pin.SavedX(), m_pin.SavedY()};
    m_busy.Raise(m_scene.Shell());
    Redraw = 1;
}

void QRKWFieldBase::EndDragIfOver(CQRKInputMgr& input, bool hasFocus) {
    // The press is taken while the drag runs, so the same press cannot start anything else.
    if (hasFocus) input.TakePressedOrDouble(in::kLeftButton);
    // The drag goes on: the cursor returns to the pin, so next frame's motion is measured afresh.
    if (!DragIsOver(input, hasFocus)) {
        m_pin.Repin();
        return;
    }
    State = 0;
    m_busy.Lower();
    m_pin.Release();
    // Changed is set at the end of every drag, even one that moved nothing.
    Changed = 1;
    Redraw = 1;
}

int32_t QRKWFieldBase::Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin,
                               bool drawFrame) {
    // The base processes first, and an inactive field skips input and painting. The mouse arrives
    // in the parent's coordinates and is turned into the field's own before HandleInput. Painting
    // follows input, so a change shows in the same frame.
    const int32_t result = CQRKWnd::Process(input, focus, mouse, origin, drawFrame);
    if (!m_active) return result;
    if (input != nullptr) {
        tagPOINT p = mouse;
        ParentToClient(&p);
        HandleInput(*input, focus, p);
    }
    if (drawFrame) PaintPending();
    return result;
}

void QRKWFieldBase::PaintPending() {
    // Draws only when marked and clears the mark after invalidating, so several calls in one frame
    // draw once.
    if (Redraw == 0) return;
    DrawCache();
    Invalidate();
    Redraw = 0;
}

// ============================================================================
// QRKWEditWnd1
// ============================================================================

QRKWEditWnd1::QRKWEditWnd1(SC_Main& scene) : QRKWFieldBase(scene) {}

// Shows v without committing: nothing bound is written and Changed is untouched. Redraw is set
// only when the formatted text differs, so setting the same value every frame costs no repaint.
bool QRKWEditWnd1::SetValue(double v) {
    editfield::FormatReal(v, m_scratch);
    if (!(ValueText == m_scratch.GetText())) {
        ValueText.Assign(m_scratch.GetText());
        Redraw = 1;
    }
    return true;
}

bool QRKWEditWnd1::SetIntValue(int32_t v) {
    editfield::FormatInt(v, m_scratch);
    if (!(ValueText == m_scratch.GetText())) {
        ValueText.Assign(m_scratch.GetText());
        Redraw = 1;
    }
    return true;
}

bool QRKWEditWnd1::SetLabel(const char* text) {
    Label.Assign(text != nullptr ? text : "");
    Redraw = 1;
    return true;
}

bool QRKWEditWnd1::SetUnit(uint32_t unit) {
    // Units 0 to 5 only. Unit 0 means no knob, no conversion on commit and no unit treatment in
    // the display text.
    if (unit > 5) return false;
    Unit = static_cast<int32_t>(unit);
    Redraw = 1;
    return true;
}

// Writes each bound target that is set: the truncated int, the exact double, and the low byte of
// the truncated int (300 stores 44).
void QRKWEditWnd1::Store(double stored) {
    const int32_t truncated = editfield::TruncateToInt(stored);
    if (BoundInt != nullptr) *BoundInt = truncated;
    if (BoundDouble != nullptr) *BoundDouble = stored;
    if (BoundByte != nullptr) *BoundByte = static_cast<uint8_t>(truncated & 0xFF);
}

// With a unit, the text is parsed, clamped to Min..Max, converted and stored, then replaced by its
// formatted stored value. Text that does not parse commits as 0 clamped into the range, and "2.5"
// under unit 3 stores 40 and shows "2.5" again. Without a unit the raw text is kept and nothing
// bound is written, yet Changed is still set.
void QRKWEditWnd1::CommitText() {
    Edit.core.GetText(ValueText);
    if (Unit != 0) {
        const double stored = editfield::ConvertToStored(editfield::ClampValue(editfield::ParseNumber(ValueText.GetText()), Min, Max), Unit);
        Store(stored);
        editfield::FormatStored(stored, Unit, ValueText);
    }
    Changed = 1;
    Redraw = 1;
}

// States: 0 idle, 1 text edit, 2 knob hovered, 3 mouse drag, 4 key stepping during a drag.
void QRKWEditWnd1::HandleInput(CQRKInputMgr& input, IQRKWnd* focus, tagPOINT p) {
    const bool hasFocus = focus == this;
    const int32_t tw = TextWidth();
    const bool inValue = p.x >= LabelWidth && p.x < LabelWidth + tw && p.y >= 0 && p.y < kRowHeight;
    const bool inKnob = Unit != 0 && p.x >= m_width - kKnob && p.x < m_width && p.y >= 4 && p.y < 4 + kKnob;

    if (State == 1) {
        if (Edit.PollCommitted()) CommitText();
        EndEditIfOver();
        return;
    }

    // Once an arrow key steps the value, state 4 stops mouse motion from adding to it for the rest
    // of that drag.
    if (State == 3 || State == 4) {
        double delta = KeyDelta(input, in::kLeft, in::kRight, Step);
        if (delta != 0) {
            State = 4;
        } else if (State == 3) {
            int32_t dx = 0, dy = 0;
            m_pin.Motion(dx, dy);
            // Pixel motion becomes value as dx × Step × DragFactor. For example, dx 4 and Step 1,
            // with sensitivity and zoom scaling off, adds 4.
            if (dx != 0)
                delta = dx * Step *
                        editfield::DragFactor(UseSensitivity, ZoomScaledDrag, m_scene.detailCtrl != 0,
                                   m_scene.detailCtrl2 != 0, m_scene.zoom);
        }
        if (delta != 0) {
            // The drag accumulates in DragValue in shown units, clamped at every step; only its
            // stored form reaches the bound targets and the text.
            DragValue = editfield::ClampValue(DragValue + delta, Min, Max);
            const double stored = editfield::ConvertToStored(DragValue, Unit);
            Store(stored);
            editfield::FormatStored(stored, Unit, ValueText);
            Changed = 1;
            Redraw = 1;
        }
        EndDragIfOver(input, hasFocus);
        return;
    }

    // Idle or hovering the knob.
    if (State == 0 && inKnob) {
        State = 2;
        Redraw = 1;
    } else if (State == 2 && !inKnob) {
        State = 0;
        Redraw = 1;
    }
    // A click counts only when this field has focus, and the press is taken so it is not handled
    // again.
    if (!hasFocus || !input.TakePressedOrDouble(in::kLeftButton)) return;
    if (inValue) {
        BeginEdit(ValueText, 0);
        State = 1;
    } else if (inKnob) {
        BeginDrag();
        // The drag starts from the shown text. For example, under unit 3 a stored 40 shown as
        // "2.5" drags from 2.5.
        DragValue = editfield::ParseNumber(ValueText.GetText());
        State = 3;
    }
}

// Fills are skipped until IsRasterReady, while label and value text are drawn regardless. The knob
// column shows normal, hovered in state 2, or pressed in states 3 and 4.
void QRKWEditWnd1::DrawCache() {
    CSprite& cache = m_cache;
    const int32_t tw = TextWidth();
    const bool ready = IsRasterReady();
    if (ready) cache.FillRectC(0, 0, m_width, m_height, kFieldBackground);
    FieldText(m_scene, Label.GetText(), cache, 0, 0, LabelWidth, kRowHeight);
    if (ready) cache.FillRectC(LabelWidth, 0, tw, kRowHeight, bar_paint::kFieldFace);
    editfield::BuildDisplayText(ValueText.GetText(), Suffix.GetText(), Unit != 0, ShowPlusSign, m_scratch);
    FieldText(m_scene, m_scratch.GetText(), cache, LabelWidth, 0, tw, kRowHeight);
    if (ready && Unit != 0) {
        const int32_t column = State == 2 ? kKnobHover : (State == 3 || State == 4) ? kKnobPressed : kKnobNormal;
        cache.DrawCopy(m_width - kKnob, 4, m_scene.parts, column, kKnobRowTop, kKnob, kKnob);
    }
}

// ============================================================================
// QRKWEditWnd2
// ============================================================================

QRKWEditWnd2::QRKWEditWnd2(SC_Main& scene) : QRKWFieldBase(scene) {}

namespace {

void ShowText(CStr_base<64>& target, const CStr_base<64>& text, uint8_t& redraw) {
    if (target == text.GetText()) return;
    target.Assign(text.GetText());
    redraw = 1;
}

}  // namespace

bool QRKWEditWnd2::SetValue1(double v) {
    editfield::FormatReal(v, m_scratch);
    ShowText(ValueText1, m_scratch, Redraw);
    return true;
}

bool QRKWEditWnd2::SetValue2(double v) {
    editfield::FormatReal(v, m_scratch);
    ShowText(ValueText2, m_scratch, Redraw);
    return true;
}

bool QRKWEditWnd2::SetIntValue1(int32_t v) {
    editfield::FormatInt(v, m_scratch);
    ShowText(ValueText1, m_scratch, Redraw);
    return true;
}

bool QRKWEditWnd2::SetIntValue2(int32_t v) {
    editfield::FormatInt(v, m_scratch);
    ShowText(ValueText2, m_scratch, Redraw);
    return true;
}

bool QRKWEditWnd2::SetLabels(const char* first, const char* second) {
    Label.Assign(first != nullptr ? first : "");
    Label2.Assign(second != nullptr ? second : "");
    Redraw = 1;
    return true;
}

bool QRKWEditWnd2::SetUnit(uint32_t unit) {
    // Units 0 to 3 only, the units TryPick also accepts from 1 up; Redraw is left as it is.
    if (unit > 3) return false;
    Unit = static_cast<int32_t>(unit);
    return true;
}

// Writes row 1's or row 2's bound int (truncated) and double; this field has no byte target.
void QRKWEditWnd2::Store(int32_t which, double stored) {
    int32_t* boundInt = which == 1 ? BoundInt1 : BoundInt2;
    double* boundDouble = which == 1 ? BoundDouble1 : BoundDouble2;
    if (boundInt != nullptr) *boundInt = editfield::TruncateToInt(stored);
    if (boundDouble != nullptr) *boundDouble = stored;
}

// Works as the one-value commit, but with the row's own text and range; row is the edit state, 1
// or 2.
void QRKWEditWnd2::CommitText(int32_t row) {
    CStr_base<64>& text = row == 1 ? ValueText1 : ValueText2;
    Edit.core.GetText(text);
    if (Unit != 0) {
        const double lo = row == 1 ? Min1 : Min2;
        const double hi = row == 1 ? Max1 : Max2;
        const double stored = editfield::ConvertToStored(editfield::ClampValue(editfield::ParseNumber(text.GetText()), lo, hi), Unit);
        Store(row, stored);
        editfield::FormatStored(stored, Unit, text);
    }
    Changed = 1;
    Redraw = 1;
}

// Picks a point from the drawing area into both values while the pick input and the left button
// are held. The mouse position plus scroll is divided by the current object's scale when both
// scales are at least 0.01. It is then scaled by unit (1: 100, 2: 10000, 3: 1600) over the zoom.
// For example, unit 1, zoom 200 and position 50 give 25.
bool QRKWEditWnd2::TryPick(CQRKInputMgr& input, IQRKWnd* focus) {
    // PickInput must be a valid input index above 0; 0 or less disables picking.
    if (PickInput <= 0 || static_cast<uint32_t>(PickInput) >= input.GetInputCount()) return false;
    if (!input.IsHeld(static_cast<uint32_t>(PickInput))) return false;
    QRKWDrawWnd& drawArea = m_scene.drawWnd;
    // Only while the drawing area has focus and this field is shown and in state 0, so neither a
    // knob hover nor an edit or drag is disturbed.
    if (focus != &drawArea || !input.IsHeld(in::kLeftButton) || State != 0 || !IsShown()) return false;
    if (Unit < 1 || Unit > 3) return false;
    tagPOINT mouse{0, 0};
    tagPOINT area{0, 0};
    if (!CQRKWnd::GetMousePos(this, &mouse) || !drawArea.GetScreenPos(&area)) return false;
    // 64 bits throughout: a zoomed canvas position times 10000 is far beyond
    // 32 bits.
    int64_t px = int64_t{drawArea.GetScrollX()} + mouse.x - area.x;
    int64_t py = int64_t{drawArea.GetScrollY()} + mouse.y - area.y;
    if (const QDXObject* object = m_scene.GetCurrentObject();
        object != nullptr && object->ScaleX >= 0.01 && object->ScaleY >= 0.01) {
        px = static_cast<int64_t>(static_cast<double>(px) / object->ScaleX);
        py = static_cast<int64_t>(static_cast<double>(py) / object->ScaleY);
    }
    const int64_t scale = Unit == 1 ? 100 : Unit == 3 ? 1600 : 10000;
    const int64_t zoom = m_scene.zoom > 0 ? m_scene.zoom : 100;
    int64_t vx = px * scale / zoom;
    int64_t vy = py * scale / zoom;
    const uint32_t flags = m_scene.methodWnd.RowFlags;
    // For certain pick inputs, bits of the method window's RowFlags make the point relative to the
    // values bound in m_pickBaseA.
    const bool relativeToA = (PickInput == 43 && (flags & (1u << 17)) != 0) ||
                             (PickInput == 44 && (flags & (1u << 18)) != 0) ||
                             (PickInput == 45 && (flags & (1u << 19)) != 0);
    if (relativeToA && m_pickBaseA != nullptr) {
        if (m_pickBaseA->BoundInt1 != nullptr) vx -= *m_pickBaseA->BoundInt1;
        if (m_pickBaseA->BoundInt2 != nullptr) vy -= *m_pickBaseA->BoundInt2;
    }
    // In the same way, other bits subtract half of m_pickBaseD's bound values.
    const bool relativeToD =
        (PickInput == 45 && (flags & (1u << 27)) != 0) || (PickInput == 53 && (flags & (1u << 28)) != 0);
    if (relativeToD && m_pickBaseD != nullptr) {
        if (m_pickBaseD->BoundInt1 != nullptr) vx -= *m_pickBaseD->BoundInt1 / 2;
        if (m_pickBaseD->BoundInt2 != nullptr) vy -= *m_pickBaseD->BoundInt2 / 2;
    }
    // shown is the unit's scale over 100 (1, 100 or 16). The current text times shown, truncated,
    // is compared with the new point, so a pick landing on the values already shown changes
    // nothing and returns false.
    const double shown = static_cast<double>(scale) / 100;
    const auto sameAs = [&](int64_t v, const CStr_base<64>& text) {
        const double current = std::trunc(shown * editfield::ParseNumber(text.GetText()));
        return static_cast<double>(v) == current;
    };
    if (sameAs(vx, ValueText1) && sameAs(vy, ValueText2)) return false;
    const auto write = [&](int32_t which, int64_t v, CStr_base<64>& text) {
        int32_t* boundInt = which == 1 ? BoundInt1 : BoundInt2;
        double* boundDouble = which == 1 ? BoundDouble1 : BoundDouble2;
        // Unit 2 stores the point over 100: the double exactly, the int from the integer quotient.
        // Units 1 and 3 store it whole, and unit 3 shows it over 16.
        if (Unit == 2) {
            if (boundInt != nullptr) *boundInt = editfield::TruncateToInt(static_cast<double>(v / 100));
            if (boundDouble != nullptr) *boundDouble = static_cast<double>(v) / 100.0;
            editfield::FormatReal(static_cast<double>(v) / 100.0, text);
        } else {
            if (boundInt != nullptr) *boundInt = editfield::TruncateToInt(static_cast<double>(v));
            if (boundDouble != nullptr) *boundDouble = static_cast<double>(v);
            if (Unit == 1)
                editfield::FormatInt(editfield::TruncateToInt(static_cast<double>(v)), text);
            else
                editfield::FormatReal(static_cast<double>(v) * 0.0625, text);
        }
    };
    write(1, vx, ValueText1);
    write(2, vy, ValueText2);
    Changed = 1;
    Redraw = 1;
    return true;
}

void QRKWEditWnd2::HandleInput(CQRKInputMgr& input, IQRKWnd* focus, tagPOINT p) {
    // The pick runs first on every frame, whatever the state; it checks State itself.
    TryPick(input, focus);
    const bool hasFocus = focus == this;
    const int32_t tw = TextWidth();
    const bool inColumn = p.x >= LabelWidth && p.x < LabelWidth + tw;
    const bool inRow1 = inColumn && p.y >= 0 && p.y < kRowHeight;
    const bool inRow2 = inColumn && p.y >= kRow2Top && p.y < kRow2Top + kRowHeight;
    // The knob under the mouse: 1 top, 2 bottom, 3 middle; 0 none.
    int32_t knob = 0;
    // The knobs are fixed 16-pixel bands at y 0, 16 and 32, with the middle band between the top
    // and bottom ones, while the value rows sit at y 0 and 25.
    if (Unit != 0 && p.x >= m_width - kKnob && p.x < m_width) {
        if (p.y >= 0 && p.y < 16)
            knob = 1;
        else if (p.y >= 16 && p.y < 32)
            knob = 3;
        else if (p.y >= 32 && p.y < 48)
            knob = 2;
    }

    if (State == 1 || State == 2) {
        if (Edit.PollCommitted()) CommitText(State);
        EndEditIfOver();
        return;
    }

    if (State >= 6 && State <= 11) {
        const int32_t kind = State >= 9 ? State - 3 : State;  // 6 x, 7 y, 8 both
        const bool moveX = kind == 6 || kind == 8;
        const bool moveY = kind == 7 || kind == 8;
        double deltaX = moveX ? KeyDelta(input, in::kLeft, in::kRight, Step) : 0;
        double deltaY = moveY ? KeyDelta(input, in::kUp, in::kDown, Step) : 0;
        // Right and left step x; down adds and up subtracts on y. A key moves the drag into its
        // key state (kind + 3), after which pixel motion no longer counts.
        if (deltaX != 0 || deltaY != 0) {
            State = kind + 3;
        } else if (State <= 8) {
            int32_t dx = 0, dy = 0;
            m_pin.Motion(dx, dy);
            // Both axes share one factor. For example, zoom 50 with no detail flag gives Step ×
            // 100/50 × 1, that is 2 × Step per pixel.
            const double f = Step * editfield::PairDragFactor(m_scene.detailCtrl != 0, m_scene.detailCtrl2 != 0, m_scene.zoom);
            if (moveX && dx != 0) deltaX = dx * f;
            if (moveY && dy != 0) deltaY = dy * f;
        }
        if (deltaX != 0) {
            DragValue1 = editfield::ClampValue(DragValue1 + deltaX, Min1, Max1);
            const double stored = editfield::ConvertToStored(DragValue1, Unit);
            Store(1, stored);
            editfield::FormatStored(stored, Unit, ValueText1);
        }
        if (deltaY != 0) {
            DragValue2 = editfield::ClampValue(DragValue2 + deltaY, Min2, Max2);
            const double stored = editfield::ConvertToStored(DragValue2, Unit);
            Store(2, stored);
            editfield::FormatStored(stored, Unit, ValueText2);
        }
        if (deltaX != 0 || deltaY != 0) {
            Changed = 1;
            Redraw = 1;
        }
        EndDragIfOver(input, hasFocus);
        return;
    }

    // Idle or hovering a knob (3 top, 4 bottom, 5 middle).
    const int32_t hover = knob == 0 ? 0 : knob + 2;
    if (State != hover) {
        State = hover;
        Redraw = 1;
    }
    if (!hasFocus || !input.TakePressedOrDouble(in::kLeftButton)) return;
    if (inRow1 || inRow2) {
        BeginEdit(inRow1 ? ValueText1 : ValueText2, inRow1 ? 0 : kRow2Top);
        State = inRow1 ? 1 : 2;
    } else if (knob != 0) {
        BeginDrag();
        // The top knob drags x, the bottom one y and the middle one both; only the axes being
        // dragged load their start value from the text.
        State = knob == 1 ? 6 : knob == 2 ? 7 : 8;
        if (State != 7) DragValue1 = editfield::ParseNumber(ValueText1.GetText());
        if (State != 6) DragValue2 = editfield::ParseNumber(ValueText2.GetText());
    }
}

// Both rows are drawn with percent signs doubled in labels and values. With a unit, all three
// knobs are drawn, each pressed in its mouse or key drag state.
void QRKWEditWnd2::DrawCache() {
    CSprite& cache = m_cache;
    const int32_t tw = TextWidth();
    const bool ready = IsRasterReady();
    if (ready) cache.FillRectC(0, 0, m_width, m_height, BackColor);
    const CStr_base<64>* labels[2] = {&Label, &Label2};
    const CStr_base<64>* values[2] = {&ValueText1, &ValueText2};
    for (int32_t row = 0; row < 2; ++row) {
        const int32_t y = row == 0 ? 0 : kRow2Top;
        editfield::DoublePercents(labels[row]->GetText(), m_scratch);
        FieldText(m_scene, m_scratch.GetText(), cache, 0, y, LabelWidth, kRowHeight);
        if (ready) cache.FillRectC(LabelWidth, y, tw, kRowHeight, bar_paint::kFieldFace);
        editfield::BuildDisplayText(values[row]->GetText(), "", Unit != 0, false, m_scratch);
        FieldText(m_scene, m_scratch.GetText(), cache, LabelWidth, y, tw, kRowHeight);
    }
    if (ready && Unit != 0) {
        // Top knob: hover 3, drag 6 / 9; bottom: 4, 7 / 10; middle: 5, 8 / 11.
        struct Knob {
            int32_t y, row, hover, drag;
        };
        // The middle knob is drawn at y 16 and the bottom one at 32, the same bands HandleInput
        // tests.
        static constexpr Knob kKnobs[3] = {{0, kKnobRowTop, 3, 6}, {32, kKnobRowBottom, 4, 7},
                                           {16, kKnobRowMiddle, 5, 8}};
        for (const Knob& k : kKnobs) {
            const int32_t column = State == k.hover                        ? kKnobHover
                                   : (State == k.drag || State == k.drag + 3) ? kKnobPressed
                                                                              : kKnobNormal;
            cache.DrawCopy(m_width - kKnob, k.y, m_scene.parts, column, k.row, kKnob, kKnob);
        }
    }
}

// Creates the four fields as children of owner, each full width and 23 high at y 23, 48, 73 and
// 98, 25 apart. The fourth is visible only with showFourth. Drag scaling and sensitivity are
// switched off before creation. Creation stops at the first failure, leaving earlier fields
// created.
bool CreateStackedFields(QRKWEditWnd1 (&fields)[4], IQRKWnd& owner, int32_t width, CQRKWndMgr* manager,
                         bool showFourth) {
    for (int32_t i = 0; i < 4; ++i) {
        QRKWEditWnd1& field = fields[i];
        field.ZoomScaledDrag = false;
        field.UseSensitivity = false;
        if (!field.NewWindow(0, 23 + 25 * i, width, 23, manager, &owner, kQRKLinkChild, kFieldCopy, 0,
                             i < 3 || showFourth, 128))
            return false;
    }
    return true;
}
