#pragma once
// The main dialog's menu command ids and the menu positions whose check marks
// and grayed states the program sets: the one list of them. The editor runs
// some of the commands itself (its keyboard shortcuts and its start-up) and
// marks the items of its switches; the dialog's menu table (app/dialog/
// MenuTable) is built from these names and checks at compile time that each
// position below holds the item of its command.
#include <cstdint>

namespace editor_cmd {

// ---- command ids of the menu bar ----
// ファイル
inline constexpr uint32_t kFileNew = 32778;
inline constexpr uint32_t kFileOpen = 32779;
inline constexpr uint32_t kFileSaveAs = 32780;
inline constexpr uint32_t kFileSave = 32781;
inline constexpr uint32_t kFileRasterize = 32782;
inline constexpr uint32_t kAppExit = 32783;
// ヘルプ
inline constexpr uint32_t kAppAbout = 32784;
// ベクトル予測
inline constexpr uint32_t kAddPredictionModel = 32786;
inline constexpr uint32_t kChangeModelList = 32810;
inline constexpr uint32_t kApplyPrediction1 = 32806;
inline constexpr uint32_t kApplyPrediction2 = 32807;
inline constexpr uint32_t kApplyPrediction3 = 32808;
// 編集
inline constexpr uint32_t kUndo = 32794;
inline constexpr uint32_t kRedo = 32795;
inline constexpr uint32_t kToggleQuarterSensitivity = 32812;
inline constexpr uint32_t kToggleEighthSensitivity = 32814;
inline constexpr uint32_t kToggleFastDraw = 32846;
inline constexpr uint32_t kToggleHighQuality = 32885;
inline constexpr uint32_t kRefreshAllObjects = 32867;
inline constexpr uint32_t kBulkAddLinks = 32879;
// 表示
inline constexpr uint32_t kToggleGuide = 32796;
inline constexpr uint32_t kToggleTrackFrame = 32797;
inline constexpr uint32_t kToggleTraceOnTop = 32802;
inline constexpr uint32_t kTogglePredictFrame1 = 32798;
inline constexpr uint32_t kTogglePredictFrame2 = 32799;
inline constexpr uint32_t kTogglePredictFrame3 = 32800;
inline constexpr uint32_t kAnimationPreview = 32891;
inline constexpr uint32_t kAnimationPreviewSettings = 32892;
inline constexpr uint32_t kGrid = 32893;
inline constexpr uint32_t kGridSettings = 32894;
// Listed under the help menu's keyboard shortcuts only (Alt+Enter).
inline constexpr uint32_t kFullScreen = 32851;

// ---- top-level popups of the menu bar, by position ----
inline constexpr uint32_t kMenuFile = 0;        // ファイル
inline constexpr uint32_t kMenuEdit = 1;        // 編集
inline constexpr uint32_t kMenuView = 2;        // 表示
inline constexpr uint32_t kMenuPrediction = 3;  // ベクトル予測
inline constexpr uint32_t kMenuHelp = 4;        // ヘルプ

// ---- positions inside their popup, separators and nested popups counted ----
// 編集
inline constexpr uint32_t kUndoPosition = 0;
inline constexpr uint32_t kRedoPosition = 1;
inline constexpr uint32_t kQuarterSensitivityPosition = 3;
inline constexpr uint32_t kEighthSensitivityPosition = 4;
inline constexpr uint32_t kFastDrawPosition = 5;
inline constexpr uint32_t kHighQualityPosition = 6;
// 表示
inline constexpr uint32_t kGuidePosition = 0;
inline constexpr uint32_t kTrackFramePosition = 1;
inline constexpr uint32_t kTraceOnTopPosition = 2;
inline constexpr uint32_t kPredictFrame1Position = 9;
inline constexpr uint32_t kPredictFrame2Position = 10;
inline constexpr uint32_t kPredictFrame3Position = 11;
// ベクトル予測: the apply commands 1-3 stand at this position and the two
// after it; each is enabled while the draw area holds that many candidates.
inline constexpr uint32_t kApplyPredictionPosition = 3;

}  // namespace editor_cmd
