#include "editor/subeditors/VectorExCtrlWnd.h"

#include <algorithm>

#include "editor/Scene.h"
#include "editor/panels/BarPainting.h"
#include "host/InputMgr.h"
#include "raster/surface/sprite/DrawMode.h"
#include "raster/surface/sprite/RasterLibrary.h"

namespace {

constexpr uint32_t kInputClick = 0;
// The pick key of the reference pair: G.
constexpr int32_t kPickKeyG = 53;

constexpr char kReferenceX[] = "\x8A\xEE\x8F\x80X";            // 基準X
constexpr char kReferenceY[] = "\x8A\xEE\x8F\x80Y";            // 基準Y
constexpr char kAngle[] = "\x8Ap\x93x";                        // 角度
constexpr char kScale[] = "\x8Ag\x91\xE5\x97\xA6";             // 拡大率
constexpr char kMirrorX[] = "\x8D\xB6\x89" "E\x94\xBD\x93]";   // 左右反転
constexpr char kMirrorY[] = "\x8F\xE3\x89\xBA\x94\xBD\x93]";   // 上下反転
constexpr char kAfterSelected[] = "\x81\xAB\x91I\x91\xF0\x92\x86\x90\xFC\x95\xAA\x88\xC8\x8D~";  // ↓選択中線分以降
constexpr char kClose[] = "\x95\xC2\x82\xB6\x82\xE9";          // 閉じる

// The mirror check boxes: their y (x 5..99, 16 high for the click, the
// caption 5 pixels above the box).
constexpr int32_t kMirrorBoxY[4] = {109, 134, 234, 259};

bool InRange(int32_t v, int32_t lo, int32_t hi) noexcept { return v >= lo && v <= hi; }

// Truncation toward zero, held inside 32 bits. A result within a millionth
// of a whole number is that number: the sine and cosine of an exact case (no
// turn, a quarter turn, a mirror) carry rounding noise that truncation would
// otherwise turn into a step of one unit, moving nodes the settings leave
// where they are.
int32_t ToCoordinate(double v) noexcept {
    const double nearest = std::nearbyint(v);
    const double t = std::fabs(v - nearest) < 1e-6 ? nearest : std::trunc(v);
    if (!(t > -2147483648.0)) return INT32_MIN;
    if (t > 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(t);
}

bool TakeChanged(uint8_t& changed) noexcept {
    const bool was = changed != 0;
    changed = 0;
    return was;
}

}  // namespace

void QRKWVectorExCtrlWnd::Group::Apply(int32_t x, int32_t y, int32_t& outX, int32_t& outY) const {
    const double dx = flipX ? double(cx) - x : double(x) - cx;
    const double dy = flipY ? double(cy) - y : double(y) - cy;
    const double d = std::sqrt(dx * dx + dy * dy);
    const double t = std::atan2(dy, dx);
    outX = ToCoordinate(double(cx) + std::cos(t + angle) * d * scale);
    outY = ToCoordinate(double(cy) + std::sin(t + angle) * d * scale);
}

QRKWVectorExCtrlWnd::QRKWVectorExCtrlWnd(SC_Main& scene)
    : QRKWSubEditorPopup(scene),
      ReferenceField(scene),
      AngleField1(scene),
      ScaleField1(scene),
      AngleField2(scene),
      ScaleField2(scene) {}

bool QRKWVectorExCtrlWnd::Setup() {
    ReferenceField.SetLabels(kReferenceX, kReferenceY);
    ReferenceField.SetUnit(3);
    ReferenceField.SetStep(1.0);
    ReferenceField.Min1 = ReferenceField.Min2 = -10000.0;
    ReferenceField.Max1 = ReferenceField.Max2 = 10000.0;
    ReferenceField.BoundInt1 = &ReferenceX;
    ReferenceField.BoundInt2 = &ReferenceY;
    ReferenceField.BoundDouble1 = ReferenceField.BoundDouble2 = nullptr;
    ReferenceField.BackColor = 0xA8E0E0;
    ReferenceField.LabelWidth = 53;
    ReferenceField.PickInput = kPickKeyG;

    struct Single {
        QRKWEditWnd1* field;
        const char* label;
        uint32_t unit;
        double step, lo, hi;
        double* bound;
    };
    const Single singles[] = {
        {&AngleField1, kAngle, 4, 0.5, -360.0, 360.0, &Angle1},
        {&ScaleField1, kScale, 2, 0.01, 0.0, 100.0, &Scale1},
        {&AngleField2, kAngle, 4, 0.5, -360.0, 360.0, &Angle2},
        {&ScaleField2, kScale, 2, 0.01, 0.0, 100.0, &Scale2},
    };
    for (const Single& s : singles) {
        QRKWEditWnd1& f = *s.field;
        f.SetLabel(s.label);
        f.SetUnit(s.unit);
        f.SetStep(s.step);
        f.Min = s.lo;
        f.Max = s.hi;
        f.BoundInt = nullptr;
        f.BoundDouble = s.bound;
        f.BoundByte = nullptr;
        f.ZoomScaledDrag = false;
    }
    return true;
}

bool QRKWVectorExCtrlWnd::Create(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager,
                                 IQRKWnd* parent, int32_t linkType) {
    if (!CreatePopupWindow(x, y, width, height, manager, parent, linkType)) return false;
    constexpr uint32_t kCopy = draw_mode::Code(draw_mode::kCopy);
    const auto child = [&](IQRKWnd& field, int32_t fy, int32_t fh) {
        return field.NewWindow(5, fy, 190, fh, manager, this, kQRKLinkChild, kCopy, 0, true, 128);
    };
    if (!child(ReferenceField, 5, 48) || !child(AngleField1, 55, 23) || !child(ScaleField1, 80, 23) ||
        !child(AngleField2, 180, 23) || !child(ScaleField2, 205, 23)) {
        Close();
        return false;
    }
    redraw = 1;
    return true;
}

bool QRKWVectorExCtrlWnd::Open(QDXFactor* edited) {
    if (edited == nullptr || !BeginOpen(false)) return false;
    factor = edited;
    SavedStartX = edited->X1;
    SavedStartY = edited->Y1;
    const uint32_t count = edited->Path.GetCount();
    SavedPath.RemoveAll();
    SavedPath.SetCount(count);
    for (uint32_t i = 0; i < count; ++i) *SavedPath.GetAt(i) = *edited->Path.GetAt(i);

    ReferenceX = SavedStartX;
    ReferenceY = SavedStartY;
    ReferenceField.SetValue1(ReferenceX * 0.0625);
    ReferenceField.SetValue2(ReferenceY * 0.0625);
    Angle1 = Angle2 = 0;
    Scale1 = Scale2 = 1;
    AngleField1.SetValue(0);
    AngleField2.SetValue(0);
    ScaleField1.SetValue(1);
    ScaleField2.SetValue(1);
    FlipX1 = FlipY1 = FlipX2 = FlipY2 = 0;
    // A change left from the last opening is not an edit of this one.
    for (QRKWFieldBase* f : {static_cast<QRKWFieldBase*>(&ReferenceField), static_cast<QRKWFieldBase*>(&AngleField1),
                             static_cast<QRKWFieldBase*>(&ScaleField1), static_cast<QRKWFieldBase*>(&AngleField2),
                             static_cast<QRKWFieldBase*>(&ScaleField2)})
        f->Changed = 0;
    m_scene.drawWnd.redrawRequest = 1;
    return true;
}

void QRKWVectorExCtrlWnd::CloseEditor() {
    if (open == 0) return;
    ReferenceField.EndInteraction();
    for (QRKWEditWnd1* field : {&AngleField1, &ScaleField1, &AngleField2, &ScaleField2}) field->EndInteraction();
    CloseSteps();
}

int32_t QRKWVectorExCtrlWnd::Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin,
                                     bool drawFrame) {
    const int32_t result = CQRKWnd::Process(input, focus, mouse, origin, drawFrame);
    if (!m_active || !m_visible) return result;
    // Closing: the focus left the popup and the draw area, or the method
    // editor went to another factor (the saved path is not that factor's).
    if (((result & 1) == 0 && !m_scene.drawWnd.HasFocus()) || factor == nullptr ||
        m_scene.methodWnd.Factor() != factor) {
        CloseSteps();
        return 0;
    }
    tagPOINT point = mouse;
    ParentToClient(&point);

    bool pending = false;
    pending |= TakeChanged(ReferenceField.Changed);
    pending |= TakeChanged(AngleField1.Changed);
    pending |= TakeChanged(ScaleField1.Changed);
    pending |= TakeChanged(AngleField2.Changed);
    pending |= TakeChanged(ScaleField2.Changed);

    if (focus == this && input != nullptr && input->TakePressedOrDouble(kInputClick)) {
        uint8_t* const flips[4] = {&FlipX1, &FlipY1, &FlipX2, &FlipY2};
        if (InRange(point.x, 5, 99)) {
            for (int32_t k = 0; k < 4; ++k) {
                if (!InRange(point.y, kMirrorBoxY[k], kMirrorBoxY[k] + 15)) continue;
                *flips[k] = *flips[k] != 0 ? 0 : 1;
                pending = true;
            }
        }
        if (InRange(point.x, 135, 189) && InRange(point.y, 254, 278)) {
            // What changed on this frame is still the user's edit.
            if (pending) Rebuild();
            CloseSteps();
            return 0;
        }
    }
    if (pending) Rebuild();
    if (redraw && drawFrame) PaintPopup();
    return result;
}

