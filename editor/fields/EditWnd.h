#pragma once
// The numeric fields of the factor editors.
//
// QRKWEditWnd1: one labelled value on one 23-pixel row; QRKWEditWnd2: two
// labelled values on two rows (a point, a size). The value can be typed into
// the embedded edit (committed at every keystroke), dragged with the mouse on
// the knob at the right end (the cursor hidden and pinned so the drag never
// meets the screen's edge), stepped with the arrow keys during a drag, and a
// pair field also follows the mouse in the draw area while its pick key is
// held. Whatever the input, the field parses, clamps and converts the value,
// writes it into every bound variable, shows what was stored and raises
// `Changed`; the owner takes that flag once per frame and commits the edit.
// The setters only show a value: they never write the bound variables and
// never raise `Changed`.
//
// Units: 0 free text (nothing parsed or written), 1 integer, 2 real, 3 pixels
// stored x 16, 4 degrees stored in radians, 5 real stored as 16.16 fixed
// point (numeric field only for 4 and 5). Min and Max are in shown units.
//
// The fields are built with their owner and never allocate while the editor
// runs; a text edit and a drag each hold the dialog's busy count for as long
// as they last, and a drag's hidden cursor comes back on every way out
// (release, lost focus, the field destroyed).
#include <cstdint>

#include "editor/EditorShell.h"
#include "foundation/strings/Str.h"
#include "host/draw/FillInfo.h"
#include "platform/Cursor.h"
#include "windows/Window.h"
#include "windows/edit/EditCore.h"
#include "windows/widgets/EditWidget.h"

class SC_Main;

// The arithmetic shared by both fields, free of any window so that it can be
// checked on its own.
namespace editfield {

// Where a drag pins the hidden cursor.
inline constexpr int32_t kPinX = 320;
inline constexpr int32_t kPinY = 240;
inline constexpr double kPi = 3.141592653589793;

// The trimmed "%f" form: six decimals, trailing zeros and then a trailing
// point removed (10, 2.5, 0, -0).
void FormatReal(double v, CStr_base<64>& out);
// "%d".
void FormatInt(int32_t v, CStr_base<64>& out);
// The number at the start of a text ("%lf"); 0 when there is none, and 0 for
// a text that spells not-a-number. Infinities come back as they are (the
// clamp then takes them to the range's ends).
double ParseNumber(const char* text);
// The shown value clamped to [lo, hi] and converted to the stored value of
// the unit (3: x 16; 4: radians; 5: x 65536 rounded half away from zero).
double ClampValue(double v, double lo, double hi);
double ConvertToStored(double v, int32_t unit);
// Truncation toward zero into 32 bits; out-of-range values are held at the
// ends instead of being undefined.
int32_t TruncateToInt(double v);
// The text of a stored value: what was stored, quantised (unit 3 shows the
// truncated value / 16, unit 5 / 65536, unit 4 degrees).
void FormatStored(double stored, int32_t unit, CStr_base<64>& out);
// The drag's factor per dragged pixel (the sensitivity switches and the zoom).
double DragFactor(bool useSensitivity, bool zoomScaled, bool quarter, bool eighth, int32_t zoom);
// The pair field's: always zoom-scaled and sensitive.
double PairDragFactor(bool quarter, bool eighth, int32_t zoom);
// The display text of a value box: an optional "+", "0" for an empty text
// with a unit, the text, the suffix, every "%" doubled.
void BuildDisplayText(const char* value, const char* suffix, bool withUnit, bool plusSign, CStr_base<64>& out);
// Every "%" doubled.
void DoublePercents(const char* text, CStr_base<64>& out);

}  // namespace editfield

// What both fields share: the embedded edit, the label column, the unit, the
// step, the commit and redraw flags, and the holds a text edit or a drag keeps
// (the busy count, the pinned hidden cursor) that every way out gives back.
class QRKWFieldBase : public CQRKWnd {
public:
    using EditType = QRKWEdit_base<QRKWDRFillInfo, CQRKEditCore>;

    explicit QRKWFieldBase(SC_Main& scene);
    ~QRKWFieldBase() override;

    // ---- window operations ----
    int32_t Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin, bool drawFrame) override;
    bool NewWindow(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager, IQRKWnd* relative,
                   int32_t linkType, uint32_t drawMode, uint32_t focusRouting, bool visible, uint8_t level) override;
    void Refresh() override;

    // False for 0 or less.
    bool SetStep(double step);
    // Paints the cache and marks it when what the field shows changed since
    // its last painting. An owner that sets values after the frame has
    // processed the field calls it to show them in that frame.
    void PaintPending();

    // ---- members ----
    uint8_t Changed = 0;
    uint8_t Redraw = 1;
    double Step = 1.0;
    tagPOINT SavedCursor{0, 0};
    int32_t LabelWidth = 50;
    int32_t Unit = 0;
    // Each field's own states (below); 0 is idle in both.
    int32_t State = 0;
    EditType Edit;

    // Ends a text edit or a knob drag at once, for a field whose window goes
    // away (hidden with the popup or editor it belongs to, which then no
    // longer processes it): the edit box hidden, the cursor given back, the
    // busy count lowered, the state idle. A typed text is dropped.
    void EndInteraction();

