// The object list: the one popup from which every panel picks an object.
//
// Object names are paths, "!" separating groups (a!b!c is the object c in the
// group b of the group a), and the list shows one level at a time: the group
// path P ("" at the top, else ending in "!") selects the names that begin with
// it. Its rows are, in order: a first row ("Master" at the top, a row to go up
// inside a group), the groups of the level, then the level's recipes, bitmaps
// and other objects, each set sorted by unsigned bytes, and at the top level
// the built-in objects last. The popup's group block (groupStart,
// groupLength) covers the rows that are not objects, so that selecting by name
// never lands on a group named like an object; `firstObjectRow` is the first
// row that names an object (the first row aside).
//
// Picking a group row descends, the up row climbs one level, and either
// rebuilds the list and shows it again; picking the first row at the top or
// an object row ends the pick, and the requester reads the name with
// GetSelectedObjectName.
#include "editor/ObjectList.h"

#include <cstring>

#include "document/model/QDXCtrl.h"
#include "editor/Scene.h"
#include "foundation/containers/StrArray.h"
#include "raster/surface/sprite/DrawMode.h"

namespace {

// "%c[0000FF]↑上へ": the first row inside a group, in blue.
constexpr char kUpRowText[] = "%c[0000FF]\x81\xAA\x8F\xE3\x82\xD6";

// The popup's height for n rows: 27 pixels a row and 10 of frame.
constexpr int64_t ListHeight(int64_t rows) noexcept { return rows * 27 + 10; }

// Icon columns of the "parts" image (row y 80) by the row's role.
enum : int32_t { kIconRecipe = 0, kIconBitmap = 20, kIconOther = 40, kIconGroup = 80 };

}  // namespace

void CollectObjectNames(CQDXCtrl& document, const char* groupPath, bool grouped, bool (*offered)(int32_t kind),
                        ObjectNameSets& sets) {
    const size_t pathLength = std::strlen(groupPath);
    CStrArray_base<64> groups;
    document.Objects.ForEach([&](const char* name, QDXObject& object) {
        if (std::strcmp(name, SC_Main::kMasterName) == 0) return;
        if (object.Kind == QDXObject::kBuiltIn) {
            sets.builtIns.Add(name);
            return;
        }
        if (std::strncmp(name, groupPath, pathLength) != 0) return;
        const char* rest = name + pathLength;
        if (const int32_t bang = grouped ? FindChar(rest, '!') : -1; bang >= 0) {
            groups.Add("")->AssignBytesN(rest, bang);
            return;
        }
        if (object.Kind == QDXObject::kVector) sets.recipes.Add(rest);
        else if (object.Kind == QDXObject::kBitmap) sets.bitmaps.Add(rest);
        else if (offered == nullptr || offered(object.Kind)) sets.others.Add(rest);
    });
    for (CStrArray_base<64>* set : {&sets.recipes, &sets.bitmaps, &sets.others, &sets.builtIns, &groups}) set->Sort();
    // A group is named by every object inside it: once is enough.
    const CStr_base<64>* previous = nullptr;
    for (const CStr_base<64>* group : groups) {
        if (previous == nullptr || std::strcmp(previous->GetText(), group->GetText()) != 0) sets.groups.Add(group->GetText());
        previous = group;
    }
}

void ListObjectNames(CQDXCtrl& document, bool (*offered)(int32_t kind), CStrArray_base<64>& names) {
    ObjectNameSets sets;
    CollectObjectNames(document, "", false, offered, sets);
    // Offered built-ins are sorted in among the other objects.
    if (offered(QDXObject::kBuiltIn)) {
        for (const CStr_base<64>* name : sets.builtIns) sets.others.Add(name->GetText());
        sets.others.Sort();
    }
    names.Add(SC_Main::kMasterName);
    for (const CStrArray_base<64>* set : {&sets.recipes, &sets.bitmaps, &sets.others})
        for (const CStr_base<64>* name : *set) names.Add(name->GetText());
}

