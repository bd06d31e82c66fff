/*
 * Runs the animation preview's settings dialog and its name prompt through the platform's modal
 * dialog runner. RunAnimeTestSettingDialog copies the caller's settings into a
 * CAnimeTestSettingDlg through member-pointer tables, runs it, and copies the values back only
 * after OK; presets are edited in a local copy that CommitPresets fills. While the dialog runs,
 * m_controls points at the live controls: OnInitDialog and each OnCommand set it, and DoModal
 * clears it on return. The on-screen preset list and workingPresets stay index-aligned, with entry
 * 0 holding the opening snapshot, so one selection index addresses both. Export renders the chosen
 * object and hands its canvas to SaveAnimatedWebPFile, then maps the returned status to a message.
 */
#include "app/dialog/AnimeTestSettingDlg.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "app/dialog/OutlinecrafterDlg.h"
#include "editor/ObjectList.h"
#include "foundation/util/Saturate.h"
#include "foundation/util/Utilities.h"
#include "imagefiles/ImageFiles.h"
#include "platform/Cp932.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/WaitCursor.h"
#include "raster/surface/sprite/RasterLibrary.h"

namespace anime_test_dlg {

using platform::DialogControl;
using platform::DialogControlKind;
using platform::DialogTemplate;

// Short names for the control kinds, so each row of the tables below fits on one line.
constexpr DialogControlKind kButton = DialogControlKind::kButton;
constexpr DialogControlKind kDefault = DialogControlKind::kDefaultButton;
constexpr DialogControlKind kStatic = DialogControlKind::kStatic;
constexpr DialogControlKind kGroup = DialogControlKind::kGroupBox;
constexpr DialogControlKind kEdit = DialogControlKind::kEdit;
constexpr DialogControlKind kList = DialogControlKind::kDropDownList;
constexpr DialogControlKind kCheck = DialogControlKind::kCheckBox;

using Dlg = CAnimeTestSettingDlg;

// Texts used more than once: the two buttons appear in both templates, and the width and height
// labels appear in the source group and the output group alike.
constexpr const char* kOkText = "OK";
constexpr const char* kCancelText = "\x83L\x83\x83\x83\x93\x83Z\x83\x8b";  // キャンセル
constexpr const char* kWidthText = "\x89\xa1\x95\x9d";                      // 横幅
constexpr const char* kHeightText = "\x8f" "c\x95\x9d";                     // 縦幅

// In tab order.
constexpr DialogControl kSettingControls[] = {
    {kDefault, platform::IDOK, kOkText, 234, 192, 50, 14},
    {kButton, platform::IDCANCEL, kCancelText, 288, 192, 50, 14},
    {kStatic, -1, "\x8a\xee\x8f\x80X", 18, 36, 30, 8},  // 基準X
    {kGroup, -1, "\x83" "A\x83j\x83\x81\x81[\x83V\x83\x87\x83\x93\x83\\\x81[\x83X", 6, 6, 336, 66},  // アニメーションソース
    {kList, Dlg::kSourceObject, "", 84, 18, 132, 237},
    {kStatic, -1, "\x95`\x89\xe6\x82\xb7\x82\xe9\x83I\x83u\x83W\x83" "F\x83N\x83g", 12, 21, 72, 8},  // 描画するオブジェクト
    {kEdit, Dlg::kBaseX, "", 48, 36, 40, 14},
    {kStatic, -1, "\x8a\xee\x8f\x80Y", 96, 36, 30, 8},  // 基準Y
    {kEdit, Dlg::kBaseY, "", 126, 36, 40, 14},
    {kStatic, -1, kWidthText, 174, 36, 30, 8},
    {kEdit, Dlg::kSourceWidth, "", 204, 36, 40, 14},
    {kStatic, -1, kHeightText, 252, 36, 30, 8},
    {kEdit, Dlg::kSourceHeight, "", 282, 36, 40, 14},
    {kStatic, -1, "\x83" "A\x83j\x83\x81\x96\x87\x90\x94", 18, 96, 36, 8},  // アニメ枚数
    {kEdit, Dlg::kFrameCount, "", 54, 96, 34, 14},
    {kStatic, -1, "\x90\xd8\x91\xd6\x8e\x9e\x8a\xd4", 96, 96, 36, 8},  // 切替時間
    {kEdit, Dlg::kSwitchTime, "", 132, 96, 34, 14},
    {kStatic, -1, "\x88\xda\x93\xaeX", 174, 96, 30, 8},  // 移動X
    {kEdit, Dlg::kMoveX, "", 204, 96, 40, 14},
    {kStatic, -1, "\x88\xda\x93\xaeY", 252, 96, 30, 8},  // 移動Y
    {kEdit, Dlg::kMoveY, "", 282, 96, 40, 14},
    {kGroup, -1, "\x83" "A\x83j\x83\x81\x81[\x83V\x83\x87\x83\x93\x90\xdd\x92\xe8", 6, 84, 336, 42},  // アニメーション設定
    {kStatic, -1, kWidthText, 18, 150, 17, 8},
    {kEdit, Dlg::kOutputWidth, "", 48, 150, 40, 14},
    {kStatic, -1, kHeightText, 96, 150, 17, 8},
    {kEdit, Dlg::kOutputHeight, "", 126, 150, 40, 14},
    {kGroup, -1, "\x8fo\x97\xcd\x97\xcc\x88\xe6", 6, 138, 168, 36},  // 出力領域
    {kCheck, Dlg::kPingPong, "\x89\x9d\x95\x9c", 18, 108, 32, 10},  // 往復
    {kCheck, Dlg::kSyncScroll, "\x83X\x83N\x83\x8d\x81[\x83\x8b\x82\xc6\x93\xaf\x8a\xfa\x82\xb7\x82\xe9", 18, 54, 81, 10},  // スクロールと同期する
    {kStatic, -1, "\x83X\x83N\x83\x8d\x81[\x83\x8b\x93\xaf\x8a\xfa\x8e\x9e\x82\xcc\x95\\\x8e\xa6\x94{\x97\xa6(%)", 174, 54, 107, 8},  // スクロール同期時の表示倍率(%)
    {kEdit, Dlg::kZoom, "", 282, 54, 40, 14},
    {kButton, Dlg::kSaveAnimation, "\x83" "A\x83j\x83\x81\x89\xe6\x91\x9c\x82\xc6\x82\xb5\x82\xc4\x95\xdb\x91\xb6", 245, 134, 92, 14},  // アニメ画像として保存
    {kGroup, -1, "\x83v\x83\x8a\x83Z\x83" "b\x83g", 6, 174, 218, 30},  // プリセット
    {kList, Dlg::kPresetList, "", 12, 186, 156, 237},
    {kButton, Dlg::kAddPreset, "\x92\xc7\x89\xc1", 168, 185, 25, 14},     // 追加
    {kButton, Dlg::kDeletePreset, "\x8d\xed\x8f\x9c", 192, 185, 25, 14},  // 削除
    {kCheck, Dlg::kSyncCentre, "\x92\x86\x89\x9b\x8a\xee\x8f\x80\x82\xc5\x93\xaf\x8a\xfa", 102, 54, 71, 10},  // 中央基準で同期
};

// The settings dialog's template, id 136, run by CAnimeTestSettingDlg::DoModal.
constexpr DialogTemplate kSettingTemplate = {
    136,
    "\x83" "A\x83j\x83\x81\x81[\x83V\x83\x87\x83\x93\x83v\x83\x8c\x83r\x83\x85\x81[\x82\xcc\x90\xdd\x92\xe8",  // アニメーションプレビューの設定
    353, 212, kSettingControls};

// The name prompt's controls; its edit box has the id CAddPresetDlg::kName, which DoDataExchange
// reads with the kMaxNameBytes limit.
constexpr DialogControl kAddPresetControls[] = {
    {kDefault, platform::IDOK, kOkText, 36, 30, 50, 14},
    {kButton, platform::IDCANCEL, kCancelText, 96, 30, 50, 14},
    {kStatic, -1, "\x83v\x83\x8a\x83Z\x83" "b\x83g\x96\xbc", 6, 12, 36, 8},  // プリセット名
    {kEdit, CAddPresetDlg::kName, "", 48, 6, 102, 14},
};

// Template 142, run by OnBnClickedAddPreset as a nested modal through the owner's dialog runner.
constexpr DialogTemplate kAddPresetTemplate = {
    142, "\x83" "A\x83j\x83\x81\x83v\x83\x8a\x83Z\x83" "b\x83g\x82\xcc\x92\xc7\x89\xc1",  // アニメプリセットの追加
    159, 50, kAddPresetControls};

// ---- texts ----
// プリセット名を入力してください。
constexpr char kEnterPresetName[] = "\x83v\x83\x8a\x83Z\x83" "b\x83g\x96\xbc\x82\xf0\x93\xfc\x97\xcd\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81" "B";
// The head and tail of the delete question; OnBnClickedDeletePreset places the selected entry's
// list text between them.
constexpr char kDeleteQuestionHead[] = "\x83v\x83\x8a\x83Z\x83" "b\x83g\"";  // プリセット"
constexpr char kDeleteQuestionTail[] = "\"\x82\xf0\x8d\xed\x8f\x9c\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81H";  // "を削除しますか？
// Animated WebP(*.webp)|*.webp|全てのファイル(*.*)|*.*||
constexpr char kAnimationFilter[] = "Animated WebP(*.webp)|*.webp|\x91S\x82\xc4\x82\xcc\x83t\x83@\x83" "C\x83\x8b(*.*)|*.*||";
// アニメーション画像の保存先の選択
constexpr char kAnimationFileTitle[] = "\x83" "A\x83j\x83\x81\x81[\x83V\x83\x87\x83\x93\x89\xe6\x91\x9c\x82\xcc\x95\xdb\x91\xb6\x90\xe6\x82\xcc\x91I\x91\xf0";
// メモリが不足しています。(1) / (2)
constexpr char kNoMemory1[] = "\x83\x81\x83\x82\x83\x8a\x82\xaa\x95s\x91\xab\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81" "B(1)";
constexpr char kNoMemory2[] = "\x83\x81\x83\x82\x83\x8a\x82\xaa\x95s\x91\xab\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81" "B(2)";
// 指定したオブジェクトを描画できませんでした。
constexpr char kCannotDraw[] = "\x8ew\x92\xe8\x82\xb5\x82\xbd\x83I\x83u\x83W\x83" "F\x83N\x83g\x82\xf0\x95`\x89\xe6\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81" "B";
// WebPエンコーダの準備に失敗しました。(1) / (2)
constexpr char kEncoderFailed1[] = "WebP\x83G\x83\x93\x83R\x81[\x83_\x82\xcc\x8f\x80\x94\xf5\x82\xc9\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81" "B(1)";
constexpr char kEncoderFailed2[] = "WebP\x83G\x83\x93\x83R\x81[\x83_\x82\xcc\x8f\x80\x94\xf5\x82\xc9\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81" "B(2)";
// WebPフレームの追加に失敗しました。(1) / (2) / (3)
constexpr char kFrameFailed1[] = "WebP\x83t\x83\x8c\x81[\x83\x80\x82\xcc\x92\xc7\x89\xc1\x82\xc9\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81" "B(1)";
constexpr char kFrameFailed2[] = "WebP\x83t\x83\x8c\x81[\x83\x80\x82\xcc\x92\xc7\x89\xc1\x82\xc9\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81" "B(2)";
constexpr char kFrameFailed3[] = "WebP\x83t\x83\x8c\x81[\x83\x80\x82\xcc\x92\xc7\x89\xc1\x82\xc9\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81" "B(3)";
// ファイルの保存に失敗しました。(1) / (2)
constexpr char kSaveFailed1[] = "\x83t\x83@\x83" "C\x83\x8b\x82\xcc\x95\xdb\x91\xb6\x82\xc9\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81" "B(1)";
constexpr char kSaveFailed2[] = "\x83t\x83@\x83" "C\x83\x8b\x82\xcc\x95\xdb\x91\xb6\x82\xc9\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81" "B(2)";

// The message of an export that stopped; null for success.
const char* ExportMessage(AnimatedWebPStatus status) {
    // Each status maps to one constant, and only kOk maps to null, which the caller takes as
    // success and shows nothing.
    switch (status) {
        case AnimatedWebPStatus::kOk: return nullptr;
        case AnimatedWebPStatus::kNoWorkSprite: return kNoMemory1;
        case AnimatedWebPStatus::kEncoderNotCreated: return kEncoderFailed1;
        case AnimatedWebPStatus::kPictureNotInitialised: return kEncoderFailed2;
        case AnimatedWebPStatus::kPictureNotAllocated: return kNoMemory2;
        case AnimatedWebPStatus::kFrameNotImported: return kFrameFailed1;
        case AnimatedWebPStatus::kFrameNotAdded: return kFrameFailed2;
        case AnimatedWebPStatus::kCloseRefused: return kFrameFailed3;
        // The bytes never came together: nothing can be written.
        case AnimatedWebPStatus::kNotAssembled: return kSaveFailed1;
        case AnimatedWebPStatus::kFileNotOpened: return kSaveFailed1;
        case AnimatedWebPStatus::kFileNotWritten: return kSaveFailed2;
    }
    // Reached only for a value outside the listed enumerators, such as one cast from a number; it
    // reports the same text as kFileNotOpened.
    return kSaveFailed1;
}

// The preset's name: its text up to the first LF (a two-byte character's
// second byte is never taken for one).
std::string PresetName(const char* text) {
    // Reading the bytes as unsigned char keeps bytes 0x80 and above positive for the lead-byte
    // test.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    // Example: for the text "ab", LF, "obj", i stops at 2, so the name is "ab".
    while (p[i] != 0 && p[i] != '\n') {
        // A lead byte takes its trail byte with it, so a trail byte is never taken as a line end;
        // when the text ends right after a lead byte, the loop does not step over the terminator.
        if (platform::IsCp932LeadByte(p[i]) && p[i + 1] != 0) ++i;
        ++i;
    }
    return std::string(text, i);
}

// The 13 numbers of a preset, read as "%d,%d,...,%d" reads them: each may
// have white space and a sign before its digits; the commas must follow
// the digits at once; anything after the last number is ignored. A number
// beyond 32 bits saturates. The count of numbers read.
int32_t ReadPresetNumbers(const char* text, int32_t (&values)[13]) {
    // Example: "10, -3,32" reads 10, -3 and 32, then returns 3 at the terminator because a comma
    // is required.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    for (int32_t n = 0; n < 13; ++n) {
        if (n > 0) {
            // From the second number on, the comma must be the very next byte, so "1 ,2" stops
            // here with a count of 1.
            if (*p != ',') return n;
            ++p;
        }
        while (std::isspace(*p)) ++p;
        bool negative = false;
        // Only one sign is taken; "+-5" fails at the second sign and counts no number there.
        if (*p == '+' || *p == '-') negative = *p++ == '-';
        // Each number needs at least one digit, so a lone "-" ends the reading.
        if (*p < '0' || *p > '9') return n;
        int64_t v = 0;
        for (; *p >= '0' && *p <= '9'; ++p) {
            // Once v passes INT32_MAX, the remaining digits are consumed but not added. v
            // therefore stays at or below 10*INT32_MAX+9, and int64 cannot overflow. "-2147483648"
            // reaches 2147483648 and negates to INT32_MIN exactly.
            if (v <= INT32_MAX) v = v * 10 + (*p - '0');
        }
        if (negative) v = -v;
        values[n] = SaturateToInt32(v);
    }
    return 13;
}

