#pragma once
// QRKWVectorExCtrlWnd ("exctrl"): the popup of the method editor that turns,
// scales and mirrors the path of a path factor (its start point and every
// node) around a reference point, and turns, scales and mirrors once more the
// part of the path after the selected segment around where that segment now
// starts.
//
// Every result is computed afresh from the path as it was when the popup
// opened (the saved start and nodes), never from the last result, so the
// settings can go back and forth without loss: turning by 30 degrees and back
// to 0 gives the path as it was. A mirror flips the turning sense of the
// circle curves, so a single mirror inverts their curve flags and two mirrors
// (a half turn) restore them. A closed path (its last node on its start
// point) stays closed.
//
// The popup is a child of the method editor over its panel. It stays open
// while the focus is on it or in the draw area, and closes with its close
// button or when the focus goes anywhere else. Each change is committed as a
// factor edit with the tag "exctrl", so a run of changes is one undo step.
#include <cmath>
#include <cstdint>

#include "document/model/QDXFactor.h"
#include "editor/fields/EditWnd.h"
#include "editor/subeditors/SubEditorPopup.h"
#include "foundation/containers/ArrayAuto.h"

class QRKWVectorExCtrlWnd : public QRKWSubEditorPopup {
public:
    explicit QRKWVectorExCtrlWnd(SC_Main& scene);
    ~QRKWVectorExCtrlWnd() override = default;

    // ---- window operations ----
    int32_t Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin, bool drawFrame) override;
    void CloseEditor() override;

    // Labels, units, steps, ranges and bindings of the five fields; called
    // once by the method editor before the popup is created. True.
    bool Setup();
    // The window (hidden) and its fields at their places; the method editor
    // makes it at (0, 30) with 200 x 285, its child. A failure closes the
    // window; false.
    bool Create(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager, IQRKWnd* parent,
                int32_t linkType);
    // Opens the popup on a path factor: false while open or without a
    // factor. Saves the start point and the nodes, puts the reference point
    // on the start point, the angles to 0, the scales to 1 and the mirrors
    // off.
    bool Open(QDXFactor* edited);

    // One group of the transform: turn by `angle` (radians) and scale by
    // `scale` around (cx, cy), after mirroring across the vertical (flipX)
    // and horizontal (flipY) line through it. Results truncate toward zero
    // and are held inside 32 bits.
    struct Group {
        int32_t cx, cy;
        double angle, scale;
        bool flipX, flipY;
        void Apply(int32_t x, int32_t y, int32_t& outX, int32_t& outY) const;
    };

    // ---- members ----
    // The edited factor (owned by the document); null until opened.
    QDXFactor* factor = nullptr;
    QRKWEditWnd2 ReferenceField;
    QRKWEditWnd1 AngleField1;
    QRKWEditWnd1 ScaleField1;
    QRKWEditWnd1 AngleField2;
    QRKWEditWnd1 ScaleField2;
    // Bound to the four single fields: radians and factors.
    double Angle1 = 0;
    double Scale1 = 1;
    double Angle2 = 0;
    double Scale2 = 1;
    // The factor's nodes when the popup opened.
    CArrayAuto<QDXPath> SavedPath;
    // Mirrors of group 1 (the whole path) and group 2 (after the selected
    // segment).
    uint8_t FlipX1 = 0;
    uint8_t FlipY1 = 0;
    uint8_t FlipX2 = 0;
    uint8_t FlipY2 = 0;
    // The reference point in 1/16 pixel, bound to the pair field.
    int32_t ReferenceX = 0;
    int32_t ReferenceY = 0;
    // The factor's start point when the popup opened.
    int32_t SavedStartX = 0;
    int32_t SavedStartY = 0;

private:
    // Writes the factor's start point and nodes from the saved copy and the
    // settings, then commits.
    void Rebuild();
    void PaintPopup();
};
