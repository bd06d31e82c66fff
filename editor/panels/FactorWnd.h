#pragma once
// QRKWFactorWnd: the factor list in the right-hand column. It shows the factors
// of the object attached to it, which is the editor's current object. Its rows,
// buttons and editing come with the panel's interaction; until then it keeps the
// attached object and offers the operations other parts call.
#include <cstdint>

#include "windows/Window.h"

class SC_Main;
class QDXObject;

class QRKWFactorWnd : public CQRKWnd {
public:
    explicit QRKWFactorWnd(SC_Main& scene) noexcept : m_scene(scene) {}
    ~QRKWFactorWnd() override = default;

    // Called once before NewWindow; true.
    bool Setup() { return true; }
    // Attaches an object (null: none) and rebuilds the rows.
    void AttachObject(QDXObject* object) {
        attachedObject = object;
        RebuildList();
    }
    // Rebuilds the rows of the attached object.
    void RebuildList() { redraw = 1; }
    // Selects a row (the factor of that index).
    void SelectFactor(int32_t row) {
        selectedRow = row;
        redraw = 1;
    }
    // Places the window for its presentation after a move by the scene.
    void Layout() {}
    QDXObject* GetAttachedObject() const noexcept { return attachedObject; }

    // 0 collapsed (200 x 60), 1 expanded.
    int32_t expanded = 0;
    // 0 idle; 1, 2 list popup open; 201, 202 object move; 1001 scale popup.
    int32_t mode = 0;
    uint8_t redraw = 1;
    // The object shown, owned by the document; null until attached.
    QDXObject* attachedObject = nullptr;
    int32_t selectedRow = -1;

private:
    [[maybe_unused]] SC_Main& m_scene;
};