// Every message box in this file goes through here; the type picks the buttons (MB_OK or
// MB_YESNO), and the button pressed is returned.
int32_t Message(const char* text, uint32_t type) { return ShowMessageBox(text, type); }

// The preview's settings and the dialog's fields that show them, both ways.
template <class Setting>
struct FieldOf {
    // The setting's member in AnimationPreviewSettings; the paired field is the dialog member that
    // DoDataExchange exchanges.
    Setting AnimationPreviewSettings::*setting;
    int32_t CAnimeTestSettingDlg::*field;
};
// Eleven number pairs, copied both ways by RunAnimeTestSettingDialog; adding a setting here needs
// no extra assignment in either direction.
constexpr FieldOf<int32_t> kNumberFields[] = {
    {&AnimationPreviewSettings::x, &CAnimeTestSettingDlg::baseX},
    {&AnimationPreviewSettings::y, &CAnimeTestSettingDlg::baseY},
    {&AnimationPreviewSettings::sourceWidth, &CAnimeTestSettingDlg::sourceWidth},
    {&AnimationPreviewSettings::sourceHeight, &CAnimeTestSettingDlg::sourceHeight},
    {&AnimationPreviewSettings::sceneCount, &CAnimeTestSettingDlg::frameCount},
    {&AnimationPreviewSettings::framesPerScene, &CAnimeTestSettingDlg::switchTime},
    {&AnimationPreviewSettings::stepX, &CAnimeTestSettingDlg::moveX},
    {&AnimationPreviewSettings::stepY, &CAnimeTestSettingDlg::moveY},
    {&AnimationPreviewSettings::outputWidth, &CAnimeTestSettingDlg::outputWidth},
    {&AnimationPreviewSettings::outputHeight, &CAnimeTestSettingDlg::outputHeight},
    {&AnimationPreviewSettings::zoom, &CAnimeTestSettingDlg::zoom},
};
// Check boxes: 0 or 1 in the dialog.
constexpr FieldOf<bool> kSwitchFields[] = {
    {&AnimationPreviewSettings::roundTrip, &CAnimeTestSettingDlg::pingPong},
    {&AnimationPreviewSettings::syncScroll, &CAnimeTestSettingDlg::syncScroll},
    {&AnimationPreviewSettings::syncCentre, &CAnimeTestSettingDlg::syncCentre},
};

}  // namespace anime_test_dlg

