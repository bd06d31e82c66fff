#pragma once
// QRKWFactorInfoWindow: the popup that tells where one pixel's colour comes
// from (a list of the factors that touch it, and colour read-outs). The
// analysis and its views come with the factor information; until then the
// window exists with its list, and answers what the draw area asks of it.
#include <cstdint>

#include "windows/Window.h"
#include "windows/widgets/ListWidget.h"

class SC_Main;
class QDXObject;

class QRKWFactorInfoWindow : public CQRKWnd {
public:
    explicit QRKWFactorInfoWindow(SC_Main& scene) noexcept : m_scene(scene) {}
    ~QRKWFactorInfoWindow() override = default;

    // Creates the window at (0, 0, 100, 70), top level, COPY, hidden, and its
    // list as a visible child at (5, 60, 20, 20) drawn ALPHA, configured as the
    // panels' lists are. On failure the window closes itself; false.
    bool Create(CQRKWndMgr* manager);
    // The visible flag.
    bool IsShown() override { return m_visible; }

    // The factor index of the selected row: -1 unless the window is shown,
    // has rows and was filled for `current`.
    int32_t GetSelectedFactorIndex(const QDXObject* current);

    QRKWFactorRowList& GetList() noexcept { return m_list; }

    // 0 composition view; 1, 2 colour view (the page the draw area follows).
    int32_t view = 0;
    // The object last analysed (owned by the document).
    QDXObject* object = nullptr;

private:
    QRKWFactorRowList m_list;
    SC_Main& m_scene;
};
