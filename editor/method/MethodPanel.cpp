// The method editor's painted panel: everything of a recipe factor's panel
// that is not a pooled widget. The frame skin, the category row with the drag
// box, the referenced-object row, then the section of the kind's range: its
// kind row, the pictures of the kind's own click targets (checks, buttons,
// value fields) and what the family adds (the path bar, the formula graph,
// the target bar, the gradient previews).
//
// Every clickable picture is painted from the one rectangle table of the
// click targets (ClickTargets.h), so that a picture lies exactly where its
// click acts. Texts and button frames are drawn in any case; faces, icons,
// swatches, the graph and the previews only while the raster library is
// ready. The whole panel is repainted each time: nothing of it survives from
// one drawing to the next. Only the rows that came out different from the
// last painting are marked for the composition.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "document/model/QDXCtrl.h"
#include "document/model/QDXFactor.h"
#include "document/text/NumberScan.h"
#include "editor/Scene.h"
#include "editor/method/ClickTargets.h"
#include "editor/method/FactorKindTable.h"
#include "editor/method/FactorMethodWnd.h"
#include "editor/method/FactorTypeVocabulary.h"
#include "editor/panels/BarPainting.h"
#include "editor/panels/ButtonCaptions.h"
#include "editor/panels/FrameRect.h"
#include "foundation/containers/StrArray.h"
#include "host/WindowCtrl.h"
#include "raster/surface/sprite/RasterLibrary.h"