// ---------------------------------------------------------------------------
// The opener

bool RunAnimeTestSettingDialog(COutlinecrafterDlg& owner, AnimationPreviewSettings& values, bool& presetsChanged) {
    // Without a runner nothing is built, so values and presetsChanged stay untouched.
    if (owner.Services().dialogs == nullptr) return false;
    // The dialog hands its presets back into a copy, so that Cancel leaves
    // the caller's list as it was.
    CStrArray_base<64> presets;
    presets.Copy(values.presets);
    // The dialog holds references to owner and presets, so both must outlive it; here presets is a
    // local that does.
    CAnimeTestSettingDlg dialog(owner, presets);
    dialog.sourceObjectName.Assign(values.objectName.GetText());
    for (const auto& [setting, field] : anime_test_dlg::kNumberFields) dialog.*field = values.*setting;
    // The check boxes take 0 or 1, so each bool is turned into one of those.
    for (const auto& [setting, field] : anime_test_dlg::kSwitchFields) dialog.*field = values.*setting ? 1 : 0;
    // Any result other than IDOK returns false with values untouched, including IDCANCEL when no
    // runner exists.
    if (dialog.DoModal() != platform::IDOK) return false;

    values.objectName.Assign(dialog.sourceObjectName.GetText());
    for (const auto& [setting, field] : anime_test_dlg::kNumberFields) values.*setting = dialog.*field;
    // Any nonzero check-box value reads back as true.
    for (const auto& [setting, field] : anime_test_dlg::kSwitchFields) values.*setting = dialog.*field != 0;
    presetsChanged = dialog.presetsChanged != 0;
    // Presets go back only after an add or delete. CommitPresets writes the working list into
    // presets, minus the snapshot at index 0, and the caller's list then receives that copy.
    if (presetsChanged) {
        dialog.CommitPresets();
        values.presets.Copy(presets);
    }
    return true;
}

