#pragma once
// CAnimeTestSettingDlg: the animation preview's settings dialog, with its
// presets and the animated WebP export; CAddPresetDlg: the small dialog that
// asks for a new preset's name.
//
// The dialog works on copies of the draw area's values. Its preset list is
// the draw area's list with a snapshot of the opening values, "(現在の構成)",
// at its head; choosing that entry again restores what the dialog opened
// with. Only after OK are the values handed back, and the presets only when
// the user added or deleted one (without the snapshot).
//
// Preset text: the name, LF, the source object's name, LF, and 13 numbers
// "%d,%d,...": base X, base Y, source width, source height, option bits
// (bit 0 scroll sync, bit 1 set when the sync is not centred), zoom, frame
// count, switch time, ping-pong, move X, move Y, output width, output height.
#include <cstdint>

#include "app/dialog/DataExchange.h"
#include "editor/panels/ViewSettings.h"
#include "foundation/containers/StrArray.h"
#include "foundation/strings/Str.h"
#include "platform/ModalDialog.h"

class COutlinecrafterDlg;

// Runs the dialog over `values` (their presets included) for the owner's
// document; true after OK with the values read back and, when presets were
// added or deleted, `presetsChanged` set and values.presets the user's list;
// false after Cancel (or without a dialog runner) with both untouched.
bool RunAnimeTestSettingDialog(COutlinecrafterDlg& owner, AnimationPreviewSettings& values, bool& presetsChanged);

class CAnimeTestSettingDlg final : public platform::IDialogHandler {
public:
    // Control ids.
    enum : int32_t {
        kSaveAnimation = 3,
        kBaseX = 1000,
        kSourceWidth = 1002,
        kSourceHeight = 1003,
        kBaseY = 1004,
        kZoom = 1005,
        kMoveX = 1006,
        kMoveY = 1007,
        kSourceObject = 1008,
        kOutputWidth = 1009,
        kOutputHeight = 1010,
        kPresetList = 1011,
        kFrameCount = 1012,
        kPingPong = 1018,
        kSyncScroll = 1019,
        kAddPreset = 1020,
        kDeletePreset = 1021,
        kSyncCentre = 1022,
        kSwitchTime = 1027,
    };
    // The snapshot preset's name, "(現在の構成)".
    static constexpr const char* kCurrentPresetName = "(\x8c\xbb\x8d\xdd\x82\xcc\x8d\\\x90\xac)";

    // The owner is the main dialog (its document, its desktop services);
    // drawAreaPresets the list the presets are taken from and, by
    // CommitPresets, handed back to.
    CAnimeTestSettingDlg(COutlinecrafterDlg& owner, CStrArray_base<64>& drawAreaPresets) noexcept
        : m_owner(owner), m_drawAreaPresets(drawAreaPresets) {}

    static const platform::DialogTemplate& Template();
    // Runs the dialog modally through the owner's dialog runner; its result,
    // IDCANCEL without a runner.
    int32_t DoModal();

    // ---- IDialogHandler ----
    void OnInitDialog(platform::IDialogControls& controls) override;
    void OnCommand(platform::IDialogControls& controls, int32_t id, uint32_t notification) override;

    // ---- operations (while the dialog runs) ----
    // The 14 values between the members and the fields; reading stops at the
    // first field that is not a number or out of range (message shown).
    void DoDataExchange(CDataExchange& dx);
    // DoDataExchange in one direction; false when reading failed.
    bool UpdateData(bool saveAndValidate);
    // A preset text of `name`, the selected source object and the members;
    // false, out unchanged, when no source object is selected.
    bool FormatPreset(const char* name, CStr_base<64>& out);
    // Loads a preset text into the members and the fields (an object the
    // document no longer has becomes "Master"); false, nothing changed, for a
    // text that is not three lines or has fewer than 13 numbers.
    bool ApplyPreset(const char* text);
    // Puts the snapshot preset at the head of the working list, once.
    void AddCurrentPreset();
    // Selects the source list's first entry equal to `name`.
    void SelectSourceObject(const char* name);
    // The working list without the snapshot into the draw area's list (nothing
    // before the snapshot was taken).
    void CommitPresets();

    void OnBnClickedOk();
    void OnBnClickedSaveAnimation();
    void OnCbnSelchangePreset();
    void OnBnClickedAddPreset();
    void OnBnClickedDeletePreset();

    // ---- members ----
    uint8_t snapshotTaken = 0;
    uint8_t presetsChanged = 0;
    CStrArray_base<64> workingPresets;
    CStr_base<64> sourceObjectName;
    int32_t baseX = 0;
    int32_t baseY = 0;
    int32_t sourceWidth = 32;
    int32_t sourceHeight = 48;
    int32_t frameCount = 1;
    int32_t switchTime = 30;
    int32_t moveX = 32;
    int32_t moveY = 0;
    int32_t outputWidth = 32;
    int32_t outputHeight = 48;
    int32_t pingPong = 0;
    int32_t syncScroll = 0;
    int32_t zoom = 0;
    int32_t syncCentre = 0;

private:
    COutlinecrafterDlg& m_owner;
    CStrArray_base<64>& m_drawAreaPresets;
    // The running dialog's controls (set when it opens).
    platform::IDialogControls* m_controls = nullptr;
};

class CAddPresetDlg final : public platform::IDialogHandler {
public:
    enum : int32_t { kName = 1010 };
    // The longest name in bytes (code page 932).
    static constexpr int32_t kMaxNameBytes = 64;

    static const platform::DialogTemplate& Template();

    void OnInitDialog(platform::IDialogControls& controls) override;
    void OnCommand(platform::IDialogControls& controls, int32_t id, uint32_t notification) override;

    void DoDataExchange(CDataExchange& dx);
    void OnBnClickedOk(platform::IDialogControls& controls);

    CStr_base<64> name;
};