namespace {

// ---- texts (code page 932) ----
constexpr char kPanelCategoryLabel[] = "\x8E\xED\x97\xDE";  // 種類
constexpr char kPanelShapeLabel[] = "\x8C`\x8F\xF3";        // 形状
constexpr char kPanelEffectLabel[] = "\x8C\xF8\x89\xCA";    // 効果
constexpr char kPanelMethodLabel[] = "\x95\xFB\x96\x40";    // 方法
constexpr char kPanelStepLabel[] = "\x8BO\x90\xD5";                    // 軌跡
constexpr char kPanelCloseCaption[] = "\x8Cq\x82\xAE";                 // 繋ぐ
// ↓条件として評価する要素
constexpr char kPanelConditionNote[] =
    "\x81\xAB\x8F\xF0\x8C\x8F\x82\xC6\x82\xB5\x82\xC4\x95]\x89\xBF\x82\xB7\x82\xE9\x97v\x91" "f";
// 合成法%x[50]Default(固定)
constexpr char kPanelFixedCompose[] = "\x8D\x87\x90\xAC\x96@%x[50]Default(\x8C\xC5\x92\xE8)";
constexpr char kPanelSourceBlue[] = "%lc\x90\xC2";      // %lc青
constexpr char kPanelSourceGreen[] = "%lc\x97\xCE";     // %lc緑
constexpr char kPanelSourceRed[] = "%lc\x90\xD4";       // %lc赤
constexpr char kPanelSourceDensity[] = "%lc\x94Z\x93x";  // %lc濃度
constexpr char kPanelSourceNone[] = "%lc\x82\xC8\x82\xB5";  // %lcなし
constexpr const char* kPanelColourSpaces4[4] = {"RGB", "HSV", "HSL", "HSLY"};
constexpr char kPanelOrderRotateFirst[] = "\x89\xF1\x93]-\x94{\x97\xA6-\x8CX\x8E\xCE-\x88\xDA\x93\xAE";  // 回転-倍率-傾斜-移動
constexpr char kPanelOrderScaleRotate[] = "\x94{\x97\xA6-\x89\xF1\x93]-\x8CX\x8E\xCE-\x88\xDA\x93\xAE";  // 倍率-回転-傾斜-移動
constexpr char kPanelOrderScaleSkew[] = "\x94{\x97\xA6-\x8CX\x8E\xCE-\x89\xF1\x93]-\x88\xDA\x93\xAE";    // 倍率-傾斜-回転-移動
constexpr char kPanelTargetLuma[] = "VLY(\x96\xBE\x93x/\x8BP\x93x)";  // VLY(明度/輝度)
constexpr char kPanelTargetSaturation[] = "S(\x8D\xCA\x93x)";          // S(彩度)
constexpr char kPanelTargetHue[] = "H(\x90" "F\x91\x8A)";              // H(色相)
constexpr char kPanelTargetAlpha[] = "A(\x93\xA7\x89\xDF\x93x)";       // A(透過度)
constexpr char kPanelFontSummaryFormat[] = "%s\n%.1fPt\n";
constexpr char kPanelBold[] = "\x91\xBE\x8E\x9A ";            // 太字 
constexpr char kPanelItalic[] = "\x8E\xCE\x91\xCC ";          // 斜体 
constexpr char kPanelUnderline[] = "\x89\xBA\x90\xFC ";       // 下線 
constexpr char kPanelStrikeOut[] = "\x8F\xC1\x90\xFC ";       // 消線 
constexpr char kPanelInvalidFont[] = "\x96\xB3\x8C\xF8\x82\xC8\x8Ew\x92\xE8";  // 無効な指定

// ---- pictures ----
constexpr uint32_t kPanelFaceColour = bar_paint::kFieldFace;
// The 16 x 16 pictures of the interface image "parts".
constexpr int32_t kPanelIconSize = 16;
constexpr int32_t kPanelCheckOnX = bar_paint::kCheckOnX, kPanelCheckOffX = bar_paint::kCheckOffX,
                  kPanelCheckY = bar_paint::kCheckY;
constexpr int32_t kPanelDragBoxDraggingX = 80, kPanelDragBoxHoverX = 64, kPanelDragBoxIdleX = 48, kPanelDragBoxY = 32;
constexpr int32_t kPanelExtraBoxHoverX = 16, kPanelExtraBoxIdleX = 0, kPanelExtraBoxY = 103;
// The label of a check row, right of its icon.
constexpr int32_t kPanelCheckLabelGap = 18;
constexpr int32_t kPanelPathCurveLabelWidth = 122;

// The 853 formula graph: columns 3..195, rows 410..601.
constexpr int32_t kPanelGraphLeft = 3, kPanelGraphRight = 195, kPanelGraphTop = 410, kPanelGraphHeight = 192;

bool PanelKindIn(uint32_t kind, uint32_t lo, uint32_t hi) noexcept { return kind >= lo && kind <= hi; }

int32_t PanelTargetWidth(const MethodClickTarget& t) noexcept { return t.right - t.left + 1; }

// ---- the kind row ----

// The label of a type list's kind row and its width; the list itself, and
// the target its face is painted over, are the list's popup's.
struct PanelKindRowLabel {
    const char* label;
    int16_t width;
};
PanelKindRowLabel PanelKindRowLabelOf(FactorTypeList types) noexcept {
    switch (types) {
    case FactorTypeList::kShape:
    case FactorTypeList::kShapeAlpha: return {kPanelShapeLabel, 45};
    case FactorTypeList::kText: return {kPanelEffectLabel, 35};
    case FactorTypeList::kEffect: return {kPanelEffectLabel, 45};
    case FactorTypeList::kSpecial: return {kPanelCategoryLabel, 45};
    case FactorTypeList::kDraw:
    case FactorTypeList::kGradient:
    case FactorTypeList::kFill:
    case FactorTypeList::kBlend:
    case FactorTypeList::kColorSpace:
    case FactorTypeList::kChannel:
    case FactorTypeList::kColorSpaceOp: break;
    }
    return {kPanelMethodLabel, 45};
}

// A name shown as written: every "%" doubled so that no tag of it acts. Most
// names have none and are drawn as they are.
const char* PanelLiteralText(const char* text, CStr_base<64>& scratch) {
    if (std::strchr(text, '%') == nullptr) return text;
    bar_paint::EscapePercent(text, scratch);
    return scratch.GetText();
}

// Whether the selected path step can be closed: J the last Jump at or before
// it (-1: none), E the step before the next Jump after it (or the last step);
// E - J at least 2 and E a Line, CircleCurve or Arc.
bool PanelPathClosable(const QDXListSlot<QDXPath>& path, int32_t selected) {
    const int32_t count = int32_t(path.GetCount());
    if (selected < 0 || selected >= count) return false;
    int32_t jump = -1;
    for (int32_t i = selected; i >= 0; --i)
        if (path.GetAt(uint32_t(i))->Type == QDXPath::kJump) {
            jump = i;
            break;
        }
    int32_t end = count - 1;
    for (int32_t i = selected + 1; i < count; ++i)
        if (path.GetAt(uint32_t(i))->Type == QDXPath::kJump) {
            end = i - 1;
            break;
        }
    const int32_t type = path.GetAt(uint32_t(end))->Type;
    return end - jump >= 2 && type >= QDXPath::kLine && type <= QDXPath::kArc;
}

}  // namespace