// ---------------------------------------------------------------------------
// CAnimeTestSettingDlg

const platform::DialogTemplate& CAnimeTestSettingDlg::Template() { return anime_test_dlg::kSettingTemplate; }

int32_t CAnimeTestSettingDlg::DoModal() {
    platform::IDialogRunner* runner = m_owner.Services().dialogs;
    // Without a runner the result is Cancel, so callers treat the dialog as dismissed.
    if (runner == nullptr) return platform::IDCANCEL;
    const int32_t result = runner->RunModal(Template(), *this);
    // The controls are used only while the runner runs; with the pointer cleared, later UpdateData
    // and FormatPreset calls return false.
    m_controls = nullptr;
    return result;
}

void CAnimeTestSettingDlg::OnInitDialog(platform::IDialogControls& controls) {
    // The pointer must be set before UpdateData, which returns false without it.
    m_controls = &controls;
    UpdateData(false);

    // "Master" first, then vector objects, bitmaps and everything else (the
    // built-ins too), each group in byte order.
    CStrArray_base<64> names;
    // The predicate accepts every object, so the source list offers them all.
    ListObjectNames(m_owner.GetEditorScene().document, [](int32_t) { return true; }, names);
    controls.ClearItems(kSourceObject);
    // Starts at the first entry, which stays selected when no name matches; otherwise the first
    // match is selected.
    int32_t selected = 0;
    for (const CStr_base<64>* name : names) {
        const int32_t index = controls.AddItem(kSourceObject, name->GetText());
        // A negative index means AddItem failed, and that entry is not considered for selection.
        if (selected == 0 && index >= 0 && *name == sourceObjectName.GetText()) selected = index;
    }
    controls.SetSelection(kSourceObject, selected);

    // The snapshot is formatted only after the source list has its selection, because FormatPreset
    // reads the selected object. It goes in at index 0, ahead of the draw area's presets.
    AddCurrentPreset();
    controls.ClearItems(kPresetList);
    // Each entry shows only the name part, in workingPresets order, so list index i is
    // workingPresets entry i.
    for (const CStr_base<64>* preset : workingPresets)
        controls.AddItem(kPresetList, anime_test_dlg::PresetName(preset->GetText()).c_str());
    controls.SetSelection(kPresetList, 0);
}

