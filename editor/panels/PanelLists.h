#pragma once
// The look every list of the editor's panels shares: the scene's skin
// resources behind selected and unselectable rows, the list cursor frame in a
// LAYER cursor window, the same margins, single selection, keys and mouse on.
// The panels configure their lists through here, so the style is written once.
#include <cstdint>

#include "windows/widgets/ListWidget.h"

class IQRKDrawResource;

// The scene's skin resources the lists show (any may be null: not shown).
struct QRKWPanelListStyle {
    IQRKDrawResource* selectedRow = nullptr;
    IQRKDrawResource* disabledRow = nullptr;
    IQRKDrawResource* cursorFrame = nullptr;
};

// Row backgrounds (the disabled-row fill only when `withDisabledRow`), cursor
// window drawn LAYER at level 128 with the cursor frame, margins 3, 2, 3, 2,
// `columns` columns, pixel scrolling from the top with the list's own scroll
// bar, relayout needed, single selection, keys and mouse enabled.
template <class L>
void ConfigurePanelList(L& list, const QRKWPanelListStyle& style, bool withDisabledRow, int32_t columns);

// Appends a selectable text-only row (no icon) whose text sits at (textX,
// textY) with width textWidth; the row's text resource gets `text` (rich
// text: a literal "%" is written "%%").
QRKWSpriteIconList::ListFactor* AddTextRow(QRKWSpriteIconList& list, const char* text, int32_t textX,
                                           int32_t textWidth, int32_t textY);

extern template void ConfigurePanelList(QRKWSpriteIconList&, const QRKWPanelListStyle&, bool, int32_t);
extern template void ConfigurePanelList(QRKWFillIconList&, const QRKWPanelListStyle&, bool, int32_t);
extern template void ConfigurePanelList(QRKWFactorRowList&, const QRKWPanelListStyle&, bool, int32_t);