// ---------------------------------------------------------------------------
// Drawing elements

void QRKWFactorMethodWnd::PaintText(const char* text, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (text == nullptr || *text == '\0') return;
    bar_paint::Text(m_scene.Host().GetTileFont(), m_cache, text, x, y, w, h);
}

void QRKWFactorMethodWnd::PaintFace(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (IsRasterReady()) m_cache.FillRectC(x, y, w, h, kPanelFaceColour);
}

void QRKWFactorMethodWnd::PaintButton(int32_t left, int32_t top, int32_t right, int32_t bottom, const char* caption) {
    // A two-pixel black frame centred on the rectangle's edges (in 1/16
    // pixel), the face just inside it, the caption over the face.
    DrawFrameRectOnSprite(m_cache, left * 16, top * 16, right * 16, bottom * 16, 32, 0, 0, nullptr, 255);
    PaintFace(left + 1, top + 1, right - left - 2, bottom - top - 2);
    PaintText(caption, left + 1, top, right - left - 2);
}

const char* QRKWFactorMethodWnd::ListRowText(QRKWListWindow<QRKWFrame>& list, int64_t row) {
    if (row < 0 || row >= list.GetList().GetRowCount()) return nullptr;
    return list.GetItem(int32_t(row))->content.Text().GetText();
}

void QRKWFactorMethodWnd::FormatFontSummary(const char* fontText, CStr_base<64>& out) {
    CStrArray_base<64> parts;
    if (parts.Split(fontText != nullptr ? fontText : "", ";") != 3) {
        out.Assign(kPanelInvalidFont);
        return;
    }
    double size = 0;
    if (!ScanReal(parts.GetAt(0)->GetText(), size)) size = 0;
    out.Format(kPanelFontSummaryFormat, parts.GetAt(2)->GetText(), size / 10);
    const CStr_base<64>& style = *parts.GetAt(1);
    if (style.FindChar('b', 0) >= 0) out.Append(kPanelBold);
    if (style.FindChar('i', 0) >= 0) out.Append(kPanelItalic);
    if (style.FindChar('u', 0) >= 0) out.Append(kPanelUnderline);
    if (style.FindChar('s', 0) >= 0) out.Append(kPanelStrikeOut);
}

// ---------------------------------------------------------------------------
// The panel