void CAnimeTestSettingDlg::OnCommand(platform::IDialogControls& controls, int32_t id, uint32_t notification) {
    m_controls = &controls;
    // Only the preset list's selection change is acted on. Picking a source object does nothing
    // until OK, Save or Add reads the selection.
    if (notification == platform::kSelectionChanged) {
        if (id == kPresetList) OnCbnSelchangePreset();
        return;
    }
    if (notification != platform::kButtonClicked) return;
    switch (id) {
        case platform::IDOK: OnBnClickedOk(); break;
        // Cancel ends at once without reading the fields, so invalid text does not block it.
        case platform::IDCANCEL: controls.End(platform::IDCANCEL); break;
        case kSaveAnimation: OnBnClickedSaveAnimation(); break;
        case kAddPreset: OnBnClickedAddPreset(); break;
        case kDeletePreset: OnBnClickedDeletePreset(); break;
        default: break;
    }
}

// All ten number fields are read before any range is tested, and the ranges are tested in this
// order, which decides which of two faults is reported. Zoom is read after the check boxes and
// must lie from 10 to 800.
void CAnimeTestSettingDlg::DoDataExchange(CDataExchange& dx) {
    dx.Int(kBaseX, baseX);
    dx.Int(kBaseY, baseY);
    dx.Int(kSourceWidth, sourceWidth);
    dx.Int(kSourceHeight, sourceHeight);
    dx.Int(kFrameCount, frameCount);
    dx.Int(kSwitchTime, switchTime);
    dx.Int(kMoveX, moveX);
    dx.Int(kMoveY, moveY);
    dx.Int(kOutputWidth, outputWidth);
    dx.Int(kOutputHeight, outputHeight);
    dx.Range(kSourceWidth, sourceWidth, 1, 4096);
    dx.Range(kSourceHeight, sourceHeight, 1, 4096);
    dx.Range(kFrameCount, frameCount, 1, 1000);
    dx.Range(kOutputWidth, outputWidth, 1, 4096);
    dx.Range(kOutputHeight, outputHeight, 1, 4096);
    dx.Range(kMoveY, moveY, -4096, 4096);
    dx.Range(kMoveX, moveX, -4096, 4096);
    dx.Range(kSwitchTime, switchTime, 1, 1000);
    dx.Range(kBaseX, baseX, -1024, 8192);
    dx.Range(kBaseY, baseY, -1024, 8192);
    dx.Check(kPingPong, pingPong);
    dx.Check(kSyncScroll, syncScroll);
    dx.Int(kZoom, zoom);
    dx.Range(kZoom, zoom, 10, 800);
    dx.Check(kSyncCentre, syncCentre);
}

