// The method editor's parameter rows: every pooled widget hidden, then the
// few the current factor kind needs moved, labelled, ranged and bound
// straight to the fields of the factor record, from the row tables.
//
// A layout makes and frees nothing but the element list's row records. Every
// binding it makes points into the current factor (its path steps and
// gradient points), the editor's pens or the scene's bitmap-tool block; each
// change of those is followed by a new layout before the widgets run again.
// Bindings of the previous layout are dropped at the reset, so that a hidden
// widget (which the draw area's handles and the pair fields' relative picks
// may still read) never points into a factor that is gone.
#include <algorithm>
#include <cstdint>

#include "document/model/FactorFields.h"
#include "document/model/QDXCtrl.h"
#include "document/model/QDXFactor.h"
#include "document/model/QDXObject.h"
#include "editor/Scene.h"
#include "editor/method/FactorKindTable.h"
#include "editor/method/FactorMethodWnd.h"
#include "editor/method/FactorTypeVocabulary.h"
#include "editor/method/RowTables.h"
#include "editor/method/rows/RowMakers.h"
#include "host/ShareSprite.h"
#include "raster/surface/gradient/MixGradation.h"
#include "raster/surface/sprite/DrawMode.h"

namespace {

using rowtables::Row;
namespace ff = factor_fields;

constexpr double kPi = 3.141592653589793;
constexpr int32_t kRowX = 5;
constexpr uint32_t kCopy = draw_mode::Code(draw_mode::kCopy);

// ---- labels of the bitmap rows (cp932); the others are shared ----
namespace labels = rowtables::labels;
constexpr char kPenColour[] = "\x83y\x83\x93\x90" "F";          // ペン色

// ---- element list rows ----
constexpr uint32_t kStepRowFlags = 0x80000002u;
constexpr QRKWListRowLayout kStepRowLayout{0, 20, 0, 22, 21, 150, -1};
// The step icon: a rectangle of the interface image "parts".
constexpr int32_t kStepIconX = 60;
constexpr int32_t kStepIconY = 80;
constexpr int32_t kStepIconWidth = 20;
constexpr int32_t kStepIconHeight = 22;
// Gradient points and target entries: selectable rows, no state bits.
constexpr uint32_t kElementRowFlags = 2;
// A gradient point's row is its mode's text alone.
constexpr QRKWListRowLayout kPointRowLayout{0, 0, 0, 0, 0, 150, -1};
// A target entry's row: the enabled icon, then the first object name.
constexpr QRKWListRowLayout kEntryRowLayout{0, 20, 0, 22, 21, 150, -1};
// The point list is hidden when it would be this high or lower.
constexpr int32_t kPointListMinHeight = 66;
// RowFlags' bit of P3, the selected gradient point's centre.
constexpr uint32_t kPointHandleFlag = 0x8;

// The shown value of an int by the unit.
double Shown(int32_t v, int32_t unit) {
    switch (unit) {
        case 3: return v * 0.0625;
        case 5: return v * (1.0 / 65536.0);
        default: return v;
    }
}
double ShownReal(double v, int32_t unit) { return unit == 4 ? v / kPi * 180.0 : v; }

void ShowNumeric(QRKWEditWnd1& field, int32_t unit) {
    if (field.BoundInt != nullptr) {
        if (unit == 1) {
            field.SetIntValue(*field.BoundInt);
        } else {
            field.SetValue(Shown(*field.BoundInt, unit));
        }
    } else if (field.BoundDouble != nullptr) {
        field.SetValue(ShownReal(*field.BoundDouble, unit));
    } else if (field.BoundByte != nullptr) {
        field.SetIntValue(*field.BoundByte);
    }
}

void ShowPairValue(QRKWEditWnd2& field, int which, int32_t* i, double* d, int32_t unit) {
    if (i != nullptr) {
        if (unit == 1) {
            which == 1 ? field.SetIntValue1(*i) : field.SetIntValue2(*i);
        } else {
            which == 1 ? field.SetValue1(Shown(*i, unit)) : field.SetValue2(Shown(*i, unit));
        }
    } else if (d != nullptr) {
        which == 1 ? field.SetValue1(ShownReal(*d, unit)) : field.SetValue2(ShownReal(*d, unit));
    }
}

// A numeric field at y: labelled, ranged, bound to exactly one of the three
// values and showing it; the drag bits of the row tables.
void PlaceNumeric(QRKWEditWnd1& field, int32_t y, const char* label, uint8_t unit, double step, double min,
                  double max, int32_t* i, double* d, uint8_t* b, uint8_t drag) {
    field.MoveWindow(kRowX, y);
    field.SetLabel(label);
    field.SetUnit(unit);
    field.SetStep(step);
    field.Min = min;
    field.Max = max;
    field.BoundInt = i;
    field.BoundDouble = d;
    field.BoundByte = b;
    ShowNumeric(field, unit);
    field.ShowWindow(true);
    if ((drag & rowtables::kDragZoom) == 0) {
        field.ZoomScaledDrag = false;
        if ((drag & rowtables::kDragSensitivity) == 0) field.UseSensitivity = false;
    }
    if ((drag & rowtables::kDragPlus) != 0) field.ShowPlusSign = true;
}

// A pair field labelled, ranged (both values alike), bound to two ints or
// two doubles and showing them; not moved or shown.
void BindPair(QRKWEditWnd2& field, const char* label, const char* label2, uint8_t unit, double step, double min,
              double max, int32_t* i1, int32_t* i2, double* d1, double* d2) {
    field.SetLabels(label, label2);
    field.SetUnit(unit);
    field.SetStep(step);
    field.Min1 = field.Min2 = min;
    field.Max1 = field.Max2 = max;
    field.BoundInt1 = i1;
    field.BoundInt2 = i2;
    field.BoundDouble1 = d1;
    field.BoundDouble2 = d2;
    ShowPairValue(field, 1, i1, d1, unit);
    ShowPairValue(field, 2, i2, d2, unit);
}

// A pair row of the tables bound to its two fields of the factor.
void BindPairRow(QRKWEditWnd2& field, const rowtables::Row& row, QDXFactor& factor) {
    BindPair(field, row.label, row.label2, row.unit, row.step, row.min, row.max, ff::IntSlot(factor, row.field),
             ff::IntSlot(factor, row.field2), ff::DoubleSlot(factor, row.field), ff::DoubleSlot(factor, row.field2));
}

// A pair field at y bound to two ints with step 1 (the bitmap rows and the
// path steps).
void PlaceIntPair(QRKWEditWnd2& field, int32_t y, const char* label, const char* label2, uint8_t unit,
                  double min, double max, int32_t* first, int32_t* second) {
    field.MoveWindow(kRowX, y);
    BindPair(field, label, label2, unit, 1, min, max, first, second, nullptr, nullptr);
    field.ShowWindow(true);
}

// A row of an element list: the "parts" icon while the element is on, no
// picture while it is off. The row's text resource back.
QRKWDRFontInfo* AddElementRow(QRKWListWindow<QRKWFrame>& list, CSprite& parts, uint32_t flags,
                              const QRKWListRowLayout& layout, bool enabled) {
    QRKWSpriteIconList::ListFactor* row = list.AddRow(flags, nullptr, nullptr, nullptr);
    QRKWDRSpriteInfo* icon = nullptr;
    QRKWDRFontInfo* text = nullptr;
    row->SetLayout(layout, &icon, &text);
    if (enabled) {
        icon->SetSpriteRect(CQRKSpriteMgr(&parts), kStepIconX, kStepIconY, kStepIconWidth, kStepIconHeight, kCopy,
                            128, 0, 0, 0, 0, 0);
    } else {
        icon->SetSprite(CQRKSpriteMgr(), kCopy, 128);
    }
    return text;
}

}  // namespace

