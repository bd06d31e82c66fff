// Binding the method editor to an object and factor, and the bitmap pen
// palette that each bitmap object keeps in the per-document settings.
//
// The stored form is part of the document file: section "BitmapPalette" at the
// root, one key per bitmap (its name escaped as a settings name), the value a
// comma-separated list of either 53 fields (50 pens, then the cursor, first
// and second colour slots) or the 3 slots alone when every pen is still its
// default. A pen is "P%08lx|%02lx" (palette reference, alpha) when it follows
// the palette, else "%08lx" (its ARGB colour). A pen that follows the palette
// takes its colour from the palette as it is when read, so a palette edit
// reaches the pens of every bitmap.
#include "editor/method/FactorBinding.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <unordered_set>
#include <vector>

#include "document/model/QDXCtrl.h"
#include "document/model/QDXFactor.h"
#include "editor/Scene.h"
#include "editor/method/FactorKindTable.h"
#include "editor/method/FactorMethodWnd.h"
#include "foundation/containers/StrArray.h"

namespace {

constexpr int32_t kPenCount = QRKWFactorMethodWnd::kPenCount;
// The fields of a full value and of a slots-only value.
constexpr int32_t kFullFieldCount = kPenCount + 3;
static_assert(std::size(BitmapPens{}.colours) == size_t(kPenCount), "a stored palette holds every pen");
constexpr int32_t kSlotFieldCount = 3;

// Pen i's default palette reference: Palette1 entry i.
constexpr uint32_t DefaultPenCode(int32_t i) noexcept { return (uint32_t(i) | 0x4000u) << 16; }

// A number at the start of text in the given base, as the C library reads one
// (blanks, a sign, "0x" for base 16); false, value untouched, when no digit
// is there. `end` gets the first byte after the number.
bool ScanNumber(const char* text, int base, uint32_t& value, const char** end) {
    char* stop = nullptr;
    const unsigned long number = std::strtoul(text, &stop, base);
    if (stop == text) return false;
    value = static_cast<uint32_t>(number);
    if (end != nullptr) *end = stop;
    return true;
}

// A slot field: 0..49, anything above reads as 0; an unreadable field keeps
// the slot's value.
void ReadSlot(const char* field, int32_t& slot) {
    uint32_t value = 0;
    if (!ScanNumber(field, 10, value, nullptr)) return;
    slot = value > uint32_t(kPenCount - 1) ? 0 : int32_t(value);
}

}  // namespace

void BitmapPaletteKey(const char* objectName, CStr_base<64>& key) {
    CStr_base<64> name(objectName);
    CStr_base<64> scratch;
    name.EscapeIniName(scratch);
    key.Assign("/");
    key.Append(kBitmapPaletteSection);
    key.Append("/");
    key.AppendString(name);
}

void EnsureBitmapPaletteSection(CIniExCtrl_base<32, 32, 64>& settings) {
    settings.ChangeSection("/");
    settings.AddSection(kBitmapPaletteSection);
}

int32_t PruneBitmapPalettes(CIniExCtrl_base<32, 32, 64>& settings, CQDXCtrl& document,
                            std::vector<std::pair<std::string, std::string>>* removed) {
    auto* section = settings.FindSection("/BitmapPalette");
    if (section == nullptr) return 0;
    std::unordered_set<std::string> bitmaps;
    CStr_base<64> name;
    CStr_base<64> scratch;
    document.Objects.ForEach([&](const char* key, QDXObject& object) {
        if (object.Kind != QDXObject::kBitmap) return;
        name.Assign(key);
        name.EscapeIniName(scratch);
        bitmaps.emplace(name.GetText());
    });
    std::vector<std::string> dead;
    section->values.ForEach([&](const char* key, CStr_base<64>& value) {
        if (value.IsEmpty() || bitmaps.count(key) == 0) {
            dead.emplace_back(key);
            if (removed != nullptr) removed->emplace_back(key, value.GetText());
        }
    });
    for (const std::string& key : dead) section->values.Remove(key.c_str());
    return static_cast<int32_t>(dead.size());
}

void RestoreBitmapPalettes(CIniExCtrl_base<32, 32, 64>& settings,
                           const std::vector<std::pair<std::string, std::string>>& removed) {
    std::string path;
    for (const auto& [key, value] : removed) {
        path.assign("/").append(kBitmapPaletteSection).append("/").append(key);
        settings.SetString(path.c_str(), value.c_str());
    }
}

void ParseBitmapPaletteValue(const char* value, const QDXPalette* palette, BitmapPens& pens) {
    CStrArray_base<64> fields;
    const int32_t count = fields.Split(value != nullptr ? value : "", ",");
    uint32_t* colours = pens.colours;
    uint32_t* codes = pens.codes;
    int32_t firstSlot = 0;
    if (count == kFullFieldCount) {
        for (int32_t i = 0; i < kPenCount; ++i) {
            const char* field = fields.GetAt(uint32_t(i))->GetText();
            if (field[0] == 'P') {
                uint32_t code = 0;
                const char* rest = nullptr;
                if (!ScanNumber(field + 1, 16, code, &rest)) continue;
                uint32_t alpha = colours[i] >> 24;
                if (*rest == '|') ScanNumber(rest + 1, 16, alpha, nullptr);
                codes[i] = code;
                const uint32_t colour = palette != nullptr ? palette->ResolveColor(code) : 0u;
                colours[i] = ((alpha & 0xFFu) << 24) | (colour & 0xFFFFFFu);
            } else {
                uint32_t colour = 0;
                if (!ScanNumber(field, 16, colour, nullptr)) continue;
                colours[i] = colour;
                codes[i] = 0;
            }
        }
        firstSlot = kPenCount;
    } else if (count != kSlotFieldCount) {
        return;
    }
    for (int32_t k = 0; k < 3; ++k) ReadSlot(fields.GetAt(uint32_t(firstSlot + k))->GetText(), pens.slots[k]);
}

