#pragma once
// QRKWVectorScaleWnd ("objscale"): the object-scale popup of the factor list.
// It edits the coordinate scale (the x and the y scale together: the y
// field exists but is never put on screen) and the thickness scale of the
// current vector object ("オブジェクト倍率").
//
// The factor list creates it owned by itself, opens it for its object and
// takes the `changed` mark each frame to re-render. Each change is journalled
// as a ModObject record holding the object's text from the opening, with the
// merge tag "objscale": the changes of one opening are one undo step back to
// the object as it was opened. The popup closes with its close button or as
// soon as the focus leaves it; open, it holds the dialog's busy count.
#include <cstdint>

#include "editor/fields/EditWnd.h"
#include "editor/subeditors/SubEditorPopup.h"
#include "foundation/strings/Str.h"

class QDXObject;
class CQRKWndMgr;

class QRKWVectorScaleWnd : public QRKWSubEditorPopup {
public:
    explicit QRKWVectorScaleWnd(SC_Main& scene);
    ~QRKWVectorScaleWnd() override = default;

    // ---- window operations ----
    int32_t Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin, bool drawFrame) override;
    void CloseEditor() override;

    // The fields' set-up: "座標" and "太さ", real values (unit 2), step 0.01,
    // range 0.01..100, dragged without zoom scaling, bound to nothing until
    // an opening; clears the changed mark. Create runs it first, so the
    // popup is ready however it is made. True.
    bool Setup();
    // The window (hidden) at (x, y) with w x h, and its two shown fields at
    // (5, 30) and (5, 55), 190 x 23. A failure closes the window; false.
    bool Create(int32_t x, int32_t y, int32_t w, int32_t h, CQRKWndMgr* manager, IQRKWnd* parent, int32_t linkType);
    // Opens the popup for an object: false while open or without an object.
    // Binds the fields to the object's scales and keeps its text for the
    // journal.
    bool Open(QDXObject* object);

    // ---- members ----
    QDXObject* object = nullptr;
    // "座標": the x scale (the y scale follows it).
    QRKWEditWnd1 CoordinateField;
    // Bound to the y scale; never created on screen.
    QRKWEditWnd1 YScaleField;
    // "太さ": the thickness scale.
    QRKWEditWnd1 ThicknessField;
    // The object's definition text when the popup opened.
    CStr_base<16384> openingText;
    // Set when a field changed the object; the factor list takes it.
    uint8_t changed = 0;

private:
    // Takes the fields' changes; true when either changed the object (the y
    // scale already following the x scale).
    bool TakeFieldChanges();
    // The ModObject record of a change.
    void Journal();
    void PaintPopup();
};
