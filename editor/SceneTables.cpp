/*
 * Defines the editor scene's constant tables and two free helpers. The tables give the keys the
 * editor reads, shortcuts that pair an input number and a condition with a command, toggle
 * switches tied to scene members, menu positions, commands and redraw flags, and default colours
 * by setting name. ComputeSceneLayout places each panel from the window size, and
 * ParseCommandLinePath takes the first path from a command line.
 */
#include "editor/SceneTables.h"

#include <algorithm>

#include "editor/EditorCommands.h"
#include "editor/Scene.h"
#include "foundation/util/Saturate.h"

using namespace editor_cmd;

// Inputs 41 to 69: the letters and punctuation keys the editor's panels and
// shortcuts read.
const uint8_t kEditorInputKeys[kEditorInputKeyCount] = {
    'O', 'A', 'S', 'D', 'F', 'I', 'P', 'J', 'K', 'L',  // 41-50
    'Z', 'Y', 'G', 'V', 'N', 'M',                      // 51-56
    0xBC,                                              // 57 comma key
    0xBE,                                              // 58 period key
    'B',                                               // 59
    0xBF,                                              // 60 slash key
    'E', 'R', 'T', 'C', 'H', 'X', 'Q',                 // 61-67
    0xBB,                                              // 68 the key of ";" and "+"
    0x2E,                                              // 69 Delete
};

// Inputs: 18-20 are the digit keys 1-3 of the standard set, 15 is Ctrl.
const SceneShortcut kSceneShortcuts[kSceneShortcutCount] = {
    {61, SceneShortcut::kVectorObject, kToggleQuarterSensitivity},  // E
    {62, SceneShortcut::kVectorObject, kToggleEighthSensitivity},   // R
    {63, SceneShortcut::kVectorObject, kToggleFastDraw},            // T
    {18, SceneShortcut::kVectorObject, kApplyPrediction1},          // 1
    {19, SceneShortcut::kVectorObject, kApplyPrediction2},          // 2
    {20, SceneShortcut::kVectorObject, kApplyPrediction3},          // 3
    {48, SceneShortcut::kAlways, kToggleGuide},                     // J
    {49, SceneShortcut::kAlways, kToggleTrackFrame},                // K
    {50, SceneShortcut::kAlways, kToggleTraceOnTop},                // L
    {46, SceneShortcut::kAlways, kTogglePredictFrame1},             // I
    {41, SceneShortcut::kAlways, kTogglePredictFrame2},             // O
    {47, SceneShortcut::kAlways, kTogglePredictFrame3},             // P
    {51, SceneShortcut::kCtrlHeld, kUndo},                          // Ctrl+Z
    {52, SceneShortcut::kCtrlHeld, kRedo},                          // Ctrl+Y
};

// Short names for the switch flags keep the rows below narrow; a row can join several with |, as
// kRepredict | kRelabel.
constexpr uint8_t kRepaint = SceneSwitch::kRepaint;
constexpr uint8_t kRepredict = SceneSwitch::kRepredict;
constexpr uint8_t kRelabel = SceneSwitch::kRelabel;
constexpr uint8_t kRerender = SceneSwitch::kRerender;

