// The element rows of the method editor: the path steps of the path kinds,
// the points of the mixed gradients and the entries of a target list, with
// the selection that follows the list and the keys, the buttons under the
// list (add, delete, insert, up, down), the step type list, the enabled
// switches, the closing of a sub-path and the snapping of path points.
//
// Every list keeps to the bounds the document reader accepts (steps, target
// entries and gradient points per factor): an edit that would pass one is
// refused with a message, so that a saved document always reads back. An
// edit that needs a selected element does nothing without one.
#include <cstdint>
#include <cmath>
#include <utility>

#include "document/model/QDXCtrl.h"
#include "document/model/QDXFactor.h"
#include "editor/EditorInputs.h"
#include "editor/Scene.h"
#include "editor/method/ClickTargets.h"
#include "editor/method/FactorKindTable.h"
#include "editor/method/FactorMethodWnd.h"
#include "editor/method/FactorTypeVocabulary.h"
#include "editor/method/RowTables.h"
#include "editor/panels/PanelLists.h"
#include "foundation/util/Utilities.h"
#include "host/InputMgr.h"
#include "platform/MessageBox.h"

namespace {

namespace in = editor_input;

// "パスの追加に失敗しました"
constexpr char kStepAddFailed[] =
    "\x83\x70\x83\x58\x82\xCC\x92\xC7\x89\xC1\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
// "これ以上ファクター内に要素を増やせません。"
constexpr char kListFull[] =
    "\x82\xB1\x82\xEA\x88\xC8\x8F\xE3\x83\x74\x83\x40\x83\x4E\x83\x5E\x81\x5B\x93\xE0\x82\xC9\x97\x76\x91\x66\x82"
    "\xF0\x91\x9D\x82\xE2\x82\xB9\x82\xDC\x82\xB9\x82\xF1\x81\x42";
// "基本色", "描画色"
constexpr char kBaseColorTitle[] = "\x8A\xEE\x96\x7B\x90\x46";
constexpr char kPointColorTitle[] = "\x95\x60\x89\xE6\x90\x46";
// "直線": the row of a new Line step until the rows are laid out again.
constexpr char kLineRowText[] = "\x92\xBC\x90\xFC";

// A click within this many pixels of the list's left edge hits a row's
// enabled switch (its icon).
constexpr int32_t kSwitchColumnEnd = 35;

bool IsDrawingStep(int32_t type) noexcept { return type >= QDXPath::kLine && type <= QDXPath::kJump; }

// The top of the path steps' list: where the kind's row table puts it.
int32_t PathListTop(uint32_t kind) noexcept {
    const rowtables::KindRows* rows = rowtables::FindKindRows(kind);
    return rows != nullptr ? rows->listTop : 0;
}

struct Point {
    int32_t x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

double Distance(Point a, Point b) noexcept { return std::hypot(double(a.x) - b.x, double(a.y) - b.y); }

// False when the distance from a to b is surely not below `limit`: the
// squared distance, with room for its rounding, against the squared limit.
// The snaps run over every step of every path factor, and most candidates
// are far; only those that may win are measured exactly, so the pick is the
// one the exact measure makes.
bool MayBeCloser(Point a, Point b, double limit) noexcept {
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
    return dx * dx + dy * dy < limit * limit * (1.0 + 1e-9);
}

// The factors that take part in snapping: the path factors of the object,
// a GhostFactor standing for the factor it names in its source object.
template <class Visit>
void ForEachSnapFactor(CQDXCtrl& document, QDXObject& object, Visit visit) {
    for (QDXFactor* factor : object.Factors) {
        const QDXFactor* f = factor;
        if (f->Kind == QDXFactor::kGhostFactor) {
            QDXObject* source = document.FindObject(f->SourceName.GetText());
            if (source == nullptr || f->RefNumber1 < 0 || uint32_t(f->RefNumber1) >= source->Factors.GetCount())
                continue;
            f = source->Factors.GetAt(uint32_t(f->RefNumber1));
        }
        if (IsPathKind(f->Kind)) visit(*f);
    }
}

// The point of the object's path factors nearest to p (their start points
// and the points of their drawing steps; the first of equal ones), never p
// itself, so a point never snaps onto itself: false when none lies within 64
// screen pixels (102400 / zoom percent sixteenths of a pixel).
bool NearestSnapPoint(CQDXCtrl& document, QDXObject& object, Point p, int32_t zoom, Point& nearest) {
    double best = 1e10;
    const auto consider = [&](Point c) {
        if (c == p || !MayBeCloser(p, c, best)) return;
        const double d = Distance(p, c);
        if (d < best) best = d, nearest = c;
    };
    ForEachSnapFactor(document, object, [&](const QDXFactor& g) {
        consider(Point{g.X1, g.Y1});
        for (const QDXPath* step : g.Path)
            if (IsDrawingStep(step->Type)) consider(Point{step->X, step->Y});
    });
    return best < 102400.0 / std::max(zoom, 1);
}

// Each drawing step (Line, CircleCurve, Arc, Jump) of a path factor with the
// point it starts from: the current point moves to each drawing step's
// point, a Return goes back to where the last drawing step started.
template <class Visit>
void ForEachSegment(const QDXFactor& f, Visit visit) {
    Point current{f.X1, f.Y1};
    Point lastStart = current;
    for (const QDXPath* step : f.Path) {
        if (IsDrawingStep(step->Type)) {
            visit(current, *step);
            lastStart = current;
            current = Point{step->X, step->Y};
        } else if (step->Type == QDXPath::kReturn) {
            current = lastStart;
        }
    }
}

void ShowStop(const char* text) { ShowMessageBox(text, platform::MB_OK | platform::MB_ICONSTOP); }
void ShowFull() { ShowMessageBox(kListFull, platform::MB_OK); }

}  // namespace

template <class Items>
void QRKWFactorMethodWnd::MoveSelectedElement(Items& items, bool up, bool down, bool selectedValid,
                                              journal::Tag tag) {
    bool swapped = false;
    if (up && SelectedRow > 0 && selectedValid) {
        items.Swap(uint32_t(SelectedRow), uint32_t(SelectedRow - 1));
        --SelectedRow;
        swapped = true;
    }
    if (down && SelectedRow >= 0 && uint32_t(SelectedRow) + 1 < items.GetCount()) {
        items.Swap(uint32_t(SelectedRow), uint32_t(SelectedRow + 1));
        ++SelectedRow;
        swapped = true;
    }
    if (!swapped) return;
    QRKWSpriteIconList& list = RowList.GetList();
    list.cursor = SelectedRow;
    list.ScrollToCursor();
    CommitFactorEdit(tag, true);
}

// ---------------------------------------------------------------------------
// Every frame

int32_t QRKWFactorMethodWnd::ElementListBottom() {
    if (m_factor != nullptr && IsPathKind(m_factor->Kind)) return RowList.GetHeight() + PathListTop(m_factor->Kind);
    return RowList.GetY() + RowList.GetHeight();
}

void QRKWFactorMethodWnd::FollowSelectedRow() {
    QRKWSpriteIconList& list = RowList.GetList();
    if (SelectedRow < 0 || SelectedRow >= list.GetRowCount()) return;
    list.SelectOnly(SelectedRow);
    list.cursor = SelectedRow;
    list.ScrollToCursor();
}

void QRKWFactorMethodWnd::ProcessElementRows(CQRKInputMgr& input, tagPOINT point) {
    QDXFactor& f = *m_factor;
    QRKWSpriteIconList& list = RowList.GetList();
    // A row picked with the pointer over the rows' icons switches the element.
    const bool picked = list.decided;
    list.decided = false;
    const bool switchClick = picked && input.IsHeld(in::kLeftButton) && point.x < kSwitchColumnEnd;
    const int32_t first = RowList.GetFirstSelected();

    if (IsPathKind(f.Kind)) {
        const bool overExtra = HitsMethodTarget(MethodTarget::kPathExtraBox, point.x, point.y);
        if (overExtra != HoverExtraBox) {
            HoverExtraBox = overExtra;
            m_redraw = true;
        }
        const uint32_t count = f.Path.GetCount();
        if (input.TakePressed(in::kSlash) || switchClick) {
            const int32_t row = list.cursor;
            if (row >= 0 && uint32_t(row) < count) {
                QDXPath& step = *f.Path.GetAt(uint32_t(row));
                step.Enabled = !step.Enabled;
                CommitFactorEdit(journal::Tag::kObjectValue, true);
            }
        }
        if (SelectedRow >= 0 && uint32_t(SelectedRow) < count) {
            if (input.TakePressed(in::kB)) SnapStartPoint();
            if (input.TakePressed(in::kN)) SnapOwnPoint();
            if (input.TakePressed(in::kM)) SnapSegment();
        }
        // The list's selection wins; an empty list has none to follow.
        if (first >= 0 && first != SelectedRow) {
            SelectedRow = first;
            RebuildRows = true;
        }
        // "," and "." step through the steps; they wrap only round a closed
        // path (its last step ends at the start point).
        const bool back = input.TakePressedOrRepeat(in::kComma);
        const bool forward = input.TakePressedOrRepeat(in::kPeriod);
        if ((back || forward) && count > 0) {
            const QDXPath& last = *f.Path.GetAt(count - 1);
            const bool closed = last.X == f.X1 && last.Y == f.Y1;
            int32_t next = SelectedRow;
            if (back) {
                if (SelectedRow > 0)
                    next = SelectedRow - 1;
                else if (closed)
                    next = int32_t(count - 1);
            } else {
                if (SelectedRow >= 0 && uint32_t(SelectedRow) + 1 < count)
                    next = SelectedRow + 1;
                else if (closed)
                    next = 0;
            }
            if (next != SelectedRow) {
                SelectedRow = next;
                FollowSelectedRow();
                m_scene.drawWnd.highlightedStep = SelectedRow;
                m_scene.drawWnd.redrawRequest = 1;
                RebuildRows = true;
            }
        }
        return;
    }

    const bool targets = f.Kind == QDXFactor::kTargetList;
    if (!targets && !FactorKindHasGradientPoints(f.Kind)) return;
    if (first >= 0 && first != SelectedRow) {
        SelectedRow = first;
        RebuildRows = true;
    }
    if (!targets) return;
    const bool ctrl = input.IsModifierDown(in::kCtrl);
    if (ctrl != CopyOnAdd) {
        CopyOnAdd = ctrl;
        m_redraw = true;
    }
    if (input.TakePressed(in::kSlash) || switchClick) {
        const int32_t row = list.cursor;
        if (row >= 0 && uint32_t(row) < f.Targets.GetCount()) {
            QDXForeachTargetInfo& entry = *f.Targets.GetAt(uint32_t(row));
            entry.Enabled = !entry.Enabled;
            CommitFactorEdit(journal::Tag::kObjectValueAll, true);
        }
    }
}

// ---------------------------------------------------------------------------
// Path steps

bool QRKWFactorMethodWnd::AppendPathStep() {
    if (m_factor == nullptr) return false;
    return InsertPathStep(m_factor->Path.GetCount());
}

bool QRKWFactorMethodWnd::InsertPathStepAfter(int32_t index) {
    if (m_factor == nullptr) return false;
    // A place outside the steps (a selection not yet brought into range)
    // inserts nothing rather than failing the whole frame.
    if (index < -1 || int64_t{index} + 1 > int64_t{m_factor->Path.GetCount()}) return false;
    return InsertPathStep(uint32_t(index + 1));
}

bool QRKWFactorMethodWnd::InsertPathStep(uint32_t at) {
    QDXListSlot<QDXPath>& path = m_factor->Path;
    const uint32_t count = path.GetCount();
    if (count >= kMaxPathNodesPerFactor) {
        ShowFull();
        return false;
    }
    QDXPath* step = at == count ? path.AddNew() : path.InsertAt(at);
    *step = QDXPath{};
    if (!step->ParseText("Line(0,0)")) {
        path.RemoveAt(at);
        ShowStop(kStepAddFailed);
        return false;
    }
    SelectedRow = int32_t(at);
    const int32_t previous = PreviousDrawStepIndex();
    const QDXPath* from = previous >= 0 ? path.GetAt(uint32_t(previous)) : nullptr;
    const int32_t x = from != nullptr ? from->X : m_factor->X1;
    const int32_t y = from != nullptr ? from->Y : m_factor->Y1;
    step->X = step->X2 = x;
    step->Y = step->Y2 = y;
    // The row stands for the step until the rows are laid out again.
    AddTextRow(RowList.GetList(), kLineRowText, 21, 150, -1);
    FollowSelectedRow();
    CommitFactorEdit(journal::kNoTag, true);
    return true;
}

bool QRKWFactorMethodWnd::SnapStartPoint() {
    QDXFactor& f = *m_factor;
    const int32_t previous = PreviousDrawStepIndex();
    QDXPath* ownerStep = previous >= 0 ? f.Path.GetAt(uint32_t(previous)) : nullptr;
    const Point p = ownerStep != nullptr ? Point{ownerStep->X, ownerStep->Y} : Point{f.X1, f.Y1};
    Point nearest;
    if (!NearestSnapPoint(m_scene.document, *m_object, p, m_scene.zoom, nearest)) return false;
    if (ownerStep != nullptr) {
        ownerStep->X = nearest.x;
        ownerStep->Y = nearest.y;
    } else {
        f.X1 = nearest.x;
        f.Y1 = nearest.y;
    }
    CommitFactorEdit(journal::Tag::kNearSet1, true);
    return true;
}

bool QRKWFactorMethodWnd::SnapOwnPoint() {
    QDXPath& selected = *m_factor->Path.GetAt(uint32_t(SelectedRow));
    const Point p{selected.X, selected.Y};
    Point nearest;
    if (!NearestSnapPoint(m_scene.document, *m_object, p, m_scene.zoom, nearest)) return false;
    selected.X = nearest.x;
    selected.Y = nearest.y;
    CommitFactorEdit(journal::Tag::kNearSet2, true);
    return true;
}

bool QRKWFactorMethodWnd::SnapSegment() {
    QDXFactor& f = *m_factor;
    const int32_t previous = PreviousDrawStepIndex();
    QDXPath* ownerStep = previous >= 0 ? f.Path.GetAt(uint32_t(previous)) : nullptr;
    QDXPath& selected = *f.Path.GetAt(uint32_t(SelectedRow));
    const Point p0 = ownerStep != nullptr ? Point{ownerStep->X, ownerStep->Y} : Point{f.X1, f.Y1};
    const Point p1{selected.X, selected.Y};

    double best = 1e10;
    QDXPath match;
    Point q0, q1;
    bool reversed = false;
    ForEachSnapFactor(m_scene.document, *m_object, [&](const QDXFactor& g) {
        ForEachSegment(g, [&](Point from, const QDXPath& step) {
            const Point to{step.X, step.Y};
            // Each sum is at least its first term: a first term not below
            // the best sum rules the pairing out.
            if (!(from == p0 && to == p1) && MayBeCloser(p0, from, best)) {
                const double first = Distance(p0, from);
                const double d = first < best ? first + Distance(p1, to) : best;
                if (d < best) best = d, match = step, q0 = from, q1 = to, reversed = false;
            }
            if (!(to == p0 && from == p1) && MayBeCloser(p0, to, best)) {
                const double first = Distance(p0, to);
                const double d = first < best ? first + Distance(p1, from) : best;
                if (d < best) best = d, match = step, q0 = from, q1 = to, reversed = true;
            }
        });
    });
    if (!(best < 102400.0 / std::max(m_scene.zoom, 1))) return false;
    // The match was copied before anything is written: it may be the
    // selected step itself or the one its start point belongs to.
    const Point start = reversed ? q1 : q0;
    if (ownerStep != nullptr) {
        ownerStep->X = start.x;
        ownerStep->Y = start.y;
    } else {
        f.X1 = start.x;
        f.Y1 = start.y;
    }
    selected = match;
    if (reversed) {
        // Run backwards, the arc keeps its bulge on the same side only with
        // its turning direction inverted.
        selected.X = q0.x;
        selected.Y = q0.y;
        selected.CurveFlag = !selected.CurveFlag;
    }
    CommitFactorEdit(journal::Tag::kNearMatch, true);
    return true;
}

// ---------------------------------------------------------------------------
// Clicks

void QRKWFactorMethodWnd::ClickElementRows(int32_t x, int32_t y) {
    const uint32_t kind = m_factor->Kind;
    const int32_t bottom = ElementListBottom();
    if (IsPathKind(kind))
        ClickPathRows(x, y, bottom);
    else if (FactorKindHasGradientPoints(kind))
        ClickGradientRows(x, y, bottom);
    else if (kind == QDXFactor::kTargetList)
        ClickTargetRows(x, y, bottom);
}

void QRKWFactorMethodWnd::ClickPathRows(int32_t x, int32_t y, int32_t b) {
    QDXFactor& f = *m_factor;
    QDXListSlot<QDXPath>& path = f.Path;
    const auto hit = [&](MethodTarget id) { return HitsMethodTarget(id, x, y, b); };
    const auto selectedValid = [&] { return SelectedRow >= 0 && uint32_t(SelectedRow) < path.GetCount(); };

    if (hit(MethodTarget::kPathExtraBox)) ExCtrl.Open(m_factor);

    if (hit(MethodTarget::kPathAppend)) AppendPathStep();
    if (hit(MethodTarget::kPathDelete) && path.GetCount() >= 2 && selectedValid()) {
        path.RemoveAt(uint32_t(SelectedRow));
        RowList.GetList().cursor = SelectedRow;
        CommitFactorEdit(journal::kNoTag, true);
    }
    if (hit(MethodTarget::kPathInsert)) InsertPathStepAfter(SelectedRow);
    MoveSelectedElement(path, hit(MethodTarget::kPathUp), hit(MethodTarget::kPathDown), selectedValid(),
                        journal::Tag::kPathMove);

    if (hit(MethodTarget::kPathType) && selectedValid()) {
        StepTypeList.MoveWindow(50, b + 20);
        OpenTypeList(kStepTypePopup);
    }

    const uint32_t count = path.GetCount();
    if (count == 0) return;
    if (SelectedRow < 0 || uint32_t(SelectedRow) >= count) SelectedRow = int32_t(count - 1);

    if (hit(MethodTarget::kPathCurve)) {
        QDXPath& step = *path.GetAt(uint32_t(SelectedRow));
        if (step.Type == QDXPath::kCircleCurve) {
            step.CurveFlag = !step.CurveFlag;
            CommitFactorEdit(journal::Tag::kCheck, false);
            m_redraw = true;
        }
    }

    if (hit(MethodTarget::kPathClose)) {
        // The sub-path of the selected step runs from the last Jump at or
        // before it (or the start point) to the step before the next Jump.
        int32_t jump = -1;
        for (int32_t i = SelectedRow; i >= 0; --i) {
            if (path.GetAt(uint32_t(i))->Type == QDXPath::kJump) {
                jump = i;
                break;
            }
        }
        int32_t end = int32_t(count - 1);
        for (uint32_t i = uint32_t(SelectedRow) + 1; i < count; ++i) {
            if (path.GetAt(i)->Type == QDXPath::kJump) {
                end = int32_t(i) - 1;
                break;
            }
        }
        QDXPath& last = *path.GetAt(uint32_t(end));
        if (end - jump >= 2 && last.Type >= QDXPath::kLine && last.Type <= QDXPath::kArc) {
            const QDXPath* from = jump >= 0 ? path.GetAt(uint32_t(jump)) : nullptr;
            last.X = from != nullptr ? from->X : f.X1;
            last.Y = from != nullptr ? from->Y : f.Y1;
            if (end == SelectedRow) {
                EditWnd2Pool[1].SetValue1(last.X / 16.0);
                EditWnd2Pool[1].SetValue2(last.Y / 16.0);
            }
            CommitFactorEdit(journal::Tag::kClose, false);
            m_redraw = true;
        }
    }
}

void QRKWFactorMethodWnd::ClickGradientRows(int32_t x, int32_t y, int32_t b) {
    QDXFactor& f = *m_factor;
    const auto hit = [&](MethodTarget id) { return HitsMethodTarget(id, x, y, b); };
    const uint32_t count = std::min<uint32_t>(f.GradationCount, f.GradationPoints.GetCount());
    const bool selectedValid = SelectedRow >= 0 && uint32_t(SelectedRow) < count;
    const bool withColour = f.Kind == 504 || f.Kind == 704;
    QRKWColorWnd& popup = ColorWndPool[f.Kind == 504 ? 6 : 7];
    const QDXPalette* palette = m_scene.document.PaletteTables;

    if (GradientListRaised == 0 && hit(MethodTarget::kGradientRaise)) {
        GradientListRaised = 1;
        RebuildRows = true;
    } else if (GradientListRaised == 1 && hit(MethodTarget::kGradientLower)) {
        GradientListRaised = 0;
        RebuildRows = true;
    }

    const auto openColour = [&](uint32_t& colour, uint32_t& reference, const char* title) {
        popup.SetColor(colour);
        if (palette != nullptr) popup.SetPaletteReference(reference, *palette);
        popup.BoundColor = &colour;
        popup.BoundRef = &reference;
        popup.SetLabel(title);
        popup.IsPopup = true;
        popup.ShowWindow(true);
        popup.SetFocus();
    };
    if (withColour && GradientListRaised == 0 && hit(MethodTarget::kGradientBaseColor))
        openColour(*&f.Color1, *&f.ColorRef1, kBaseColorTitle);  // bound: the addresses are pinned
    if (withColour && selectedValid && hit(MethodTarget::kGradientPointColor) &&
        uint32_t(SelectedRow) < f.GradationColors.GetCount()) {
        popup.MoveWindow(0, GetHeight() - 133);
        openColour(PointColor, *f.GradationColors.GetAt(uint32_t(SelectedRow)), kPointColorTitle);
    }

    if (hit(MethodTarget::kGradientAdd)) {
        if (count >= kMaxGradationPointsPerFactor) {
            ShowFull();
        } else {
            CMemoryBlock<MixGradationPoint> grown;
            MixGradationPoint* points = grown.Alloc(count + 1);
            std::copy(f.GradationPoints.GetBuffer(), f.GradationPoints.GetBuffer() + count, points);
            // Opaque black with full weight, no reach yet.
            points[count] = MixGradationPoint{0, 0, 0, 0, 1.0, 1.0, 1.0, 1.0, 255.0, 0.0, 0.0, 0.0, 1.0, 0};
            f.GradationPoints = std::move(grown);
            QDXListSlot<uint32_t>& words = f.GradationColors;
            while (words.GetCount() > count) words.RemoveAt(words.GetCount() - 1);
            while (words.GetCount() < count + 1) *words.AddNew() = 0;
            f.GradationCount = count + 1;
            SelectedRow = int32_t(count);
            PointColorOwner = nullptr;
            CommitFactorEdit(journal::kNoTag, true);
            BuildParameterRows();
        }
    }
    if (hit(MethodTarget::kGradientDelete) && selectedValid) {
        CMemoryBlock<MixGradationPoint> shrunk;
        const MixGradationPoint* old = f.GradationPoints.GetBuffer();
        if (count > 1) {
            MixGradationPoint* points = shrunk.Alloc(count - 1);
            std::copy(old, old + SelectedRow, points);
            std::copy(old + SelectedRow + 1, old + count, points + SelectedRow);
        }
        f.GradationPoints = std::move(shrunk);
        if (uint32_t(SelectedRow) < f.GradationColors.GetCount()) f.GradationColors.RemoveAt(uint32_t(SelectedRow));
        f.GradationCount = count - 1;
        PointColorOwner = nullptr;
        // The popups may still point at the word just removed.
        for (int32_t i : {6, 7}) {
            ColorWndPool[i].BoundRef = nullptr;
            ColorWndPool[i].BoundColor = nullptr;
        }
        CommitFactorEdit(journal::kNoTag, true);
        BuildParameterRows();
    }

    if (hit(MethodTarget::kGradientMode) && SelectedRow >= 0 && uint32_t(SelectedRow) < f.GradationCount &&
        uint32_t(SelectedRow) < f.GradationPoints.GetCount()) {
        PointModeList.MoveWindow(70, b + 22);
        OpenTypeList(kPointModePopup);
    }
}

void QRKWFactorMethodWnd::ClickTargetRows(int32_t x, int32_t y, int32_t b) {
    QDXFactor& f = *m_factor;
    QDXListSlot<QDXForeachTargetInfo>& targets = f.Targets;
    const auto hit = [&](MethodTarget id) { return HitsMethodTarget(id, x, y, b); };
    const auto selectedValid = [&] { return SelectedRow >= 0 && uint32_t(SelectedRow) < targets.GetCount(); };

    if (selectedValid() && m_scene.objectPickRequester == nullptr) {
        constexpr MethodTarget kNames[4] = {MethodTarget::kTargetName1, MethodTarget::kTargetName2,
                                            MethodTarget::kTargetName3, MethodTarget::kTargetName4};
        for (int32_t k = 0; k < 4; ++k) {
            if (!hit(kNames[k])) continue;
            const QDXForeachTargetInfo& entry = *targets.GetAt(uint32_t(SelectedRow));
            m_scene.OpenObjectListAt(entry.Names[k].GetText(), -1, m_y + b + 25 * k);
            m_scene.objectPickRequester = this;
            Interaction = kTargetNamePick + 1 + k;
            m_scene.objectListPopup.Popup();
            m_scene.drawWnd.redrawRequest = 1;
            break;
        }
    }

    // The text of the entry selected in the list, for a copy made while Ctrl
    // is held; false when none is selected.
    const auto selectedText = [&](CStr_base<64>& text) {
        const int32_t first = RowList.GetFirstSelected();
        return CopyOnAdd && first >= 0 && uint32_t(first) < targets.GetCount() &&
               targets.GetAt(uint32_t(first))->WriteText(text);
    };
    const auto fill = [](QDXForeachTargetInfo& entry, bool copy, const CStr_base<64>& text) {
        entry.Clear();
        if (copy && !entry.ParseText(text.GetText())) entry.Clear();
    };

    const bool add = hit(MethodTarget::kTargetAdd);
    const bool insert = hit(MethodTarget::kTargetInsert);
    if ((add || insert) && targets.GetCount() >= kMaxTargetsPerFactor) {
        ShowFull();
    } else if (add || insert) {
        CStr_base<64> text;
        const bool copy = selectedText(text);
        uint32_t at = targets.GetCount();
        if (insert && selectedValid()) at = uint32_t(SelectedRow) + 1;
        QDXForeachTargetInfo* entry = at == targets.GetCount() ? targets.AddNew() : targets.InsertAt(at);
        fill(*entry, copy, text);
        SelectedRow = int32_t(at);
        CommitFactorEdit(journal::kNoTag, true);
        BuildParameterRows();
    }

    if (hit(MethodTarget::kTargetDelete) && selectedValid()) {
        targets.RemoveAt(uint32_t(SelectedRow));
        RowList.GetList().cursor = SelectedRow;
        CommitFactorEdit(journal::kNoTag, true);
    }

    MoveSelectedElement(targets, hit(MethodTarget::kTargetUp), hit(MethodTarget::kTargetDown), selectedValid(),
                        journal::Tag::kTargetMove);
}