void QRKWFactorMethodWnd::DrawPanel() {
    m_redraw = false;
    // The bitmap panels are painted by the bitmap editing; an object without
    // a factor shows its widgets on the cache as it is.
    if (m_object == nullptr || m_object->Kind != QDXObject::kVector || m_factor == nullptr) {
        m_panelKept = false;
        Invalidate();
        return;
    }
    QDXFactor& f = *m_factor;
    const uint32_t k = f.Kind;
    if (!m_cache.HasImage()) {
        // Nothing to paint on, but the point's colour follows its editor all
        // the same.
        SyncPointColor(f);
        m_panelKept = false;
        Invalidate();
        return;
    }
    const bool ready = IsRasterReady();
    CSprite& cache = m_cache;
    CStr_base<64> scratch;

    bar_paint::Background(m_scene.defaultFrame, cache);

    // Category row and the value-drag box.
    const MethodClickTarget& category = GetMethodClickTarget(MethodTarget::kCategoryRow);
    PaintText(kPanelCategoryLabel, 5, category.top, category.left - 5);
    PaintFace(category.left, category.top, PanelTargetWidth(category), category.bottom - category.top + 1);
    PaintText(ListRowText(CategoryList, FactorTypeCategory(k)), category.left, category.top, PanelTargetWidth(category));
    const MethodClickTarget& drag = GetMethodClickTarget(MethodTarget::kDragBox);
    const int32_t dragX = Interaction == kValueDragByMouse || Interaction == kValueDragByKeys ? kPanelDragBoxDraggingX
                          : HoverDragBox                                                    ? kPanelDragBoxHoverX
                                                                                            : kPanelDragBoxIdleX;
    if (ready) cache.DrawCopy(drag.left, drag.top, m_scene.parts, dragX, kPanelDragBoxY, kPanelIconSize, kPanelIconSize);

    // Referenced-object row.
    if (IsObjectReferencingFactorType(f) || k == QDXFactor::kGhostFactor) {
        const MethodClickTarget& row = GetMethodClickTarget(MethodTarget::kSourceObjectRow);
        const int32_t y = ObjectRowTop(k) + row.top;
        const int32_t h = row.bottom - row.top + 1;
        const FactorKindEditing* editing = FindFactorKindEditing(k);
        PaintText(SourceRowLabelText(editing != nullptr ? editing->label : SourceRowLabel::kSourceImage), 5, y, row.left - 5);
        PaintFace(row.left, y, PanelTargetWidth(row), h);
        PaintText(PanelLiteralText(f.SourceName.GetText(), scratch), row.left, y, PanelTargetWidth(row));
    }

    // The kind row: the row of the kind's list, or for a code that no list
    // offers (AntiMoire, a code read from a document) the kind's name.
    const FactorKindEditing* kindEditing = FindFactorKindEditing(k);
    const TypeListPopup* kindRow = kindEditing != nullptr ? FindTypeListPopup(kindEditing->types) : nullptr;
    const auto paintKindRow = [&] {
        if (kindRow == nullptr) return;
        const PanelKindRowLabel label = PanelKindRowLabelOf(kindEditing->types);
        const MethodClickTarget& face = GetMethodClickTarget(kindRow->kindRow);
        const int32_t h = face.bottom - face.top + 1;
        PaintText(label.label, 5, face.top, label.width);
        PaintFace(face.left, face.top, PanelTargetWidth(face), h);
        const char* text = ListRowText(this->*kindRow->list, FactorTypeListRow(kindEditing->types, k));
        if (text == nullptr && std::strcmp(FactorTypeDisplayName(k), "???") != 0) {
            scratch.Assign(FactorTypeColorMark(k));
            scratch.Append(FactorTypeDisplayName(k));
            text = scratch.GetText();
        }
        PaintText(text, face.left, face.top, PanelTargetWidth(face));
    };

    // The pictures of the kind's own click targets.
    const auto paintKindTargets = [&] {
        for (const KindTarget& t : kKindTargets) {
            if (!t.Holds(k)) continue;
            const int32_t w = t.right - t.left + 1;
            const int32_t h = t.bottom - t.top + 1;
            switch (t.picture) {
            case KindPicture::kNone:
                break;
            case KindPicture::kCheck: {
                const bool on = t.effect == KindEffect::kCurveFlag ? f.CurveFlag : (f.Options & t.checkMask) != 0;
                if (ready)
                    cache.DrawCopy(t.left, t.top + 4, m_scene.parts, on ? kPanelCheckOnX : kPanelCheckOffX, kPanelCheckY, kPanelIconSize,
                                   kPanelIconSize);
                PaintText(t.label, t.labelX, t.top, t.labelWidth);
                break;
            }
            case KindPicture::kButton:
                PaintButton(t.left + 1, t.top + 1, t.right, t.bottom, t.label);
                break;
            case KindPicture::kField: {
                PaintText(t.label, t.labelX, t.top, t.labelWidth, h);
                PaintFace(t.left, t.top, w, h);
                const char* content = nullptr;
                const uint32_t o = f.Options;
                switch (t.content) {
                case KindContent::kNone: break;
                case KindContent::kColorModel: content = ListRowText(ColorModelList, o % 3); break;
                case KindContent::kOperandMode: content = ListRowText(OperandModeList, o % 3); break;
                case KindContent::kMixMode: content = o == 0 ? "Alpha" : o == 1 ? "Merge" : nullptr; break;
                case KindContent::kSourceX:
                    switch (o & 0xF0) {
                    case 0x10: content = kPanelSourceBlue; break;
                    case 0x20: content = kPanelSourceGreen; break;
                    case 0x40: content = kPanelSourceRed; break;
                    case 0x80: content = kPanelSourceDensity; break;
                    default: break;
                    }
                    break;
                case KindContent::kSourceY:
                    switch (o & 0xF) {
                    case 0: content = kPanelSourceNone; break;
                    case 1: content = kPanelSourceBlue; break;
                    case 2: content = kPanelSourceGreen; break;
                    case 4: content = kPanelSourceRed; break;
                    case 8: content = kPanelSourceDensity; break;
                    default: break;
                    }
                    break;
                case KindContent::kColourSpace4: content = kPanelColourSpaces4[o & 3]; break;
                case KindContent::kAffineOrder:
                    switch (o & 0xFFFF) {
                    case 0: content = kPanelOrderRotateFirst; break;
                    case 2: content = kPanelOrderScaleSkew; break;
                    default: content = kPanelOrderScaleRotate; break;
                    }
                    break;
                case KindContent::kCsTarget:
                    switch (o & 0xFF00) {
                    case 0x100: content = kPanelTargetLuma; break;
                    case 0x200: content = kPanelTargetSaturation; break;
                    case 0x400: content = kPanelTargetHue; break;
                    case 0x800: content = kPanelTargetAlpha; break;
                    default: content = "???"; break;
                    }
                    break;
                case KindContent::kExInfoMode: content = ListRowText(DrawTypeList, o); break;
                case KindContent::kText: content = f.Text.GetText(); break;
                case KindContent::kTextLiteral: content = PanelLiteralText(f.Text.GetText(), scratch); break;
                case KindContent::kFontSummary:
                    FormatFontSummary(f.FontSpec.GetText(), scratch);
                    content = scratch.GetText();
                    break;
                case KindContent::kTemplateName:
                    if (t.value >= 1 && t.value <= QDXTemplateNamesSlot::kCount)
                        content = PanelLiteralText(std::as_const(f.TemplateNames)[t.value - 1].GetText(), scratch);
                    break;
                }
                PaintText(content, t.left + t.contentInset, t.top, t.contentWidth != 0 ? t.contentWidth : w, h);
                break;
            }
            }
        }
    };

    if (PanelKindIn(k, 501, 799)) {
        // The gradient section paints its kind row last.
        paintKindTargets();
        DrawGradientSection(f);
        paintKindRow();
    } else {
        paintKindRow();
        paintKindTargets();
    }

    // What the families add.
    if (IsPathKind(k)) {
        const MethodClickTarget& extra = GetMethodClickTarget(MethodTarget::kPathExtraBox);
        if (ready)
            cache.DrawCopy(extra.left, extra.top, m_scene.parts, HoverExtraBox ? kPanelExtraBoxHoverX : kPanelExtraBoxIdleX,
                           kPanelExtraBoxY, kPanelIconSize, kPanelIconSize);
        const int32_t b = ElementListBottom();
        const auto button = [&](MethodTarget id, const char* caption) {
            const MethodClickTarget& t = GetMethodClickTarget(id);
            PaintButton(t.left + 1, b + t.top + 1, t.right, b + t.bottom, caption);
        };
        button(MethodTarget::kPathAppend, button_captions::kAdd);
        button(MethodTarget::kPathDelete, button_captions::kDelete);
        button(MethodTarget::kPathInsert, button_captions::kInsert);
        button(MethodTarget::kPathUp, button_captions::kUp);
        button(MethodTarget::kPathDown, button_captions::kDown);

        const QDXListSlot<QDXPath>& path = f.Path;
        const MethodClickTarget& type = GetMethodClickTarget(MethodTarget::kPathType);
        // The label stands two pixels above its field.
        PaintText(kPanelStepLabel, 5, b + type.top - 2, type.left - 5);
        PaintFace(type.left, b + type.top, PanelTargetWidth(type), type.bottom - type.top + 1);
        if (SelectedRow >= 0 && uint32_t(SelectedRow) < path.GetCount()) {
            const QDXPath& step = *path.GetAt(uint32_t(SelectedRow));
            PaintText(ListRowText(StepTypeList, int64_t(step.Type) - 1), type.left, b + type.top, PanelTargetWidth(type));
            if (step.Type == QDXPath::kCircleCurve) {
                const MethodClickTarget& curve = GetMethodClickTarget(MethodTarget::kPathCurve);
                if (ready)
                    cache.DrawCopy(curve.left, b + curve.top + 4, m_scene.parts, step.CurveFlag ? kPanelCheckOnX : kPanelCheckOffX,
                                   kPanelCheckY, kPanelIconSize, kPanelIconSize);
                PaintText(kind_targets_detail::kClockwise, curve.left + kPanelCheckLabelGap, b + curve.top,
                          kPanelPathCurveLabelWidth);
            }
            if (PanelPathClosable(path, SelectedRow)) button(MethodTarget::kPathClose, kPanelCloseCaption);
        }
    }

    if (PanelKindIn(k, 838, 840)) PaintText(kPanelConditionNote, 5, 180, 190);

    if (k == 853 && ready) {
        const double lower = f.ByteParam2;  // Level[2]
        const double upper = f.ByteParam3;  // Level[3]
        const QDXFactor& cf = f;
        const double m20 = cf.ColorExMatrix[20], m21 = cf.ColorExMatrix[21], m22 = cf.ColorExMatrix[22];
        const double m24 = cf.ColorExMatrix[24], m25 = cf.ColorExMatrix[25], m26 = cf.ColorExMatrix[26];
        const double m27 = cf.ColorExMatrix[27];
        for (int32_t x = kPanelGraphLeft; x <= kPanelGraphRight; ++x) {
            const double t = (x - kPanelGraphLeft) * 0.005208333333;
            if (t * 255 < lower || t * 255 > upper) {
                cache.FillRect(x, kPanelGraphTop, 1, kPanelGraphHeight, 0xFF000000u);
                continue;
            }
            const double s = 1 - t;
            double v = (t * t * t * m20 + t * t * m21 + t * m22 + s * s * s * m25 + s * s * m26 + s * m27 + m24) *
                       0.0029296875;
            v = std::clamp(v, 0.0, double(kPanelGraphHeight));
            const int32_t n = int32_t(v);
            cache.FillRect(x, kPanelGraphTop, 1, kPanelGraphHeight - n, 0xFF606060u);
            cache.FillRect(x, kPanelGraphTop + kPanelGraphHeight - n, 1, n, 0xFFFFFFFFu);
            cache.FillRect(x, kPanelGraphTop + kPanelGraphHeight + kPanelGraphLeft - x - 1, 1, 1, 0xFFFF0000u);
        }
    }

    // A blend of neither operand class shows its fixed compose mode.
    if (PanelKindIn(k, 1201, 1299)) {
        bool hasModeRow = false;
        for (const KindTarget& t : kKindTargets) hasModeRow |= t.Holds(k);
        if (!hasModeRow) PaintText(kPanelFixedCompose, 5, 55, 190);
    }

    if (k == QDXFactor::kTargetList) {
        const int32_t b = ElementListBottom();
        const auto button = [&](MethodTarget id, const char* caption) {
            const MethodClickTarget& t = GetMethodClickTarget(id);
            PaintButton(t.left + 1, b + t.top + 1, t.right, b + t.bottom, caption);
        };
        button(MethodTarget::kTargetAdd, CopyOnAdd ? button_captions::kDuplicate : button_captions::kAdd);
        button(MethodTarget::kTargetDelete, button_captions::kDelete);
        button(MethodTarget::kTargetInsert, CopyOnAdd ? button_captions::kDuplicateInsert : button_captions::kInsert);
        button(MethodTarget::kTargetUp, button_captions::kUp);
        button(MethodTarget::kTargetDown, button_captions::kDown);
        const QDXListSlot<QDXForeachTargetInfo>& targets = f.Targets;
        if (SelectedRow >= 0 && uint32_t(SelectedRow) < targets.GetCount()) {
            const QDXForeachTargetInfo& entry = *targets.GetAt(uint32_t(SelectedRow));
            constexpr MethodTarget kNames[4] = {MethodTarget::kTargetName1, MethodTarget::kTargetName2,
                                                MethodTarget::kTargetName3, MethodTarget::kTargetName4};
            constexpr const char* kLabels[4] = {kind_targets_detail::kTemplate1, kind_targets_detail::kTemplate2,
                                                kind_targets_detail::kTemplate3, kind_targets_detail::kTemplate4};
            for (int32_t i = 0; i < 4; ++i) {
                const MethodClickTarget& t = GetMethodClickTarget(kNames[i]);
                const int32_t y = b + t.top;
                PaintText(kLabels[i], 5, y, t.left - 5);
                PaintFace(t.left, y, PanelTargetWidth(t), t.bottom - t.top + 1);
                PaintText(PanelLiteralText(entry.Names[i].GetText(), scratch), t.left, y, PanelTargetWidth(t));
            }
        }
    }

    MarkPanelChanges();
}