void QRKWFactorMethodWnd::ClosePopupEditors() {
    // The popup editors were opened on the factor as it was laid out: a new
    // layout (another factor bound, the factor read again by undo or redo,
    // its points edited) closes them, so that none is left writing into a
    // record or a point list that has been replaced.
    for (int32_t i : {6, 7}) {
        QRKWColorWnd& popup = ColorWndPool[i];
        popup.ShowWindow(false);
        popup.BoundColor = nullptr;
        popup.BoundRef = nullptr;
    }
    for (int32_t i : {4, 5}) {
        QRKWHSVLWnd& popup = HSVLWndPool[i];
        popup.ShowWindow(false);
        popup.BoundColor = popup.BoundCode = popup.BoundRef = nullptr;
        popup.BoundAlpha = nullptr;
    }
}

void QRKWFactorMethodWnd::ShowMovedRows() {
    // The layout's effects besides the widgets'.
    m_scene.drawWnd.redrawRequest = 1;
    m_scene.colorLogWnd.LastSource = nullptr;
    ClosePopupEditors();
    // A move changes only coordinates, and no widget shows a colour of them:
    // the numeric and pair fields show their bound values again, and only a
    // text that changed is painted.
    for (QRKWEditWnd1& field : EditWnd1Pool)
        if (field.IsVisible()) ShowNumeric(field, field.Unit);
    for (QRKWEditWnd2& field : EditWnd2Pool) {
        if (!field.IsVisible()) continue;
        ShowPairValue(field, 1, field.BoundInt1, field.BoundDouble1, field.Unit);
        ShowPairValue(field, 2, field.BoundInt2, field.BoundDouble2, field.Unit);
    }
}

