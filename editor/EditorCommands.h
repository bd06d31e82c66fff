#pragma once
// The main dialog's menu command ids that the editor runs itself (its keyboard
// shortcuts and its start-up) and the menu positions whose check marks and
// grayed states follow the editor's switches. The dialog's menu is built from
// its own table with the same ids; these are the ones the editor names.
#include <cstdint>

namespace editor_cmd {

inline constexpr uint32_t kFileNew = 32778;
inline constexpr uint32_t kUndo = 32794;
inline constexpr uint32_t kRedo = 32795;
inline constexpr uint32_t kToggleGuide = 32796;
inline constexpr uint32_t kToggleTrackFrame = 32797;
inline constexpr uint32_t kTogglePredictFrame1 = 32798;
inline constexpr uint32_t kTogglePredictFrame2 = 32799;
inline constexpr uint32_t kTogglePredictFrame3 = 32800;
inline constexpr uint32_t kToggleTraceOnTop = 32802;
inline constexpr uint32_t kApplyPrediction1 = 32806;
inline constexpr uint32_t kApplyPrediction2 = 32807;
inline constexpr uint32_t kApplyPrediction3 = 32808;
inline constexpr uint32_t kToggleQuarterSensitivity = 32812;
inline constexpr uint32_t kToggleEighthSensitivity = 32814;
inline constexpr uint32_t kToggleFastDraw = 32846;
inline constexpr uint32_t kToggleHighQuality = 32885;

// Top-level popups of the menu bar, by position.
inline constexpr uint32_t kMenuEdit = 1;  // 編集
inline constexpr uint32_t kMenuView = 2;  // 表示
// The apply commands 32806-32808 stand at positions 3, 4, 5 of the prediction
// menu; each is enabled while the draw area holds that many candidates.
inline constexpr uint32_t kMenuPrediction = 3;  // ベクトル予測
inline constexpr uint32_t kApplyPredictionPosition = 3;

}  // namespace editor_cmd