protected:
    virtual void HandleInput(CQRKInputMgr& input, IQRKWnd* focus, tagPOINT mouse) = 0;
    virtual void DrawCache() = 0;
    // The value column's width: the field less the label and the knob.
    int32_t TextWidth() const noexcept;
    // Opens the text edit over the value box at height y.
    void BeginEdit(const CStr_base<64>& text, int32_t y);
    // Ends the text edit once it lost the focus or Return was pressed; true
    // when it ended.
    bool EndEditIfOver();
    // Hides and pins the cursor for a knob drag.
    void BeginDrag();
    // Ends a drag when the button is released or the focus is lost (the
    // drag then commits, the state goes idle and the cursor comes back);
    // otherwise pins the cursor again.
    void EndDragIfOver(CQRKInputMgr& input, bool hasFocus);

    SC_Main& m_scene;
    // Formatting scratch (the display text, a value being set).
    CStr_base<64> m_scratch;
    CBusyHold m_busy;
    platform::CursorPin m_pin;
};

class QRKWEditWnd1 : public QRKWFieldBase {
public:
    explicit QRKWEditWnd1(SC_Main& scene);

    // ---- setters: shown, not committed ----
    bool SetValue(double v);
    bool SetIntValue(int32_t v);
    bool SetLabel(const char* text);
    // False above 5.
    bool SetUnit(uint32_t unit);

    // ---- members ----
    CStr_base<64> Label;
    CStr_base<64> ValueText;
    CStr_base<64> Suffix;
    double DragValue = 0;
    int32_t* BoundInt = nullptr;
    double* BoundDouble = nullptr;
    uint8_t* BoundByte = nullptr;
    // State: 0 idle, 1 text editing, 2 mouse over the knob, 3 dragging, 4
    // stepping with the arrow keys during a drag.
    double Min = -2147483648.0;
    double Max = 2147483647.0;
    bool ShowPlusSign = false;
    bool ZoomScaledDrag = true;
    bool UseSensitivity = true;

private:
    void HandleInput(CQRKInputMgr& input, IQRKWnd* focus, tagPOINT mouse) override;
    void DrawCache() override;
    // The converted value into every bound variable.
    void Store(double stored);
    void CommitText();
};

class QRKWEditWnd2 : public QRKWFieldBase {
public:
    explicit QRKWEditWnd2(SC_Main& scene);

    // ---- setters: shown, not committed ----
    bool SetValue1(double v);
    bool SetValue2(double v);
    bool SetIntValue1(int32_t v);
    bool SetIntValue2(int32_t v);
    bool SetLabels(const char* first, const char* second);
    // False above 3.
    bool SetUnit(uint32_t unit);

    // The pair fields whose bound integers a relative pick subtracts: the
    // method editor's first (pick key A) and third (pick key D). The method
    // editor sets them on every pair field of its pool; null: none.
    void SetPickBases(const QRKWEditWnd2* keyA, const QRKWEditWnd2* keyD) noexcept {
        m_pickBaseA = keyA;
        m_pickBaseD = keyD;
    }

    // ---- members ----
    CStr_base<64> Label;
    CStr_base<64> ValueText1;
    CStr_base<64> Label2;
    CStr_base<64> ValueText2;
    double DragValue1 = 0;
    double DragValue2 = 0;
    int32_t* BoundInt1 = nullptr;
    int32_t* BoundInt2 = nullptr;
    double* BoundDouble1 = nullptr;
    double* BoundDouble2 = nullptr;
    double Min1 = -2147483648.0;
    double Min2 = -2147483648.0;
    double Max1 = 2147483647.0;
    double Max2 = 2147483647.0;
    // State: 0 idle; 1, 2 editing value 1, 2; 3, 4, 5 mouse over the top,
    // bottom, middle knob; 6, 7, 8 dragging value 1, value 2, both; 9, 10, 11
    // stepping with the arrow keys during 6, 7, 8.
    uint32_t BackColor = 0xC3C3C3;
    // The logical input whose key makes the pair follow the mouse in the
    // draw area; 0 none.
    int32_t PickInput = 0;

private:
    void HandleInput(CQRKInputMgr& input, IQRKWnd* focus, tagPOINT mouse) override;
    void DrawCache() override;
    void Store(int32_t which, double stored);
    void CommitText(int32_t row);
    bool TryPick(CQRKInputMgr& input, IQRKWnd* focus);

    const QRKWEditWnd2* m_pickBaseA = nullptr;
    const QRKWEditWnd2* m_pickBaseD = nullptr;
};

// The colour editors' four stacked value fields, one every 25 pixels below a
// 23-pixel head row, children of `owner` and as wide as it; the fourth
// (alpha) is shown only with `showFourth`. Their drags ignore the zoom and
// the sensitivity switches. False when one cannot be created.
bool CreateStackedFields(QRKWEditWnd1 (&fields)[4], IQRKWnd& owner, int32_t width, CQRKWndMgr* manager,
                         bool showFourth);
