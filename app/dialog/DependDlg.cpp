// CDependDlg: the dependency list of one object.
#include "app/dialog/DependDlg.h"

#include "document/editing/ReferenceGraph.h"
#include "document/model/QDXCtrl.h"
#include "foundation/containers/StrArray.h"
#include "platform/MessageBox.h"

namespace depend_dlg {

using platform::DialogControl;
using platform::DialogControlKind;

constexpr char kTitle[] = "\x88\xCB\x91\xB6\x8A\xD6\x8CW\x83\x8A\x83X\x83g";  // 依存関係リスト
// このオブジェクトを描画に使用しているオブジェクト
constexpr char kDrawUsersText[] =
    "\x82\xB1\x82\xCC\x83I\x83u\x83W\x83""F\x83N\x83g\x82\xF0\x95`\x89\xE6\x82\xC9\x8Eg\x97p\x82\xB5\x82\xC4\x82\xA2"
    "\x82\xE9\x83I\x83u\x83W\x83""F\x83N\x83g";
// このオブジェクトを直接参照しているオブジェクト
constexpr char kDirectReferrersText[] =
    "\x82\xB1\x82\xCC\x83I\x83u\x83W\x83""F\x83N\x83g\x82\xF0\x92\xBC\x90\xDA\x8EQ\x8F\xC6\x82\xB5\x82\xC4\x82\xA2\x82"
    "\xE9\x83I\x83u\x83W\x83""F\x83N\x83g";
// 参照グラフ内でこのオブジェクトを参照しているオブジェクト
constexpr char kGraphReferrersText[] =
    "\x8EQ\x8F\xC6\x83O\x83\x89\x83t\x93\xE0\x82\xC5\x82\xB1\x82\xCC\x83I\x83u\x83W\x83""F\x83N\x83g\x82\xF0\x8EQ\x8F"
    "\xC6\x82\xB5\x82\xC4\x82\xA2\x82\xE9\x83I\x83u\x83W\x83""F\x83N\x83g";
// このオブジェクトが描画に使用しているオブジェクト
constexpr char kDrawSourcesText[] =
    "\x82\xB1\x82\xCC\x83I\x83u\x83W\x83""F\x83N\x83g\x82\xAA\x95`\x89\xE6\x82\xC9\x8Eg\x97p\x82\xB5\x82\xC4\x82\xA2"
    "\x82\xE9\x83I\x83u\x83W\x83""F\x83N\x83g";
// このオブジェクトが直接参照しているオブジェクト
constexpr char kDirectReferencesText[] =
    "\x82\xB1\x82\xCC\x83I\x83u\x83W\x83""F\x83N\x83g\x82\xAA\x92\xBC\x90\xDA\x8EQ\x8F\xC6\x82\xB5\x82\xC4\x82\xA2\x82"
    "\xE9\x83I\x83u\x83W\x83""F\x83N\x83g";
// このオブジェクトの参照グラフ内で参照しているオブジェクト
constexpr char kGraphReferencesText[] =
    "\x82\xB1\x82\xCC\x83I\x83u\x83W\x83""F\x83N\x83g\x82\xCC\x8EQ\x8F\xC6\x83O\x83\x89\x83t\x93\xE0\x82\xC5\x8EQ\x8F"
    "\xC6\x82\xB5\x82\xC4\x82\xA2\x82\xE9\x83I\x83u\x83W\x83""F\x83N\x83g";

// No OK or Cancel button: the close box and Escape end the dialog.
constexpr DialogControl kControls[] = {
    {DialogControlKind::kRadioButton, CDependDlg::kDrawUsers, kDrawUsersText, 6, 6, 199, 8},
    {DialogControlKind::kRadioButton, CDependDlg::kDirectReferrers, kDirectReferrersText, 6, 18, 199, 8},
    {DialogControlKind::kRadioButton, CDependDlg::kGraphReferrers, kGraphReferrersText, 6, 30, 199, 8},
    {DialogControlKind::kRadioButton, CDependDlg::kDrawSources, kDrawSourcesText, 6, 42, 199, 8},
    {DialogControlKind::kRadioButton, CDependDlg::kDirectReferences, kDirectReferencesText, 6, 54, 199, 8},
    {DialogControlKind::kRadioButton, CDependDlg::kGraphReferences, kGraphReferencesText, 6, 66, 199, 8},
    {DialogControlKind::kTextView, CDependDlg::kList, "", 7, 78, 199, 210},
};

// The 213 by 296 template holds every control: the list view starts at 78 and is 210 high, so it
// ends at 288 and leaves 8 below.
constexpr platform::DialogTemplate kTemplate{CDependDlg::kTemplateId, kTitle, 213, 296, kControls};

}  // namespace depend_dlg