void QRKWFactorMethodWnd::CopyPanelRows(CSprite& kept, int32_t top, int32_t bottom) {
    const size_t rowBytes = size_t(m_cache.GetWidth()) * sizeof(uint32_t);
    for (int32_t y = top; y < bottom; ++y) std::memcpy(kept.PixelAt(0, y), m_cache.PixelAt(0, y), rowBytes);
}

void QRKWFactorMethodWnd::MarkPanelChanges() {
    const int32_t w = m_cache.GetWidth(), h = m_cache.GetHeight();
    CSprite& kept = m_panelShown;
    if (!m_panelKept || kept.GetWidth() != w || kept.GetHeight() != h) {
        // Marked whole; the copy kept from here on, when one can be made.
        Invalidate();
        m_panelKept = (kept.GetWidth() == w && kept.GetHeight() == h) || kept.Create(w, h, false);
        if (m_panelKept) CopyPanelRows(kept, 0, h);
        return;
    }
    const size_t rowBytes = size_t(w) * sizeof(uint32_t);
    const auto differs = [&](int32_t y) { return std::memcmp(m_cache.PixelAt(0, y), kept.PixelAt(0, y), rowBytes) != 0; };
    for (int32_t y = 0; y < h;) {
        if (!differs(y)) {
            ++y;
            continue;
        }
        int32_t end = y + 1;
        while (end < h && differs(end)) ++end;
        CopyPanelRows(kept, y, end);
        InvalidateRect(0, y, w, end - y);
        y = end;
    }
}