bool CAnimeTestSettingDlg::UpdateData(bool saveAndValidate) {
    if (m_controls == nullptr) return false;
    CDataExchange dx(*m_controls, saveAndValidate);
    DoDataExchange(dx);
    // Failed covers both a field that is not a number and a value out of range.
    return !dx.Failed();
}

bool CAnimeTestSettingDlg::FormatPreset(const char* name, CStr_base<64>& out) {
    if (m_controls == nullptr) return false;
    const int32_t selection = m_controls->GetSelection(kSourceObject);
    std::string object;
    if (selection < 0 || !m_controls->GetItemText(kSourceObject, selection, object)) return false;
    // Example: scroll sync on and centring off give 1|2 = 3; both on give 1. ApplyPreset reverses
    // bit 1 when it reads the text back.
    const int32_t options = (syncScroll != 0 ? 1 : 0) | (syncCentre == 0 ? 2 : 0);
    // Thirteen numbers of at most 11 characters each ("-2147483648"), plus 12 commas and the
    // terminator, need 156 bytes, so snprintf never truncates.
    char numbers[13 * 12 + 1];
    std::snprintf(numbers, sizeof numbers, "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", baseX, baseY, sourceWidth,
                  sourceHeight, options, zoom, frameCount, switchTime, pingPong, moveX, moveY, outputWidth,
                  outputHeight);
    CStr_base<64> text;
    text.Assign(name).Append("\n").Append(object.c_str()).Append("\n").Append(numbers);
    out = std::move(text);
    return true;
}

bool CAnimeTestSettingDlg::ApplyPreset(const char* text) {
    CStrArray_base<64> parts;
    // Exactly three parts are required, so a name that contains an LF makes the text rejected.
    if (parts.Split(text, "\n") != 3) return false;
    int32_t v[13] = {};
    // A text with fewer than 13 numbers is rejected before any member changes; text after the last
    // number is allowed.
    if (anime_test_dlg::ReadPresetNumbers(parts.GetAt(2)->GetText(), v) < 13) return false;
    const char* object = parts.GetAt(1)->GetText();
    // An object deleted since the preset was saved is replaced by SC_Main::kMasterName.
    if (m_owner.GetEditorScene().document.Objects.Find(object) == nullptr) object = SC_Main::kMasterName;
    baseX = v[0];
    baseY = v[1];
    sourceWidth = v[2];
    sourceHeight = v[3];
    zoom = v[5];
    frameCount = v[6];
    switchTime = v[7];
    // Any nonzero ping-pong value becomes 1, so the check box gets a valid state.
    pingPong = v[8] != 0 ? 1 : 0;
    moveX = v[9];
    moveY = v[10];
    outputWidth = v[11];
    outputHeight = v[12];
    // Example: v[4]=3 gives syncScroll 1 and syncCentre 0; v[4]=0 gives 0 and 1.
    syncScroll = v[4] & 1;
    syncCentre = (v[4] & 2) == 0 ? 1 : 0;
    // DoDataExchange does not cover the source list, so its selection is set here directly; a name
    // not in the list leaves the selection as it was.
    SelectSourceObject(object);
    // Writes the members into the fields; this fails only when no controls are known.
    return UpdateData(false);
}

