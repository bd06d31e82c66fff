// The click targets of single factor kinds and the defaults a type-list pick
// gives the option word.
//
// The targets are data (kKindTargets in ClickTargets.h): each entry names
// the kinds it belongs to, its rectangle and what a click on it does. A click
// acts on the one entry of the factor's kind that holds the point (the
// entries of a kind never overlap): a switch or cycle of the option word,
// committed at once with the entry's tag and without laying the rows out
// again; a list, the object list, the text edit, a popup colour editor or the
// font dialog opened. The popups change nothing themselves: their picks and
// changes arrive through the list states and the change poll of the frame.
#include <cstdint>
#include <string>

#include "document/model/FactorFields.h"
#include "document/model/QDXFactor.h"
#include "editor/Scene.h"
#include "editor/method/ClickTargets.h"
#include "editor/method/FactorMethodWnd.h"
#include "editor/method/FontText.h"

namespace {

namespace ff = factor_fields;

bool KindInRange(uint32_t kind, uint32_t lo, uint32_t hi) noexcept { return kind >= lo && kind <= hi; }

// The captions of the corner colours, by corner.
constexpr const char* kCornerTitles[4] = {
    "\x8D\xB6\x8F\xE3\x90\x46",  // 左上色
    "\x89\x45\x8F\xE3\x90\x46",  // 右上色
    "\x8D\xB6\x89\xBA\x90\x46",  // 左下色
    "\x89\x45\x89\xBA\x90\x46",  // 右下色
};

// Where the corner popups open, in the editor.
constexpr int32_t kCornerPopupX = 0;
constexpr int32_t kCornerPopupY = 49;

// The list each colour-model and operand row opens sits at x 50 of the editor.
constexpr int32_t kOptionListX = 50;

// Bits 4-7 of the fill maps: one of 0x80, 0x40, 0x20, 0x10, stepping down and
// round; anything else starts at 0x80.
uint32_t NextSourceX(uint32_t bits) noexcept {
    switch (bits) {
    case 0x80: return 0x40;
    case 0x40: return 0x20;
    case 0x20: return 0x10;
    default: return 0x80;
    }
}
// Bits 0-3: 8, 4, 2, 1, none, and round again.
uint32_t NextSourceY(uint32_t bits) noexcept {
    switch (bits) {
    case 8: return 4;
    case 4: return 2;
    case 2: return 1;
    case 1: return 0;
    default: return 8;
    }
}
// Bits 8-11 of 5007: 0x100 to 0x800 to 0x400 to 0x200 to 0x100; anything else
// becomes 0x800.
uint32_t NextCsTarget(uint32_t bits) noexcept {
    switch (bits) {
    case 0x100: return 0x800;
    case 0x800: return 0x400;
    case 0x400: return 0x200;
    case 0x200: return 0x100;
    default: return 0x800;
    }
}

// The new option word of a switch or cycle; false for the effects that open
// something instead.
bool SwitchedOption(const KindTarget& target, uint32_t option, uint32_t& out) noexcept {
    switch (target.effect) {
    case KindEffect::kToggle:
        out = option ^ target.value;
        return true;
    case KindEffect::kZeroOr:
        out = option == 0 ? target.value : 0;
        return true;
    case KindEffect::kCycleSourceX:
        out = (option & ~0xF0u) | NextSourceX(option & 0xF0u);
        return true;
    case KindEffect::kCycleSourceY:
        out = (option & ~0xFu) | NextSourceY(option & 0xFu);
        return true;
    case KindEffect::kCycleLow2:
        out = (option + 1) & 3;
        return true;
    case KindEffect::kCycleAffineOrder:
        out = ((option & 0xFFFFu) + 1) % 3 | (option & 0x10000u);
        return true;
    case KindEffect::kCycleCsTarget:
        out = NextCsTarget(option & 0xF00u) | (option & 0xFFu);
        return true;
    default:
        return false;
    }
}

const KindTarget* FindKindTarget(uint32_t kind, int32_t x, int32_t y) noexcept {
    for (const KindTarget& target : kKindTargets)
        if (target.Holds(kind) && target.Contains(x, y)) return &target;
    return nullptr;
}

}  // namespace