// HighQuality is the one row whose member pointer is null, so code reading this table must test
// that pointer before use. The last field says what a toggle makes stale: the sensitivity switches
// ask for both a new prediction and new labels.
const SceneSwitch kSceneSwitches[kSceneSwitchCount] = {
    {"FastDraw", true, &SC_Main::fastDraw, kMenuEdit, kFastDrawPosition, kToggleFastDraw, kRepredict},
    {"HighQuality", true, nullptr, kMenuEdit, kHighQualityPosition, kToggleHighQuality, kRerender},
    {"DetailCtrl", false, &SC_Main::detailCtrl, kMenuEdit, kQuarterSensitivityPosition, kToggleQuarterSensitivity,
     kRepredict | kRelabel},
    {"DetailCtrl2", false, &SC_Main::detailCtrl2, kMenuEdit, kEighthSensitivityPosition, kToggleEighthSensitivity,
     kRepredict | kRelabel},
    {"Guide", true, &SC_Main::guide, kMenuView, kGuidePosition, kToggleGuide, kRepaint},
    {"Frame", true, &SC_Main::trackFrame, kMenuView, kTrackFramePosition, kToggleTrackFrame, kRepaint},
    {"Trace", false, &SC_Main::traceOnTop, kMenuView, kTraceOnTopPosition, kToggleTraceOnTop, kRepaint},
    {"Predict1", true, &SC_Main::predict1, kMenuView, kPredictFrame1Position, kTogglePredictFrame1, kRepaint},
    {"Predict2", true, &SC_Main::predict2, kMenuView, kPredictFrame2Position, kTogglePredictFrame2, kRepaint},
    {"Predict3", true, &SC_Main::predict3, kMenuView, kPredictFrame3Position, kTogglePredictFrame3, kRepaint},
};

// Each default is six hex digits, paired with the setting name it is stored under.
const SceneColour kSceneColours[kSceneColourCount] = {
    {"BGColor", "FFFFFF"},       {"FrameColor", "000000"},     {"PredictColor1", "0000FF"},
    {"PredictColor2", "FF0000"}, {"PredictColor3", "FF00FF"},
};

SceneLayout ComputeSceneLayout(int32_t width, int32_t height) noexcept {
    // Clamps a 64-bit size into 0 to INT32_MAX, so a window narrower than the column, or lower
    // than two bars, gives zero-sized areas rather than negative ones.
    const auto size = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, INT32_MAX)); };
    const int64_t w = width, h = height;
    const int32_t column = SC_Main::kColumnWidth, bar = SC_Main::kBarHeight;
    // Saturated, not clamped: when the window is narrower than the column this x is negative, and
    // the right-hand panels start off the left edge.
    const int32_t columnX = SaturateToInt32(w - column);
    SceneLayout layout{};
    layout.root = {0, 0, size(w), size(h)};
    layout.drawArea = {0, bar, size(w - column), size(h - 2 * bar)};
    layout.modeBar = {0, 0, size(w - column), bar};
    // The help bar's top is h - bar, so it sits flush with the bottom; the draw area between the
    // bars is h - 2 * bar high.
    layout.helpBar = {0, SaturateToInt32(h - bar), size(w - column),
                      bar};
    layout.methodEditor = {columnX, 95, column, size(h - 95)};
    layout.factorList = {columnX, bar, column, 60};
    layout.objectWindow = {columnX, 0, column, bar};
    layout.modelList = {0, 0, size(w), size(h)};
    layout.palettePreview = {columnX, 0, column, 600};
    return layout;
}

bool ParseCommandLinePath(const char* line, CStr_base<64>& path) {
    // A null line is read as an empty one, which returns false and leaves path untouched.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(line != nullptr ? line : "");
    if (p[0] == 0) return false;
    // The first character is never the end: the search starts at the second.
    const auto next = [p](size_t i) -> size_t {
        // A CP932 lead byte and its trail byte are stepped over as one character, so the trail
        // byte is never tested as a quote or space. The check on p[i + 1] stops a lead byte at the
        // end from stepping past the terminator.
        if (IsCp932Lead(p[i]) && p[i + 1] != 0) return i + 2;
        return i + 1;
    };
    if (p[0] == '"') {
        size_t end = 1;
        while (p[end] != 0 && p[end] != '"') end = next(end);
        // Copies what lies between the quotes, without them. For "a b" x the scan stops at index 4
        // and three bytes, a b, are taken. A quote left open takes the rest of the line.
        path.AssignBytesN(line + 1, static_cast<int32_t>(end - 1));
        return true;
    }
    size_t end = next(0);
    while (p[end] != 0 && p[end] != ' ') end = next(end);
    // Unquoted, the path ends at the first space: for a b only the single byte a is taken.
    path.AssignBytesN(line, static_cast<int32_t>(end));
    return true;
}