// The template is a namespace-scope constant, so the reference given to the runner stays valid for
// the whole modal run.
const platform::DialogTemplate& CDependDlg::Template() { return depend_dlg::kTemplate; }

int32_t CDependDlg::DoModal(platform::IDialogRunner* runner) {
    // Checked before the run, so OnInitDialog is never reached without a document and an object to
    // list.
    if (runner == nullptr || Document == nullptr || Object == nullptr) return 0;
    return runner->RunModal(Template(), *this);
}

void CDependDlg::OnInitDialog(platform::IDialogControls& controls) {
    // The first radio button is ticked and its list is filled at once, so the view never opens
    // empty.
    controls.SetChecked(kDrawUsers, true);
    ShowList(controls, kDrawUsers);
}

void CDependDlg::OnCommand(platform::IDialogControls& controls, int32_t id, uint32_t notification) {
    if (notification != platform::kButtonClicked) return;
    // The six radio ids are consecutive (1001..1006), so a range test picks them out; the list
    // view's id 1000 falls outside it.
    if (id >= kDrawUsers && id <= kGraphReferences) ShowList(controls, id);
    else if (id == platform::IDCANCEL || id == platform::IDOK) controls.End(id);  // close box, Escape, Enter
}

void CDependDlg::ShowList(platform::IDialogControls& controls, int32_t list) {
    // Without a document or an object the view keeps whatever text it already had.
    if (Document == nullptr || Object == nullptr) return;
    controls.SetText(kList, ListText(*Document, *Object, list).c_str());
}

// A static function that takes the document and the object as arguments, so the text can be built
// without a running dialog. Three groups share one tail: each group gathers names into `names`,
// which are then sorted and joined.
std::string CDependDlg::ListText(CQDXCtrl& document, QDXObject& object, int32_t list) {
    CStrArray_base<64> names;
    const char* name = object.Name.GetText();
    switch (list) {
        case kDrawUsers:
        case kDirectReferrers:
        case kGraphReferrers: {
            // A set keyed by name: a referrer reached along several paths is still listed once.
            CMapSingle<QDXObject*, 64, 32> set;
            // The direct list asks only one step back, which the bounded walk
            // answers whole; the graph lists go all the way.
            if (list == kDirectReferrers) document.CollectDependents(name, set, false, false);
            else CollectAllDependents(document, name, set, list == kDrawUsers);
            // Only the keys, the names, are taken from the set.
            set.ForEach([&names](const char* key, QDXObject*&) { names.Add(key); });
            break;
        }
        case kDrawSources:
        case kGraphReferences: {
            CMapSingle<const char*, 64, 32> map;
            // As with the referrers, the flag is true only for the draw list.
            CollectAllReferences(object, map, list == kDrawSources);
            // "_PrevObject" of a target list, for one, names no object: the
            // empty name it gives is left out.
            map.ForEach([&names](const char* key, const char*&) {
                if (*key != '\0') names.Add(key);
            });
            break;
        }
        case kDirectReferences:
            // The direct references are found by asking each object in the document whether this
            // object depends on it.
            document.Objects.ForEach([&](const char* key, QDXObject&) {
                if (object.DependsOn(key, false)) names.Add(key);
            });
            break;
        default:
            // An id outside 1001..1006 gives the same empty text as a list with no names.
            return std::string();
    }
    names.Sort();
    CStr_base<64> text;
    // CR LF separates the lines and no break follows the last one: names B and A give "A\r\nB".
    names.Join("\r\n", text);
    // The string is built from the stored length rather than by scanning the text for its end.
    return std::string(text.GetText(), static_cast<size_t>(text.GetLength()));
}