void SC_Main::BuildObjectList() {
    const bool topLevel = groupPath.IsEmpty();
    ObjectNameSets sets;
    CollectObjectNames(document, groupPath.GetText(), true, nullptr, sets);

    objectListPopup.DeleteAllItems();
    QRKWSpriteIconList& list = objectListPopup.GetList();
    list.relayoutNeeded = true;
    const auto addRow = [this](const char* text, int32_t iconX) {
        QRKWSpriteIconList::ListFactor* row =
            objectListPopup.AddRow(QRKWSpriteIconList::kRowSelectable, nullptr, nullptr, nullptr);
        QRKWDRSpriteInfo* icon = nullptr;
        QRKWDRFontInfo* label = nullptr;
        row->SetLayout(QRKWListRowLayout{0, 20, 0, 22, 22, 150, -1}, &icon, &label);
        if (iconX >= 0) {
            icon->SetSprite(CQRKSpriteMgr(&parts), draw_mode::Code(draw_mode::kCopy), 128);
            icon->sourceX = iconX;
            icon->sourceY = 80;
            icon->sourceWidth = 20;
            icon->sourceHeight = 22;
            icon->Changes().Increment();
        }
        label->SetText(text);
    };

    addRow(topLevel ? kMasterName : kUpRowText, topLevel ? kIconRecipe : kIconGroup);

    const int32_t groupRows = static_cast<int32_t>(sets.groups.GetCount());
    for (const CStr_base<64>* group : sets.groups) addRow(group->GetText(), kIconGroup);

    if (!topLevel) {
        objectListPopup.groupStart = 0;
        objectListPopup.groupLength = groupRows + 1;
    } else if (groupRows > 0) {
        objectListPopup.groupStart = 1;
        objectListPopup.groupLength = groupRows;
    } else {
        objectListPopup.groupStart = -1;
        objectListPopup.groupLength = 0;
    }
    firstObjectRow = groupRows + 1;

    const auto addAll = [&addRow](const CStrArray_base<64>& set, int32_t iconX) {
        for (const CStr_base<64>* name : set) addRow(name->GetText(), iconX);
    };
    addAll(sets.recipes, kIconRecipe);
    addAll(sets.bitmaps, kIconBitmap);
    addAll(sets.others, kIconOther);
    if (topLevel) addAll(sets.builtIns, -1);
}

bool SC_Main::PlaceObjectList(int32_t x, int32_t y) {
    CQRKWindowCtrl& host = Host();
    const int32_t width = host.GetClientWidth();
    const int64_t height = host.GetClientHeight();
    if (x < 0) x = width - kColumnWidth;
    listX = x;
    listY = y;
    const int64_t extent = ListHeight(objectListPopup.GetList().GetRowCount());
    if (height < extent) {
        objectListPopup.ResizeWindow(x, 0, kColumnWidth, int32_t(height));
    } else if (extent < height - y) {
        objectListPopup.ResizeWindow(x, y, kColumnWidth, int32_t(extent));
    } else {
        objectListPopup.ResizeWindow(x, int32_t(height - extent), kColumnWidth, int32_t(extent));
    }
    return true;
}

bool SC_Main::OpenObjectListAt(const char* name, int32_t x, int32_t y) {
    if (name == nullptr) name = "";
    // The name may be the text of a row about to be rebuilt: keep a copy.
    const CStr_base<64> whole(name);
    const int32_t bang = FindLastSubstring(whole.GetText(), "!");
    if (bang >= 0) {
        groupPath.AssignBytesN(whole.GetText(), bang + 1);
    } else {
        groupPath.Assign("");
    }
    BuildObjectList();
    PlaceObjectList(x, y);
    return objectListPopup.SelectByName(whole.GetText() + (bang >= 0 ? bang + 1 : 0));
}

bool SC_Main::ActivateObjectListRow() {
    QRKWSpriteIconList& list = objectListPopup.GetList();
    if (!list.decided) return false;
    list.decided = false;
    const int32_t row = objectListPopup.GetFirstSelected();
    if (row < 0) {
        // A decision without a selected row picks nothing: the requester sees
        // it as the cancel it is, instead of waiting for a pick that never
        // comes.
        list.cancelled = true;
        return false;
    }
    if (row == 0) {
        if (groupPath.GetLength() == 0) return true;
        // One level up: drop the trailing "!", then cut after the last one
        // left (or empty the path).
        groupPath.Truncate(uint32_t(groupPath.GetLength() - 1));
        const int32_t bang = groupPath.FindLastChar('!');
        groupPath.Truncate(bang >= 0 ? uint32_t(bang + 1) : 0u);
    } else if (row < firstObjectRow) {
        groupPath.Append(objectListPopup.GetItem(row)->content.Text().GetText());
        groupPath.Append("!");
    } else {
        return true;
    }
    BuildObjectList();
    PlaceObjectList(objectListPopup.GetX(), objectListPopup.GetY());
    objectListPopup.Popup();
    return false;
}

bool SC_Main::GetSelectedObjectName(CStr_base<64>* out) {
    const int32_t row = objectListPopup.GetFirstSelected();
    if (row < 0 || out == nullptr) return false;
    out->AssignString(groupPath);
    out->Append(objectListPopup.GetItem(row)->content.Text().GetText());
    return true;
}

bool SC_Main::GetHighlightedObjectName(CStr_base<64>& out) {
    QRKWSpriteIconList& list = objectListPopup.GetList();
    const int32_t row = list.cursor;
    if (row < 0 || row >= list.GetRowCount()) return false;
    out.AssignString(groupPath);
    out.Append(list.GetAt(row)->content.Text().GetText());
    return true;
}
