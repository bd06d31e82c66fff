/*
 * Gives a list the shared panel look and appends plain text rows to it. ConfigurePanelList writes
 * the style's resources, margins, scrolling and single selection into any of the three list types.
 * AddTextRow adds one selectable row with no icon and sets its label text.
 */
#include "editor/panels/PanelLists.h"

#include "raster/surface/sprite/DrawMode.h"

template <class L>
void ConfigurePanelList(L& list, const QRKWPanelListStyle& style, bool withDisabledRow, int32_t columns) {
    list.defaultSelected = style.selectedRow;
    // Without withDisabledRow, unselectable rows get no background resource.
    list.defaultDisabled = withDisabledRow ? style.disabledRow : nullptr;
    list.cursorDrawMode = draw_mode::Code(draw_mode::kLayer);
    list.cursorLevel = 128;
    list.GetCursorWindow().SetDrawResource(style.cursorFrame);
    list.marginLeft = 3;
    list.marginRight = 2;
    list.marginTop = 3;
    list.marginBottom = 2;
    list.columns = columns;
    list.scrollUnit = 0;
    list.scrollPos = 0;
    list.autoScrollBar = true;
    list.relayoutNeeded = true;
    list.SetListMode(L::kSelectSingle);
    list.keysEnabled = true;
    list.mouseEnabled = true;
}

// These instantiations match the extern declarations in the header, so a new list type needs a
// line in both places.
template void ConfigurePanelList(QRKWSpriteIconList&, const QRKWPanelListStyle&, bool, int32_t);
template void ConfigurePanelList(QRKWFillIconList&, const QRKWPanelListStyle&, bool, int32_t);
template void ConfigurePanelList(QRKWFactorRowList&, const QRKWPanelListStyle&, bool, int32_t);

QRKWSpriteIconList::ListFactor* AddTextRow(QRKWSpriteIconList& list, const char* text, int32_t textX,
                                           int32_t textWidth, int32_t textY) {
    QRKWSpriteIconList::ListFactor* row = list.AddRow(QRKWSpriteIconList::kRowSelectable, nullptr, nullptr, nullptr);
    QRKWDRFontInfo* label = nullptr;
    // The zero icon fields leave the row without an icon. SetLayout hands the row's text resource
    // back through its last argument, and the text is set on it afterwards.
    row->SetLayout(QRKWListRowLayout{0, 0, 0, 0, textX, textWidth, textY}, nullptr, &label);
    label->SetText(text);
    return row;
}
