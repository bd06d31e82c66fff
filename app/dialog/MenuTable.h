#pragma once
// The main window's menu bar (menu 129) as one table, read in order: a popup
// row opens a popup (on the bar, or inside the open one), an end row closes
// it, items and separators fill the innermost open popup. Check marks and
// graying address items by position inside their top-level popup, separators
// and nested popups counted, so the positions below are those of this table.
#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {
class IMenuBar;
}

enum class MenuRow : uint8_t { Popup, End, Item, Separator };

struct MenuEntry {
    MenuRow row;
    uint32_t id;       // items only
    const char* text;  // popups and items, code page 932
};

// Command ids of the menu bar.
namespace menu_id {
inline constexpr uint32_t kFileNew = 32778;
inline constexpr uint32_t kFileOpen = 32779;
inline constexpr uint32_t kFileSaveAs = 32780;
inline constexpr uint32_t kFileSave = 32781;
inline constexpr uint32_t kFileRasterize = 32782;
inline constexpr uint32_t kAppExit = 32783;
inline constexpr uint32_t kAppAbout = 32784;
inline constexpr uint32_t kAddPredictionModel = 32786;
inline constexpr uint32_t kEditUndo = 32794;
inline constexpr uint32_t kEditRedo = 32795;
inline constexpr uint32_t kCoordinateGuide = 32796;
inline constexpr uint32_t kTrackFrame = 32797;
inline constexpr uint32_t kPredictionFrame1 = 32798;
inline constexpr uint32_t kPredictionFrame2 = 32799;
inline constexpr uint32_t kPredictionFrame3 = 32800;
inline constexpr uint32_t kTraceOnTop = 32802;
inline constexpr uint32_t kApplyPrediction1 = 32806;
inline constexpr uint32_t kApplyPrediction2 = 32807;
inline constexpr uint32_t kApplyPrediction3 = 32808;
inline constexpr uint32_t kChangeModelList = 32810;
inline constexpr uint32_t kQuarterSensitivity = 32812;
inline constexpr uint32_t kEighthSensitivity = 32814;
inline constexpr uint32_t kProvisionalDraw = 32846;
inline constexpr uint32_t kFullScreen = 32851;
inline constexpr uint32_t kRefreshAllObjects = 32867;
inline constexpr uint32_t kBulkAddLinks = 32879;
inline constexpr uint32_t kHighQualityDraw = 32885;
inline constexpr uint32_t kAnimationPreview = 32891;
inline constexpr uint32_t kAnimationPreviewSettings = 32892;
inline constexpr uint32_t kGrid = 32893;
inline constexpr uint32_t kGridSettings = 32894;
}  // namespace menu_id

// Top-level popups and the positions of the items whose marks the program sets.
namespace menu_pos {
inline constexpr uint32_t kFilePopup = 0;
inline constexpr uint32_t kEditPopup = 1;
inline constexpr uint32_t kViewPopup = 2;
inline constexpr uint32_t kPredictionPopup = 3;
inline constexpr uint32_t kHelpPopup = 4;
// 編集
inline constexpr uint32_t kUndo = 0;
inline constexpr uint32_t kRedo = 1;
inline constexpr uint32_t kQuarterSensitivity = 3;
inline constexpr uint32_t kEighthSensitivity = 4;
inline constexpr uint32_t kProvisionalDraw = 5;
inline constexpr uint32_t kHighQualityDraw = 6;
// 表示
inline constexpr uint32_t kCoordinateGuide = 0;
inline constexpr uint32_t kTrackFrame = 1;
inline constexpr uint32_t kTraceOnTop = 2;
inline constexpr uint32_t kPredictionFrame1 = 9;
inline constexpr uint32_t kPredictionFrame2 = 10;
inline constexpr uint32_t kPredictionFrame3 = 11;
}  // namespace menu_pos

// The rows of menu 129.
std::span<const MenuEntry> MainMenuTable();

// Builds the rows on a menu bar; false when the bar refused a row or the
// popups do not pair up.
bool BuildMenu(platform::IMenuBar& bar, std::span<const MenuEntry> rows);