void QRKWFactorMethodWnd::BuildParameterRows() {
    RebuildRows = false;
    // The panel's painting goes with the rows: every caller (the frame, the
    // element edits, undo and redo, the draw area's own edits, a new factor
    // bound) gets it repainted on the editor's next frame.
    m_redraw = true;
    SC_Main& s = m_scene;

    // 1. Reset: every row widget hidden and unbound.
    RowList.ShowWindow(false);
    s.drawWnd.redrawRequest = 1;
    s.colorLogWnd.LastSource = nullptr;
    for (QRKWEditWnd1& field : EditWnd1Pool) {
        field.ShowWindow(false);
        field.ShowPlusSign = false;
        field.ZoomScaledDrag = true;
        field.UseSensitivity = true;
        field.Redraw = 1;
        field.BoundInt = nullptr;
        field.BoundDouble = nullptr;
        field.BoundByte = nullptr;
    }
    for (QRKWEditWnd2& field : EditWnd2Pool) {
        field.ShowWindow(false);
        field.BoundInt1 = field.BoundInt2 = nullptr;
        field.BoundDouble1 = field.BoundDouble2 = nullptr;
    }
    // C6, C7, H4 and H5 are the popups of the option rows: not row widgets.
    for (int32_t i : {0, 1, 2, 3, 4, 5, 8}) {
        QRKWColorWnd& editor = ColorWndPool[i];
        editor.ShowWindow(false);
        editor.BoundColor = nullptr;
        editor.BoundRef = nullptr;
    }
    for (int32_t i = 0; i < 4; ++i) {
        QRKWHSVLWnd& editor = HSVLWndPool[i];
        editor.ShowWindow(false);
        editor.BoundColor = editor.BoundCode = editor.BoundRef = nullptr;
        editor.BoundAlpha = nullptr;
    }
    ClosePopupEditors();
    RowFlags = 0;

    QDXObject* object = m_object;
    const bool readyBitmap = IsReadyBitmap();
    // The current pen's colour and palette reference (an index outside the
    // pens shows pen 0 rather than reading past them).
    auto penRow = [&](const char* label) {
        const int32_t pen = CurrentPen >= 0 && CurrentPen < kPenCount ? CurrentPen : 0;
        QRKWColorWnd& editor = ColorWndPool[0];
        editor.MoveWindow(kRowX, 380);
        editor.ShowAlphaField(true);
        editor.SetColor(PenColors[pen]);
        if (const QDXPalette* palette = s.document.PaletteTables) editor.SetPaletteReference(PenCodes[pen], *palette);
        editor.BoundColor = &PenColors[pen];
        editor.BoundRef = &PenCodes[pen];
        editor.SetLabel(label);
        editor.ShowWindow(true);
    };

    // 2. Bitmap area tools, whatever the current object.
    if (s.GetBitmapTool() != SC_Main::BitmapTool::kIdle) {
        PlaceIntPair(EditWnd2Pool[0], 35, labels::kStartX, labels::kStartY, 1, -10000, 10000, &s.SelectionX, &s.SelectionY);
        PlaceIntPair(EditWnd2Pool[2], 90, labels::kAreaWidth, labels::kAreaHeight, 1, 1, 10000, &s.SelectionWidth,
                     &s.SelectionHeight);
        RowFlags = 0x40005;
        if (s.GetBitmapTool() == SC_Main::BitmapTool::kFloatingPaste) {
            PlaceNumeric(EditWnd1Pool[0], 310, labels::kDensity, 1, 1, 0, 255, nullptr, nullptr, &s.PasteDensity,
                         rowtables::kDragNone);
        }
        if (readyBitmap) penRow(kPenColour);
        return;
    }

    // 3. Objects other than vector objects.
    if (object == nullptr || object->Kind != QDXObject::kVector) {
        if (!readyBitmap) return;
        if (DrawTool == kToolPen || DrawTool == kToolFill) {
            penRow(DrawTool == kToolPen ? kPenColour : labels::kDrawColour);
        } else {
            PlaceIntPair(EditWnd2Pool[2], 435, labels::kDrawWidth, labels::kDrawHeight, 1, 0, 10000, &StampWidth, &StampHeight);
            // Not shown: the grid select writes the chosen cell's corner (in
            // pixels of the source) through it.
            BindPair(EditWnd2Pool[1], "X", "Y", 1, 1, 0, 500000, &StampCellX, &StampCellY, nullptr, nullptr);
        }
        return;
    }

    // 4. Factor rows. The editor keeps a factor bound on a vector object; an
    // object left without one gets no rows.
    QDXFactor* factor = m_factor;
    if (factor == nullptr) return;
    CoordUnit = FactorKindCoordUnit(uint32_t(factor->Kind));
    if (factor->Kind == QDXFactor::kTargetList) {
        LayOutTargetEntries();
        return;
    }
    // A kind without a table (the resized and rotated tone draws, and the
    // families not tabled) gets no rows.
    const rowtables::KindRows* kind = rowtables::FindKindRows(factor->Kind);
    if (kind == nullptr) return;
    if (kind->list == rowtables::ElementList::kGradientPoints) {
        LayOutGradientPoints();
        return;
    }
    for (uint32_t r = 0; r < kind->count; ++r) LayOutRow(kind->rows[r], *factor);
    RowFlags = kind->rowFlags;
    if (kind->list == rowtables::ElementList::kPathSteps) LayOutPathSteps(kind->listTop);
}

