#pragma once
// QRKWFactorInfoWindow: the popup that tells where one pixel's colour comes
// from. AnalysePixel replays the object's factors one by one, lists every
// factor that touches the pixel with its remaining share of the final
// colour, and shows the colour as ARGB, HSV and HSL/luma read-outs; a second
// view shows the colour read-out alone, beside the colour of another image
// when the click was made in a view showing one. Picking a row selects that
// factor in the factor list.
#include <cstdint>

#include "foundation/containers/ArrayAuto.h"
#include "foundation/strings/Str.h"
#include "raster/surface/sprite/Sprite.h"
#include "windows/Window.h"
#include "windows/widgets/ListWidget.h"

class SC_Main;
class QDXObject;
class QDXFactor;
class CQRKTileFontCore;

// One factor that touches the analysed pixel.
struct FactorInfoIndex {
    static constexpr int32_t kNone = 0;
    static constexpr int32_t kReplacing = 1;
    static constexpr int32_t kAlphaScaling = 2;
    static constexpr int32_t kColorOnly = 3;
    static constexpr int32_t kBlended = 4;
    static constexpr int32_t kDisabled = 5;

    // How much of the factor's colour remains in the final pixel (0..1).
    double visibleShare = 0.0;
    // The factor's share when it was composited over what lay below (0..1).
    double weight = 0.0;
    // The pixel's colour that the factor produced (ARGB).
    uint32_t colour = 0;
    int32_t category = kNone;
    // The factor's index in the object.
    int32_t factorIndex = -1;
};

class QRKWFactorInfoWindow : public CQRKWnd {
public:
    static constexpr int32_t kWidth = 250;
    static constexpr int32_t kRowPitch = 27;
    static constexpr int32_t kColourViewWidth = 200;

    explicit QRKWFactorInfoWindow(SC_Main& scene) noexcept : m_scene(scene) {}
    ~QRKWFactorInfoWindow() override = default;

    // Creates the window at (0, 0, 100, 70), top level, COPY, hidden, and its
    // list as a visible child at (5, 60, 20, 20) drawn ALPHA, configured as the
    // panels' lists are. On failure the window closes itself; false.
    bool Create(CQRKWndMgr* manager);
    // Focus loss hides; a picked row selects its factor; header clicks switch
    // views.
    int32_t Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin, bool drawFrame) override;
    // The visible flag.
    bool IsShown() override { return m_visible; }

    // Analyses pixel (x, y) of `object` and shows the window. `sourceKind` 2
    // with `label` and `otherColour` when the click was made in a view
    // showing another image, else 1. False (window unchanged) for a pixel
    // outside the object or work images that cannot grow.
    bool AnalysePixel(int32_t x, int32_t y, QDXObject* object, int32_t sourceKind, const char* label,
                      uint32_t otherColour);
    // Lays out and paints the composition view (0) or the colour view (1, 2);
    // false for other values.
    bool ShowView(int32_t v);

    // The factor index of the selected row: -1 unless the window is shown,
    // has a selected row and was filled for `current`.
    int32_t GetSelectedFactorIndex(const QDXObject* current);

    QRKWFactorRowList& GetList() noexcept { return m_list; }
    const CArrayAuto<FactorInfoIndex>& GetEntries() const noexcept { return m_entries; }
    uint32_t GetFinalColour() const noexcept { return m_finalColour; }
    uint32_t GetOtherColour() const noexcept { return m_otherColour; }
    int32_t GetSourceKind() const noexcept { return m_sourceKind; }
    const char* GetTitleText() const noexcept { return m_title.GetText(); }
    const char* GetOwnLabel() const noexcept { return m_ownLabel.GetText(); }
    const char* GetOtherLabel() const noexcept { return m_otherLabel.GetText(); }

    // 0 composition view; 1, 2 colour view (the page the draw area follows).
    int32_t view = 0;
    // The object last analysed (owned by the document).
    QDXObject* object = nullptr;

private:
    // Replays the recipe's factors one by one, making the entries.
    void Replay(QDXObject& target, int32_t x, int32_t y);
    // One factor of `target` drawn onto `canvas` as the object's draw would;
    // false when it failed.
    bool RenderOnto(QDXFactor& factor, QDXObject& target, CSprite& canvas, const char* previousName);
    void PaintRow(QRKWDRFactorInfo& row, const FactorInfoIndex& entry, const QDXFactor* factor,
                  CQRKTileFontCore& font);
    // The panel background and the header button with its caption.
    void PaintHeader(const char* caption);
    // Hidden, without the focus, the draw area asked to predict again.
    void Hide();

    CArrayAuto<FactorInfoIndex> m_entries;
    QRKWFactorRowList m_list;
    CSprite m_total;
    CSprite m_factor;
    int32_t m_sourceKind = 1;
    uint32_t m_finalColour = 0;
    uint32_t m_otherColour = 0;
    CStr_base<64> m_title;
    CStr_base<64> m_ownLabel;
    CStr_base<64> m_otherLabel;
    SC_Main& m_scene;
};