void QRKWFactorMethodWnd::ClickSingleKindTargets(int32_t x, int32_t y) {
    QDXFactor& f = *m_factor;
    const KindTarget* hit = FindKindTarget(f.Kind, x, y);
    if (hit == nullptr) return;
    const KindTarget& target = *hit;

    uint32_t option = 0;
    if (SwitchedOption(target, f.Options, option)) {
        f.Options = option;
        CommitFactorEdit(target.tag, false);
        m_redraw = true;
        return;
    }

    const QDXPalette* palette = m_scene.document.PaletteTables;
    switch (target.effect) {
    case KindEffect::kColorModelList:
        ColorModelList.MoveWindow(kOptionListX, target.top);
        OpenTypeList(kColorModelPopup);
        break;
    case KindEffect::kOperandModeList:
        OperandModeList.MoveWindow(kOptionListX, target.top);
        OpenTypeList(kOperandModePopup);
        break;
    case KindEffect::kExInfoModeList:
        OpenTypeList(kExInfoModePopup);
        break;
    case KindEffect::kTemplateName: {
        // The object list belongs to one window at a time.
        if (m_scene.objectPickRequester != nullptr) break;
        const uint32_t k = target.value;  // 1..4
        m_scene.OpenObjectListAt(f.TemplateNames[k - 1].GetText(), -1, m_y + target.top);
        m_scene.objectPickRequester = this;
        Interaction = kTemplateNamePick + int32_t(k);
        m_scene.objectListPopup.Popup();
        m_scene.drawWnd.redrawRequest = 1;
        break;
    }
    case KindEffect::kTextEdit:
        BeginTextEdit(target.left, target.top + 1);
        break;
    case KindEffect::kCurveFlag:
        f.CurveFlag = !f.CurveFlag;
        CommitFactorEdit(target.tag, false);
        m_redraw = true;
        break;
    case KindEffect::kCornerColour: {
        const uint32_t k = target.value;  // 0..3
        QRKWColorWnd& popup = ColorWndPool[f.Kind == 503 ? 6 : 7];
        uint32_t* colour = ff::ColourSlot(f, ff::Color[k]);
        uint32_t* reference = ff::ColourSlot(f, ff::ColorRef[k]);
        popup.MoveWindow(kCornerPopupX, kCornerPopupY);
        popup.SetColor(*colour);
        if (palette != nullptr) popup.SetPaletteReference(*reference, *palette);
        popup.BoundColor = colour;
        popup.BoundRef = reference;
        popup.SetLabel(kCornerTitles[k]);
        popup.IsPopup = true;
        popup.ShowWindow(true);
        popup.SetFocus();
        m_redraw = true;
        break;
    }
    case KindEffect::kCornerHSVL: {
        const uint32_t k = target.value;  // 0..3
        QRKWHSVLWnd& popup = HSVLWndPool[f.Kind == 507 ? 4 : 5];
        uint32_t* code = ff::ColourSlot(f, ff::Color[k]);
        uint8_t* alpha = ff::ByteSlot(f, ff::Level[k]);
        popup.MoveWindow(kCornerPopupX, kCornerPopupY);
        // An option outside the three models leaves the editor's model.
        if (f.Options <= 2) popup.Model = int32_t(f.Options);
        int32_t hue = 0;
        uint16_t saturation = 0, level = 0;
        UnpackColorSpaceValue(*code, &hue, &saturation, &level);
        popup.SetValues(hue, saturation, level, *alpha);
        popup.BoundColor = nullptr;
        popup.BoundCode = code;
        popup.BoundAlpha = alpha;
        popup.BoundRef = ff::ColourSlot(f, ff::ColorRef[k]);
        popup.SetLabel(kCornerTitles[k]);
        popup.IsPopup = true;
        popup.ShowWindow(true);
        popup.SetFocus();
        m_redraw = true;
        break;
    }
    case KindEffect::kFontDialog: {
        platform::IFontDialog* dialog = m_scene.Shell().GetFontDialog();
        std::string fontText;
        if (dialog == nullptr || !ChooseFontText(*dialog, f.FontSpec.GetText(), fontText)) break;
        f.FontSpec.AssignBytesN(fontText.c_str(), int32_t(fontText.size()));
        CommitFactorEdit(target.tag, false);
        m_redraw = true;
        break;
    }
    // The sub-editors open on the bound factor; each refuses while open.
    case KindEffect::kColorMatrix:
        ColorMatrixEditor.Open(&f);
        break;
    case KindEffect::kXYMatrix:
        XYMatrixEditor.Open(&f);
        break;
    case KindEffect::kRAMatrix:
        RAMatrixEditor.Open(&f);
        break;
    case KindEffect::kDisplacement:
        DisplacementEditor.Open(&f);
        break;
    default:
        break;
    }
}

void QRKWFactorMethodWnd::ApplySingleKindDefaults(int32_t state) {
    QDXFactor& f = *m_factor;
    const uint32_t kind = f.Kind;
    uint32_t& option = *&f.Options;  // the edited factor's own slot (pinned)
    switch (state) {
    case kCategoryPopup:
    case kBlendTypePopup:
        option = 0;
        break;
    case kGradientTypePopup:
    case kColorSpaceTypePopup:
        if (option > 2) option = 0;
        break;
    case kFillTypePopup:  // the fill maps' channel switches and sources
        if (KindInRange(kind, 835, 837)) {
            if ((option & 0xF00u) == 0) option |= 0xF00u;
            const uint32_t x = option & 0xF0u;
            if (x != 0x10 && x != 0x20 && x != 0x40 && x != 0x80) option = (option & ~0xF0u) | 0x10u;
            const uint32_t y = option & 0xFu;
            if (y != 1 && y != 2 && y != 4 && y != 8) option &= ~0xFu;
        }
        break;
    case kEffectTypePopup:
        if (KindInRange(kind, 1403, 1405) && (option < 1 || option > 45)) option = 2;
        break;
    case kSpecialTypePopup:
        if (kind == 1101 && (option & ~1u) != 0) option = 0;
        if (kind == 1103) {
            if (f.X3 < 1) f.X3 = 32;
            if (f.Y3 < 1) f.Y3 = 32;
            if (f.X4 < 1) f.X4 = 64;
            if (f.Y4 < 1) f.Y4 = 64;
        }
        if (kind == 1104 && option != 3) option = 0;
        if (kind == 1109 && option > 9) option = 1;
        if (kind == 1112 && (option & ~0x10000u) > 2) option = 1 | (option & 0x10000u);
        break;
    case kChannelTypePopup:
        if (KindInRange(kind, 931, 934)) option = 1;
        break;
    case kColorSpaceOpTypePopup:
        option = kind == 5005 || kind == 5006 ? 7u : kind == 5007 ? 0x106u : 0u;
        break;
    default:
        break;
    }
}