void QRKWFactorMethodWnd::LayOutRow(const rowtables::Row& row, QDXFactor& factor) {
    switch (row.widget) {
        case rowtables::Widget::kNumeric:
            PlaceNumeric(EditWnd1Pool[row.index], row.y, rowtables::RowLabel(row, factor.Options), row.unit, row.step,
                         row.min, row.max, ff::IntSlot(factor, row.field), ff::DoubleSlot(factor, row.field),
                         ff::ByteSlot(factor, row.field), row.drag);
            break;
        case rowtables::Widget::kPair: {
            QRKWEditWnd2& field = EditWnd2Pool[row.index];
            field.MoveWindow(kRowX, row.y);
            BindPairRow(field, row, factor);
            field.ShowWindow(true);
            break;
        }
        case rowtables::Widget::kColour: {
            QRKWColorWnd& editor = ColorWndPool[row.index];
            if (row.alphaFieldOnly) {
                // Only the alpha setting of the kind; the editor stays hidden
                // and unbound.
                editor.ShowAlphaField(row.showAlpha);
                break;
            }
            uint32_t* colour = ff::ColourSlot(factor, row.field);
            uint32_t* reference = ff::ColourSlot(factor, row.field2);
            editor.MoveWindow(kRowX, row.y);
            editor.ShowAlphaField(row.showAlpha);
            if (colour != nullptr) editor.SetColor(*colour);
            const QDXPalette* palette = m_scene.document.PaletteTables;
            if (reference != nullptr && palette != nullptr) editor.SetPaletteReference(*reference, *palette);
            editor.BoundColor = colour;
            editor.BoundRef = reference;
            editor.SetLabel(row.label);
            editor.ShowWindow(true);
            break;
        }
        case rowtables::Widget::kHSVL: {
            QRKWHSVLWnd& editor = HSVLWndPool[row.index];
            uint32_t* code = ff::ColourSlot(factor, row.field);
            uint8_t* alpha = ff::ByteSlot(factor, row.field3);
            editor.MoveWindow(kRowX, row.y);
            editor.ShowAlphaField(row.showAlpha);
            // The model follows the option word (each editor of the kind as
            // its row is laid out); an option outside the three models leaves
            // the editor as it was.
            if (factor.Options <= 2) {
                editor.Model = int32_t(factor.Options);
                editor.Redraw = true;
            }
            int32_t hue = 0;
            uint16_t saturation = 0, value = 0;
            UnpackColorSpaceValue(code != nullptr ? *code : 0, &hue, &saturation, &value);
            editor.SetValues(hue, saturation, value, alpha != nullptr ? *alpha : 255);
            editor.BoundCode = code;
            editor.BoundRef = ff::ColourSlot(factor, row.field2);
            editor.BoundAlpha = alpha;
            editor.BoundColor = nullptr;
            editor.SetLabel(row.label);
            editor.ShowWindow(true);
            break;
        }
    }
}

