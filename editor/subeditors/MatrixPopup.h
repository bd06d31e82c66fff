#pragma once
// What the three matrix popups share (the colour matrix, the XY and the
// radius/angle mapping matrices): numeric fields on two pages (plain child
// windows, one shown at a time), an opener that binds field i to element i of
// a factor's 16.16 fixed-point matrix, and the whole frame: the page and close
// buttons under the pages, the commits and the closing rules.
//
// Opening shows every element as element / 65536 in the trimmed "%f" form
// (65536 shows 1, -98304 shows -1.5, 0 shows 0). What is shown by the opener
// is not a change: the fields' Changed flags stay as they were, so nothing is
// journalled until the user edits a value.
//
// The fields write straight into the factor: the popup keeps no copy, so
// closing needs no saving. Every frame with a change makes one commit of the
// method editor with the popup's tag (however many fields changed on it, and
// a run of changes merges into one undo step). Open, the popup holds the
// dialog's busy count; it stays open while the focus is on it, its pages or
// their fields, or in the draw area, and closes with its close button, when
// the focus goes anywhere else (a change still reported on that frame
// committed first), or when the method editor leaves the factor it was
// opened on: its fields point into that factor.
#include <array>
#include <cstdint>
#include <utility>

#include "editor/JournalTags.h"
#include "editor/fields/EditWnd.h"
#include "editor/subeditors/SubEditorPopup.h"

class QDXFactor;

class QRKWMatrixPopup : public QRKWSubEditorPopup {
public:
    // The factor being edited (owned by the document); null until opened.
    QDXFactor* factor = nullptr;
    // Page 1 starts shown, page 2 hidden.
    CQRKWnd pages[2];

    // The window, the two pages at (0, 0) with w x (h - 30) drawn ALPHA, then
    // every field as a shown child of its page, drawn COPY. Any failure closes
    // the window and answers false; success sets the redraw mark. The method
    // editor makes each popup at (its own x, 0), top level.
    bool Create(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager, IQRKWnd* parent,
                int32_t linkType);

    // ---- window operations ----
    int32_t Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin, bool drawFrame) override;
    void CloseEditor() override;

    // The journal tag of the popup's commits, as text.
    const char* Tag() const noexcept { return journal::RowOf(m_tag).text; }

protected:
    // `tag`: the journal tag of the commits; `buttonsTop`: the top of the row
    // of 25 pixels that holds the page switch (x 5..99) and the close button
    // (x 135..189), under the pages.
    QRKWMatrixPopup(SC_Main& scene, journal::Tag tag, int32_t buttonsTop) noexcept
        : QRKWSubEditorPopup(scene), m_tag(tag), m_buttonsTop(buttonsTop) {}

    // The fields, in element order.
    virtual QRKWEditWnd1* FieldArray() noexcept = 0;
    virtual uint32_t FieldCount() const noexcept = 0;

    // Where field i goes: its page (0 or 1) and its y on that page (x 5,
    // 190 x 23).
    struct FieldPlace {
        int32_t page;
        int32_t y;
    };
    virtual FieldPlace PlaceOf(uint32_t i) const = 0;

    // The opener over `elements` (FieldCount of them, the factor's matrix):
    // false while open or without a factor.
    bool OpenMatrix(QDXFactor* edited, int32_t* elements);

private:
    // Takes and clears every field's change flag; true when any was set (the
    // frame's changes then make one commit).
    bool TakeFieldChanges() noexcept;
    // Ends a drag or typing in any field, so that what it changed is taken
    // with the rest.
    void EndFieldInteractions();
    // The factor's commit with the popup's tag (rebuilding the rows).
    void CommitChanges();

    enum class MatrixButton : uint8_t { kNone, kPage, kClose };
    MatrixButton MatrixButtonAt(tagPOINT client) const noexcept;
    // The page switch: page 1 shown := not shown, page 2 shown := what page 1
    // was.
    void SwitchPages();
    // The window background and the two buttons; the page button's caption
    // is wider than a push button's, so it gets its own frame.
    void PaintPopup();

    journal::Tag m_tag;
    int32_t m_buttonsTop;
};

namespace subeditor {

// N fields, each built with the scene (the fields cannot be copied or moved).
template <size_t N, size_t... I>
std::array<QRKWEditWnd1, N> MakeFields(SC_Main& scene, std::index_sequence<I...>) {
    return {{((void)I, QRKWEditWnd1(scene))...}};
}
template <size_t N>
std::array<QRKWEditWnd1, N> MakeFields(SC_Main& scene) {
    return MakeFields<N>(scene, std::make_index_sequence<N>{});
}

}  // namespace subeditor