void CAnimeTestSettingDlg::AddCurrentPreset() {
    // Runs once per dialog object, so a second OnInitDialog does not add a second snapshot.
    if (snapshotTaken != 0) return;
    // The working list starts as a copy of the draw area's list, and adds and deletes change only
    // this copy until CommitPresets.
    workingPresets.Copy(m_drawAreaPresets);
    CStr_base<64>* head = workingPresets.InsertAt(0);
    // The head is inserted before formatting; when no source object is selected, it stays as
    // InsertAt left it.
    FormatPreset(kCurrentPresetName, *head);
    snapshotTaken = 1;
}

void CAnimeTestSettingDlg::SelectSourceObject(const char* name) {
    if (m_controls == nullptr) return;
    // A linear scan that selects the first equal entry.
    const int32_t count = m_controls->ItemCount(kSourceObject);
    std::string text;
    for (int32_t i = 0; i < count; ++i) {
        if (m_controls->GetItemText(kSourceObject, i, text) && text == name) {
            m_controls->SetSelection(kSourceObject, i);
            return;
        }
    }
}

void CAnimeTestSettingDlg::CommitPresets() {
    // Without a snapshot, workingPresets was never filled, and copying it would replace the draw
    // area's list with an empty one.
    if (snapshotTaken == 0) return;
    m_drawAreaPresets.Copy(workingPresets);
    // Index 0 is the snapshot; the count test keeps RemoveAt(0) off an empty list.
    if (m_drawAreaPresets.GetCount() != 0) m_drawAreaPresets.RemoveAt(0);
}

void CAnimeTestSettingDlg::OnBnClickedOk() {
    // OnCommand set m_controls just before this call.
    const int32_t selection = m_controls->GetSelection(kSourceObject);
    std::string object;
    // With no source object selected, OK does nothing and the dialog stays open.
    if (selection < 0 || !m_controls->GetItemText(kSourceObject, selection, object)) return;
    sourceObjectName.Assign(object.c_str());
    // The name is stored before validation, so after a failed read sourceObjectName already holds
    // the new name while the dialog stays open.
    if (UpdateData(true)) m_controls->End(platform::IDOK);
}

void CAnimeTestSettingDlg::OnCbnSelchangePreset() {
    const int32_t selection = m_controls->GetSelection(kPresetList);
    // -1 means nothing is selected; the upper bound guards against the list and the working array
    // getting out of step.
    if (selection < 0 || uint32_t(selection) >= workingPresets.GetCount()) return;
    // A malformed text is ignored without a word.
    ApplyPreset(workingPresets.GetAt(uint32_t(selection))->GetText());
}

void CAnimeTestSettingDlg::OnBnClickedAddPreset() {
    // The fields are validated first, so the preset stores what they show and a bad field stops
    // the prompt from opening.
    if (!UpdateData(true)) return;
    platform::IDialogRunner* runner = m_owner.Services().dialogs;
    CAddPresetDlg ask;
    // Cancel in the prompt, or no runner, adds nothing.
    if (runner == nullptr || runner->RunModal(CAddPresetDlg::Template(), ask) != platform::IDOK) return;
    CStr_base<64> text;
    if (!FormatPreset(ask.name.GetText(), text)) return;
    // The new preset is appended to both the working list and the on-screen list, which keeps
    // their indices aligned.
    workingPresets.Add(text.GetText());
    m_controls->AddItem(kPresetList, ask.name.GetText());
    presetsChanged = 1;
}

void CAnimeTestSettingDlg::OnBnClickedDeletePreset() {
    const int32_t selection = m_controls->GetSelection(kPresetList);
    // Index 0 is the snapshot and cannot be deleted; -1, meaning no selection, fails the same
    // test.
    if (selection <= 0 || uint32_t(selection) >= workingPresets.GetCount()) return;
    std::string entry;
    // The list text is the name alone, as PresetName produced it, and it goes into the question.
    m_controls->GetItemText(kPresetList, selection, entry);
    CStr_base<64> question;
    question.Assign(anime_test_dlg::kDeleteQuestionHead)
        .Append(entry.c_str())
        .Append(anime_test_dlg::kDeleteQuestionTail);
    if (anime_test_dlg::Message(question.GetText(), platform::MB_YESNO) != platform::IDYES) return;
    // The entry is removed from both lists at the same index, so they stay aligned.
    m_controls->RemoveItem(kPresetList, selection);
    workingPresets.RemoveAt(uint32_t(selection));
    // After this nothing is selected, so a second Delete click does nothing until the user picks
    // an entry.
    m_controls->SetSelection(kPresetList, -1);
    presetsChanged = 1;
}