void QRKWFactorMethodWnd::LayOutPathSteps(int32_t top) {
    QDXFactor& factor = *m_factor;
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    RowList.ResizeWindow(kRowX, top, w - 10, h - top - 232);
    RowList.ShowWindow(true);
    const int32_t b = h - 205;

    // A path always has a step to edit: an empty one gains a line to its
    // start, uncommitted (the next commit carries it).
    if (factor.Path.GetCount() == 0) {
        QDXPath* step = factor.Path.AddNew();
        if (!step->ParseText("Line(0,0)")) factor.Path.RemoveAll();
    }

    RowList.DeleteAllItems();
    const uint32_t count = factor.Path.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        const QDXPath& step = *factor.Path.GetAt(i);
        QRKWDRFontInfo* text = AddElementRow(RowList, m_scene.parts, kStepRowFlags, kStepRowLayout, step.Enabled);
        if (const char* label = rowtables::PathStepText(step.Type)) text->SetText(label);
    }

    // The selection clamped to the list (a negative one counts as too large),
    // and flashed in the draw area's trail whatever selected it.
    if (uint32_t(SelectedRow) >= count) SelectedRow = int32_t(count) - 1;
    RowList.SelectRow(SelectedRow);
    m_scene.drawWnd.highlightedStep = SelectedRow;
    m_scene.drawWnd.redrawRequest = 1;
    if (SelectedRow < 0) return;

    QDXPath& selected = *factor.Path.GetAt(uint32_t(SelectedRow));
    if (selected.Type == QDXPath::kReturn || selected.Type == QDXPath::kTip || selected.Type == QDXPath::kSeparator) {
        RowFlags = 0;
        return;
    }
    const int32_t previous = PreviousDrawStepIndex();
    int32_t* startX = ff::IntSlot(factor, ff::PointX[0]);
    int32_t* startY = ff::IntSlot(factor, ff::PointY[0]);
    if (previous >= 0) {
        QDXPath& from = *factor.Path.GetAt(uint32_t(previous));
        startX = &from.X;
        startY = &from.Y;
    }
    PlaceIntPair(EditWnd2Pool[0], b + 25, rowtables::kStartLabelX, rowtables::kStartLabelY, 3, -10000, 10000, startX,
                 startY);
    PlaceIntPair(EditWnd2Pool[1], b + 75, rowtables::kEndLabelX, rowtables::kEndLabelY, 3, -10000, 10000,
                 &selected.X, &selected.Y);
    RowFlags = 0x3;
    if (selected.Type == QDXPath::kCircleCurve || selected.Type == QDXPath::kArc) {
        PlaceIntPair(EditWnd2Pool[2], b + 125, rowtables::kCentreLabelX, rowtables::kCentreLabelY, 3, -10000, 10000,
                     &selected.X2, &selected.Y2);
        RowFlags = 0x7;
    }
}