namespace {

// The bound bitmap's pens and slots from its settings entry.
void ReadBitmapPalette(QRKWFactorMethodWnd& editor, SC_Main& scene) {
    // Every pen and slot starts at its default, so that a field that does not
    // read leaves the default, never the pen of the bitmap bound before.
    editor.ResetBitmapPenColors();
    CIniExCtrl_base<32, 32, 64>& settings = scene.documentSettings;
    EnsureBitmapPaletteSection(settings);
    CStr_base<64> key;
    BitmapPaletteKey(editor.Object()->Name.GetText(), key);
    const CStr_base<64>* value = settings.FindValue(key.GetText());

    BitmapPens pens;
    std::copy(std::begin(editor.PenColors), std::end(editor.PenColors), pens.colours);
    std::copy(std::begin(editor.PenCodes), std::end(editor.PenCodes), pens.codes);
    pens.slots[0] = editor.CurrentPen;
    pens.slots[1] = editor.ReplacePenA;
    pens.slots[2] = editor.ReplacePenB;
    ParseBitmapPaletteValue(value != nullptr ? value->GetText() : "", scene.document.PaletteTables, pens);
    std::copy(std::begin(pens.colours), std::end(pens.colours), editor.PenColors);
    std::copy(std::begin(pens.codes), std::end(pens.codes), editor.PenCodes);
    editor.CurrentPen = pens.slots[0];
    editor.ReplacePenA = pens.slots[1];
    editor.ReplacePenB = pens.slots[2];
}

}  // namespace

void QRKWFactorMethodWnd::ResetBitmapPenColors() {
    const QDXPalette* palette = m_scene.document.PaletteTables;
    for (int32_t i = 0; i < kPenCount; ++i) {
        const uint32_t code = DefaultPenCode(i);
        PenCodes[i] = code;
        PenColors[i] = ((palette != nullptr ? palette->ResolveColor(code) : 0u) & 0xFFFFFFu) | 0xFF000000u;
    }
    CurrentPen = 0;
    ReplacePenA = 0;
    ReplacePenB = 1;
}

bool QRKWFactorMethodWnd::SetFactor(QDXObject* object, int32_t index) {
    if (object == nullptr) return false;
    switch (object->Kind) {
    case 0:
    case QDXObject::kVector: {
        if (index < 0 || uint32_t(index) >= object->Factors.GetCount()) return false;
        QDXFactor* factor = object->Factors.GetAt(uint32_t(index));
        CStr_base<1024> text;
        factor->WriteText(text);
        m_object = object;
        m_factor = factor;
        CoordUnit = FactorKindCoordUnit(uint32_t(factor->Kind));
        BeforeText.AssignString(text);
        break;
    }
    case QDXObject::kBitmap:
        m_object = object;
        m_factor = nullptr;
        CoordUnit = 1;
        BeforeText.Assign("");
        ReadBitmapPalette(*this, m_scene);
        break;
    default:
        m_object = object;
        m_factor = nullptr;
        CoordUnit = 1;
        BeforeText.Assign("");
        break;
    }

    RebuildRows = true;
    QRKWDrawWnd& drawArea = m_scene.drawWnd;
    if (object->Kind == QDXObject::kVector) {
        drawArea.repredictRequest = 1;
    } else {
        drawArea.redrawRequest = 1;
    }
    // A change made under the new binding never merges into a record made
    // under the old one.
    m_scene.StopMerging();
    m_scene.RedrawObject(object->Name.GetText(), index);
    m_factorIndex = index;
    SelectedRow = 0;
    return true;
}


bool QRKWFactorMethodWnd::SaveBitmapPalette() {
    // Only a bitmap has pens to keep.
    if (m_object == nullptr || m_object->Kind != QDXObject::kBitmap) return true;
    CStr_base<1024> text;
    bool allDefault = true;
    CStr_base<64> field;
    for (int32_t i = 0; i < kPenCount; ++i) {
        if (PenCodes[i] != 0) {
            field.Format("P%08lx|%02lx,", PenCodes[i], PenColors[i] >> 24);
        } else {
            field.Format("%08lx,", PenColors[i]);
        }
        text.AppendString(field);
        if (PenCodes[i] != DefaultPenCode(i) || (PenColors[i] >> 24) != 0xFFu) allDefault = false;
    }
    if (allDefault) text.Assign("");
    field.Format("%lu,%lu,%lu", uint32_t(CurrentPen), uint32_t(ReplacePenA), uint32_t(ReplacePenB));
    text.AppendString(field);

    CIniExCtrl_base<32, 32, 64>& settings = m_scene.documentSettings;
    EnsureBitmapPaletteSection(settings);
    CStr_base<64> key;
    BitmapPaletteKey(m_object->Name.GetText(), key);
    settings.SetString(key.GetText(), text.GetText());
    return true;
}