void CAnimeTestSettingDlg::OnBnClickedSaveAnimation() {
    // A bad field stops the export before the file dialog appears.
    if (!UpdateData(true)) return;
    const platform::DesktopServices& services = m_owner.Services();
    if (services.fileDialogs == nullptr) return;
    platform::FileDialogRequest request;
    request.save = true;
    request.defaultExtension = "webp";
    request.initialName = "";
    request.flags = platform::OFN_HIDEREADONLY | platform::OFN_OVERWRITEPROMPT;
    request.filter = anime_test_dlg::kAnimationFilter;
    request.title = anime_test_dlg::kAnimationFileTitle;
    std::string path;
    switch (m_owner.RunFileDialog(request, path)) {
        case platform::FileDialogResult::Chosen: break;
        case platform::FileDialogResult::NotRepresentable:
            // No program text names that file: it cannot be created.
            anime_test_dlg::Message(anime_test_dlg::kSaveFailed1, platform::MB_OK);
            return;
        case platform::FileDialogResult::Cancelled: return;
    }
    // The wait cursor is held until the method returns, on every path below.
    platform::ScopedWaitCursor wait(services.waitCursor);

    const int32_t selection = m_controls->GetSelection(kSourceObject);
    std::string name;
    if (selection < 0 || !m_controls->GetItemText(kSourceObject, selection, name)) return;
    if (!IsRasterReady()) {
        anime_test_dlg::Message(anime_test_dlg::kNoMemory1, platform::MB_OK);
        return;
    }
    auto* element = m_owner.GetEditorScene().document.Objects.Find(name.c_str());
    // When the name is no longer in the document, the method returns without a message.
    if (element == nullptr) return;
    QDXObject& object = element->GetValue();
    // Render fills object.Canvas, which the export then reads.
    if (!object.Render(false, nullptr)) {
        anime_test_dlg::Message(anime_test_dlg::kCannotDraw, platform::MB_OK);
        return;
    }

    AnimatedWebPSheet sheet;
    sheet.baseX = baseX;
    sheet.baseY = baseY;
    sheet.sourceWidth = sourceWidth;
    sheet.sourceHeight = sourceHeight;
    sheet.moveX = moveX;
    sheet.moveY = moveY;
    sheet.outputWidth = outputWidth;
    sheet.outputHeight = outputHeight;
    sheet.frameCount = frameCount;
    // A frame shows as long as the preview shows it: switch time frames of
    // the 16-ms display loop.
    sheet.frameDuration = switchTime * 16;
    sheet.pingPong = pingPong != 0;
    // A null message means success, so nothing is shown.
    if (const char* message = anime_test_dlg::ExportMessage(SaveAnimatedWebPFile(object.Canvas, sheet, path.c_str())))
        anime_test_dlg::Message(message, platform::MB_OK);
}

// ---------------------------------------------------------------------------
// CAddPresetDlg

const platform::DialogTemplate& CAddPresetDlg::Template() { return anime_test_dlg::kAddPresetTemplate; }

void CAddPresetDlg::OnInitDialog(platform::IDialogControls& controls) {
    // Writes name into the edit box when the prompt opens.
    CDataExchange dx(controls, false);
    DoDataExchange(dx);
}

void CAddPresetDlg::OnCommand(platform::IDialogControls& controls, int32_t id, uint32_t notification) {
    if (notification != platform::kButtonClicked) return;
    if (id == platform::IDOK) OnBnClickedOk(controls);
    else if (id == platform::IDCANCEL) controls.End(platform::IDCANCEL);
}

// The name is exchanged with a limit of kMaxNameBytes bytes.
void CAddPresetDlg::DoDataExchange(CDataExchange& dx) { dx.Text(kName, name, kMaxNameBytes); }

void CAddPresetDlg::OnBnClickedOk(platform::IDialogControls& controls) {
    CDataExchange dx(controls, true);
    DoDataExchange(dx);
    if (dx.Failed()) return;
    // An empty name is refused with a message and the prompt stays open; a name equal to an
    // existing preset's is accepted.
    if (name.IsEmpty()) {
        anime_test_dlg::Message(anime_test_dlg::kEnterPresetName, platform::MB_OK);
        return;
    }
    controls.End(platform::IDOK);
}