void QRKWFactorMethodWnd::LayOutGradientPoints() {
    QDXFactor& factor = *m_factor;
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    // Raised, the list takes the place of the area rows; either way its
    // bottom is h - 307, and the selected point's rows start 52 below it.
    const bool raised = GradientListRaised == 1;
    const int32_t top = raised ? 80 : 180;
    const int32_t listHeight = h - top - 307;
    RowList.ResizeWindow(kRowX, top, w - 10, listHeight);
    RowList.ShowWindow(listHeight > kPointListMinHeight);
    const int32_t b = h - 255;

    RowList.DeleteAllItems();
    // A count beyond the stored points (never from the reader) lists only
    // the points there are.
    const uint32_t count = std::min<uint32_t>(factor.GradationCount, factor.GradationPoints.GetCount());
    MixGradationPoint* points = factor.GradationPoints.GetBuffer();
    const FactorOptionRows modes = GetFactorOptionRows(FactorOptionList::kPointMode);
    for (uint32_t i = 0; i < count; ++i) {
        QRKWSpriteIconList::ListFactor* row = RowList.AddRow(kElementRowFlags, nullptr, nullptr, nullptr);
        QRKWDRSpriteInfo* icon = nullptr;
        QRKWDRFontInfo* text = nullptr;
        row->SetLayout(kPointRowLayout, &icon, &text);
        const int32_t mode = points[i].mode;
        if (mode >= 0 && uint32_t(mode) < modes.count) text->SetText(modes.texts[mode]);
    }
    if (uint32_t(SelectedRow) >= count) SelectedRow = int32_t(count) - 1;
    RowList.SelectRow(SelectedRow);

    // The area rows (the corner on P0, the size on P2 and, for the alpha
    // form, the base opacity) while the list is lowered. Raised, P0 and P2
    // stay hidden, but the draw area's handles and the size-fit key still act
    // on them, so they are bound to this factor's area all the same and never
    // left on the factor of an earlier layout.
    const rowtables::KindRows& kind = *rowtables::FindKindRows(factor.Kind);
    for (uint32_t r = 0; r < kind.count; ++r) {
        const rowtables::Row& row = kind.rows[r];
        if (!raised) {
            LayOutRow(row, factor);
        } else if (row.widget == rowtables::Widget::kPair) {
            BindPairRow(EditWnd2Pool[row.index], row, factor);
        }
    }
    RowFlags = kind.rowFlags;
    if (SelectedRow < 0) return;

    // The selected point's rows under the list, in either placement; its
    // centre (P3) is a handle too.
    MixGradationPoint& point = points[SelectedRow];
    const bool alphaForm = factor.Kind == 604;
    uint32_t rowCount = 0;
    const rowtables::PointRow* rows = rowtables::GradientPointRows(rowCount);
    for (uint32_t r = 0; r < rowCount; ++r) {
        const rowtables::PointRow& row = rows[r];
        if (row.alphaGradientOnly && !alphaForm) continue;
        if (row.widget == rowtables::Widget::kPair) {
            QRKWEditWnd2& field = EditWnd2Pool[row.index];
            field.MoveWindow(kRowX, b + row.dy);
            BindPair(field, row.label, row.label2, row.unit, row.step, row.min, row.max, nullptr, nullptr,
                     &(point.*row.field), &(point.*row.field2));
            field.ShowWindow(true);
        } else {
            PlaceNumeric(EditWnd1Pool[row.index], b + row.dy, row.label, row.unit, row.step, row.min, row.max,
                         nullptr, &(point.*row.field), nullptr, row.drag);
        }
    }
    RowFlags = kind.rowFlags | kPointHandleFlag;
}

void QRKWFactorMethodWnd::LayOutTargetEntries() {
    QDXFactor& factor = *m_factor;
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    RowList.ResizeWindow(kRowX, 55, w - 10, h - 187);
    RowList.ShowWindow(true);

    RowList.DeleteAllItems();
    const uint32_t count = factor.Targets.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        const QDXForeachTargetInfo& entry = *factor.Targets.GetAt(i);
        QRKWDRFontInfo* text = AddElementRow(RowList, m_scene.parts, kElementRowFlags, kEntryRowLayout, entry.Enabled);
        text->SetText(entry.Names[0].GetText());
    }
    if (uint32_t(SelectedRow) >= count) SelectedRow = int32_t(count) - 1;
    RowList.SelectRow(SelectedRow);
    RowFlags = 0;
}