void QRKWVectorExCtrlWnd::Rebuild() {
    QDXFactor& f = *factor;
    QDXListSlot<QDXPath>& path = f.Path;
    const uint32_t count = path.GetCount();
    const bool closed = count >= 2 && path.GetLast()->X == f.X1 && path.GetLast()->Y == f.Y1;

    const Group first{ReferenceX, ReferenceY, Angle1, Scale1, FlipX1 != 0, FlipY1 != 0};
    int32_t startX = 0, startY = 0;
    first.Apply(SavedStartX, SavedStartY, startX, startY);
    f.X1 = startX;
    f.Y1 = startY;

    // The node that starts the selected segment (-1: the start point). The
    // method editor walks the factor's steps up to its selected row; a row
    // past them names no segment.
    QRKWFactorMethodWnd& method = m_scene.methodWnd;
    const int32_t from =
        method.SelectedRow >= 0 && uint32_t(method.SelectedRow) <= count ? method.PreviousDrawStepIndex() : -1;
    Group second{startX, startY, Angle2, Scale2, FlipX2 != 0, FlipY2 != 0};
    const bool invertFirst = FlipX1 != FlipY1;
    const bool invertSecond = FlipX2 != FlipY2;

    // The draw area stays usable while the popup is open: a node taken away
    // meanwhile is not there to be written, so only the nodes both lists
    // have are transformed.
    const uint32_t nodes = std::min(SavedPath.GetCount(), count);
    for (uint32_t i = 0; i < nodes; ++i) {
        const QDXPath& saved = *SavedPath.GetAt(i);
        QDXPath& node = *path.GetAt(i);
        first.Apply(saved.X, saved.Y, node.X, node.Y);
        first.Apply(saved.X2, saved.Y2, node.X2, node.Y2);
        bool flag = saved.CurveFlag != invertFirst;
        if (int32_t(i) == from) {
            second.cx = node.X;
            second.cy = node.Y;
        } else if (int32_t(i) > from) {
            second.Apply(node.X, node.Y, node.X, node.Y);
            second.Apply(node.X2, node.Y2, node.X2, node.Y2);
            flag = flag != invertSecond;
        }
        // Only a circle curve has a turning sense; the other steps keep the
        // flag cleared.
        node.CurveFlag = node.Type == QDXPath::kCircleCurve ? flag : saved.CurveFlag;
    }
    if (closed) {
        QDXPath& last = *path.GetLast();
        last.X = startX;
        last.Y = startY;
    }
    method.CommitFactorEdit(journal::Tag::kExCtrl, true);
    redraw = 1;
}

void QRKWVectorExCtrlWnd::PaintPopup() {
    CSprite& cache = GetCache();
    if (!cache.HasImage()) return;
    PaintBackground();
    const uint8_t flips[4] = {FlipX1, FlipY1, FlipX2, FlipY2};
    const char* const captions[4] = {kMirrorX, kMirrorY, kMirrorX, kMirrorY};
    for (int32_t k = 0; k < 4; ++k) {
        if (IsRasterReady() && m_scene.parts.HasImage())
            bar_paint::CheckIcon(cache, m_scene.parts, 5, kMirrorBoxY[k], flips[k] != 0);
        PaintText(captions[k], 23, kMirrorBoxY[k] - 5, 77, 23);
    }
    PaintText(kAfterSelected, 10, 154, 180, 23);
    PaintButton(135, 254, 190, 279, 23, kClose, 254);
    Invalidate();
    redraw = 0;
}
