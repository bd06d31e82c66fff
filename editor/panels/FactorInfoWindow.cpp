/*
 * Explains where one pixel of an object gets its colour. AnalysePixel sizes two work images to the
 * object. Replay then draws the object's factors one by one through RenderOnto and records each
 * mask step, and each factor that draws at the pixel, as a FactorInfoIndex. Each enabled later
 * factor rescales the shares of the earlier entries. AnalysePixel next adds one list row per entry
 * in the same order, so row i is entry i, takes the final colour from the object's own render and
 * calls ShowView. ShowView lays out either the composition view (the list with ARGB, HSV and HSL
 * read-outs) or the colour view. Process hides the window when focus leaves it, sends a picked
 * row's factor to the factor list, and switches views on header clicks.
 */
#include "editor/panels/FactorInfoWindow.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "document/model/QDXCtrl.h"
#include "document/model/QDXFactor.h"
#include "document/model/QDXObject.h"
#include "document/renderer/FactorFrame.h"
#include "document/renderer/ObjectRender.h"
#include "editor/Scene.h"
#include "editor/fields/ColorLogSelectWindow.h"
#include "editor/method/FactorKindTable.h"
#include "editor/method/FactorMethodWnd.h"
#include "editor/method/FactorTypeVocabulary.h"
#include "editor/panels/DrawWnd.h"
#include "editor/panels/FactorWnd.h"
#include "editor/panels/PanelLists.h"
#include "host/WindowCtrl.h"
#include "host/text/TileFont.h"
#include "platform/Cp932.h"
#include "raster/colour/ColorModel.h"
#include "raster/surface/sprite/DrawMode.h"
#include "raster/surface/sprite/RasterLibrary.h"

namespace factor_info {

// "(%d,%d)の色と構成"
constexpr const char* kTitleFormat = "(%d,%d)\x82\xCC\x90" "F\x82\xC6\x8D\x5C\x90\xAC";
// "編集中(%d,%d)"
constexpr const char* kOwnLabelFormat = "\x95\xD2\x8FW\x92\x86(%d,%d)";
// "%lc編集/表示中画像の色を表示": the composition view's button.
constexpr const char* kToColourView =
    "%lc\x95\xD2\x8FW/\x95\x5C\x8E\xA6\x92\x86\x89\xE6\x91\x9C\x82\xCC\x90" "F\x82\xF0\x95\x5C\x8E\xA6";
// "%lc編集中の色と構成を表示": the colour view's button.
constexpr const char* kToCompositionView =
    "%lc\x95\xD2\x8FW\x92\x86\x82\xCC\x90" "F\x82\xC6\x8D\x5C\x90\xAC\x82\xF0\x95\x5C\x8E\xA6";

// The colour tag of an entry's row text, by category.
const char* CategoryTag(int32_t category) noexcept {
    // The tag reaches the row text through a %s argument of Format, so its %c is copied as is and
    // is not read as a format; kBlended and kNone get no tag.
    switch (category) {
    case FactorInfoIndex::kReplacing: return "%c[AA0000]";
    case FactorInfoIndex::kAlphaScaling: return "%c[007700]";
    case FactorInfoIndex::kColorOnly: return "%c[0000FF]";
    case FactorInfoIndex::kDisabled: return "%c[555555]";
    default: return "";
    }
}

// The alpha byte of an ARGB pixel as 0..255: 0x80FF0000 gives 128.
double AlphaOf(uint32_t pixel) noexcept { return double(pixel >> 24); }

// A read-out line (code page 932 rich text) converted to UTF-16 and drawn.
void DrawWideLine(CQRKTileFontCore& font, CSprite& target, const char* text, int32_t x, int32_t y, int32_t w) {
    char16_t wide[160];
    // At most 159 units are converted, which keeps the last of the 160 slots for the terminator
    // written below; a negative count is a failed conversion and draws nothing.
    const ptrdiff_t n = platform::Cp932ToUtf16(text, std::strlen(text), wide, sizeof wide / sizeof wide[0] - 1);
    if (n < 0) return;
    wide[n] = 0;
    font.DrawRichText(wide, target, x, y, w, 23, 1, nullptr, nullptr, 128);
}

}  // namespace factor_info

bool QRKWFactorInfoWindow::Create(CQRKWndMgr* manager) {
    if (!CQRKWnd::NewWindow(0, 0, 100, 70, manager, nullptr, kQRKLinkTopLevel, draw_mode::Code(draw_mode::kCopy), 0,
                            false, 128))
        return false;
    // The list is styled before its window exists; its size here is only a start, since ShowView
    // resizes it.
    ConfigurePanelList(m_list, m_scene.PanelListStyle(), true, 1);
    if (!m_list.NewWindow(5, 60, 20, 20, manager, this, kQRKLinkChild, draw_mode::Code(draw_mode::kAlpha), 0, true,
                          128)) {
        // Closing on a failed list leaves no window without its list; the caller sees false.
        Close();
        return false;
    }
    return true;
}

int32_t QRKWFactorInfoWindow::GetSelectedFactorIndex(const QDXObject* current) {
    // Entries hold factor indexes of the object they were made for, so for any other object they
    // would name unrelated factors; a hidden window or an empty list also gives -1.
    if (!m_visible || m_list.GetRowCount() == 0 || object == nullptr || object != current) return -1;
    // The current factor need not be among the factors that touch the pixel:
    // then no row is selected, and there is nothing to preview.
    const int32_t row = m_list.GetFirstSelected();
    // Rows and entries are added one for one in AnalysePixel, so a row index is an entry index;
    // the bound check still guards a stale selection.
    if (row < 0 || uint32_t(row) >= m_entries.GetCount()) return -1;
    return m_entries.GetAt(uint32_t(row))->factorIndex;
}

// ---------------------------------------------------------------------------
// Frame work

void QRKWFactorInfoWindow::Hide() {
    ShowWindow(false);
    // The draw area is asked to predict again, since the window's selection no longer applies once
    // it is hidden.
    m_scene.drawWnd.repredictRequest = 1;
    CQRKWndMgr* manager = m_manager;
    if (manager == nullptr) return;
    // A hidden window keeps no focus; each release takes a window out of the
    // focus history, so the loop ends.
    for (IQRKWnd* f = manager->GetFocusWindow(); f != nullptr && f->IsDescendantOf(this);
         f = manager->GetFocusWindow()) {
        // A release that fails would leave the same window in focus and the loop would never end,
        // so it stops there.
        if (!f->KillFocus()) break;
    }
}

int32_t QRKWFactorInfoWindow::Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin,
                                      bool drawFrame) {
    // Base processing runs first, and its result is returned unchanged on every path; bit 0 of it
    // counts below as the window holding the input.
    const int32_t result = CQRKWnd::Process(input, focus, mouse, origin, drawFrame);
    if (!m_active || !m_visible) return result;

    // The list's scroll bar is part of the list: dragging it keeps the
    // window open.
    IQRKWnd* focused = m_manager != nullptr ? m_manager->GetFocusWindow() : nullptr;
    const bool inside = (result & 1) != 0 || focused == this || focused == &m_list ||
                        (focused != nullptr && focused->IsDescendantOf(this));
    // With the focus gone elsewhere the window hides directly; Hide's focus loop is not needed
    // because the focus already lies outside.
    if (!inside) {
        ShowWindow(false);
        m_scene.drawWnd.repredictRequest = 1;
        return result;
    }

    // The pick flag is consumed each frame. It selects a factor only while the factor list still
    // shows the analysed object, since the entries' indexes belong to that object; otherwise the
    // window stays open.
    if (m_list.decided) {
        m_list.decided = false;
        const int32_t row = m_list.GetFirstSelected();
        if (object != nullptr && object == m_scene.factorWnd.GetAttachedObject() && row >= 0 &&
            uint32_t(row) < m_entries.GetCount()) {
            m_scene.factorWnd.SelectFactor(m_entries.GetAt(uint32_t(row))->factorIndex);
            Hide();
            return result;
        }
    }

    if (focus == this && input != nullptr) {
        tagPOINT point = mouse;
        ParentToClient(&point);
        int32_t next = -1;
        // Header hit tests run in client coordinates. In the composition view the header button
        // opens colour page 1. In the colour view the header returns to view 0, and the panels
        // below pick a page with (y - 35) / 128 + 1: y 35..162 gives 1, and y 200 gives 165 / 128
        // + 1 = 2. ShowView lowers 2 to 1 when there is no other image.
        if (view == 0) {
            if (point.x >= 5 && point.x <= 244 && point.y >= 5 && point.y <= 34) next = 1;
        } else if (point.x >= 5 && point.x <= 194) {
            if (point.y >= 5 && point.y <= 34)
                next = 0;
            else if (point.y >= 35 && point.y <= 290)
                next = (point.y - 35) / 128 + 1;
        }
        // The press is taken only when it hits one of these areas, so other clicks stay for the
        // list and the base window.
        if (next >= 0 && input->TakePressedOrDouble(0)) ShowView(next);
    }
    return result;
}

// ---------------------------------------------------------------------------
// The analysis

bool QRKWFactorInfoWindow::AnalysePixel(int32_t x, int32_t y, QDXObject* target, int32_t sourceKind,
                                        const char* label, uint32_t otherColour) {
    if (target == nullptr || x < 0 || y < 0 || x >= target->Width || y >= target->Height) return false;
    const int32_t width = target->Width, height = target->Height;
    // Work images of the object's very size: a factor that reads pixels
    // around its own (a blur, a shift) must find the same edges as in the
    // object's canvas. A smaller size reuses the images' blocks.
    if (m_total.GetWidth() != width || m_total.GetHeight() != height) {
        bool sized = false;
        try {
            // Both images are sized in one step; if m_total grows but m_factor cannot, the &&
            // still leaves sized false.
            sized = m_total.RecreateIfReady(width, height) && m_factor.RecreateIfReady(width, height);
        } catch (const std::bad_alloc&) {
            // An object too large for two more images of its size is refused
            // like any other failure to size them.
        }
        if (!sized) {
            // The two are released together, so m_factor is never kept at a size that differs from
            // m_total's.
            m_total.Release();
            m_factor.Release();
            return false;
        }
    }
    // The previous analysis is discarded here; entries and rows are rebuilt together so that row i
    // stays entry i.
    m_entries.RemoveAll();
    m_list.RemoveAllRows();
    m_list.relayoutNeeded = true;
    m_total.SetClipRect(0, 0, width, height);
    m_factor.SetClipRect(0, 0, width, height);
    // m_total starts fully transparent (0), the same value Replay starts its running colour h
    // from, so the first factor is compared with an empty canvas.
    m_total.FillRect(0, 0, width, height, 0);

    // Only vector objects are replayed; any other kind leaves no entries, and ShowView then shows
    // the read-outs without the list.
    if (target->Kind == QDXObject::kVector) Replay(*target, x, y);

    // One row per entry; the method editor's factor starts selected.
    CQRKTileFontCore& font = m_scene.Host().GetTileFont();
    const int32_t currentFactor = m_scene.methodWnd.FactorIndex();
    const uint32_t count = m_entries.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        const FactorInfoIndex& entry = *m_entries.GetAt(i);
        QRKWFactorRowList::ListFactor* row = m_list.AddRow(QRKWFactorRowList::kRowStateChanged |
                                                               QRKWFactorRowList::kRowSelectable,
                                                           nullptr, nullptr, nullptr);
        // An entry index outside the object's list gives a null factor, which PaintRow shows as
        // kind 0 without the visibility icon.
        const QDXFactor* factor = entry.factorIndex >= 0 && uint32_t(entry.factorIndex) < target->Factors.GetCount()
                                      ? target->Factors.GetAt(uint32_t(entry.factorIndex))
                                      : nullptr;
        PaintRow(row->content, entry, factor, font);
        // Replay gives each factor at most one entry, and the selected-count test keeps the first
        // match, so at most one row starts selected; none does when the edited factor does not
        // touch the pixel.
        if (entry.factorIndex == currentFactor && m_list.GetSelectedCount() == 0) m_list.SelectOnly(int32_t(i));
    }

    // The final colour is the object's own picture, drawn normally (masks
    // and all), not the replay.
    CStr_base<64> error;
    target->Render(m_scene.fastDraw != 0, &error);
    const CSprite& canvas = target->Canvas;
    uint32_t finalColour = 0;
    // The canvas may lack an image or be smaller than the given pixel, and pixels are read only
    // when the raster is ready; in each of these cases the final colour stays 0.
    if (canvas.HasImage() && x < canvas.GetWidth() && y < canvas.GetHeight() && IsRasterReady())
        finalColour = *canvas.PixelAt(x, y);
    if (m_total.HasImage()) *m_total.PixelAt(x, y) = finalColour;

    ShowWindow(true);
    // Any sourceKind above 1 is stored as 2, so m_sourceKind is only 1 or 2, and it caps the
    // colour view's page in ShowView.
    m_sourceKind = sourceKind > 1 ? 2 : 1;
    // object is set only after a successful analysis; GetSelectedFactorIndex and Process compare
    // against it.
    object = target;
    m_title.Format(factor_info::kTitleFormat, x, y);
    m_ownLabel.Format(factor_info::kOwnLabelFormat, x, y);
    // The other label is rebuilt only for a second image; with m_sourceKind 1 the old text is
    // never drawn.
    if (sourceKind > 1) m_otherLabel.Format("%s(%d,%d)", label != nullptr ? label : "", x, y);
    m_finalColour = finalColour;
    m_otherColour = otherColour;
    // The view last shown is repainted with the new data, so the window reopens on the page that
    // was left.
    ShowView(view);
    Invalidate();
    return true;
}

bool QRKWFactorInfoWindow::RenderOnto(QDXFactor& factor, QDXObject& target, CSprite& canvas,
                                      const char* previousName) {
    // An object without an owner is drawn in the scene's document.
    CQDXCtrl* document = target.Owner != nullptr ? target.Owner : &m_scene.document;
    CStr_base<64> error;
    try {
        // The scope supplies the drawing context for this one call; scale and fast-draw settings
        // are copied from the object, so the replayed factor draws as it would in the object's own
        // draw.
        RenderScope scope(document);
        FactorCall call;
        call.Context = &scope.Context();
        call.Canvas = &canvas;
        call.Document = document;
        call.Object = &target;
        call.Fast = target.FastDraw;
        call.ErrorText = &error;
        call.ScaleX = target.ScaleX;
        call.ScaleY = target.ScaleY;
        call.ScaleThickness = target.ScaleThickness;
        call.PreviousName = previousName;
        return RenderFactor(factor, call);
    } catch (...) {
        // A factor that cannot be drawn (memory refused deep in a kernel) is
        // a failed replay of that factor, not the end of the analysis.
        return false;
    }
}

// h is the pixel's colour after the enabled factors so far, and J is the pixel after the current
// factor. Factors that leave the pixel alone get no entry.
void QRKWFactorInfoWindow::Replay(QDXObject& target, int32_t x, int32_t y) {
    using factor_info::AlphaOf;
    const int32_t width = m_total.GetWidth(), height = m_total.GetHeight();
    // The 5 x 5 window around the pixel, within the image (right and bottom
    // exclusive).
    const int32_t left = std::max(x - 2, 0), top = std::max(y - 2, 0);
    // Example: x = 1 in a 10-wide image gives left 0 and right 4, so ww is 4 rather than 5; the
    // window shrinks at the edges.
    const int32_t right = std::min(x + 3, width), bottom = std::min(y + 3, height);
    const int32_t ww = right - left, wh = bottom - top;
    CQDXCtrl* document = target.Owner != nullptr ? target.Owner : &m_scene.document;
    // When the raster is not ready, pixel reads give 0 and the copies and fills are skipped, so
    // every factor then compares 0 with 0.
    const bool ready = IsRasterReady();
    const auto totalAt = [&]() { return ready ? *m_total.PixelAt(x, y) : 0u; };
    const auto factorAt = [&]() { return ready ? *m_factor.PixelAt(x, y) : 0u; };

    CStr_base<64> previousName;
    // The running colour starts from the transparent 0 that AnalysePixel filled m_total with.
    uint32_t h = 0;
    const uint32_t count = target.Factors.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        QDXFactor* f = target.Factors.GetAt(i);
        bool enabled = f->Enabled;
        // A ghost is replayed as the factor it names in another object, found by name and
        // RefNumber1; the previous-object name means the source name kept by an earlier factor. An
        // unresolved ghost is replayed as itself.
        if (f->Kind == QDXFactor::kGhostFactor) {
            const char* name = IsPrevObjectName(f->SourceName.GetText()) ? previousName.GetText()
                                                                          : f->SourceName.GetText();
            auto* element = document->Objects.Find(name);
            if (element != nullptr && f->RefNumber1 >= 0 &&
                uint32_t(f->RefNumber1) < element->GetValue().Factors.GetCount()) {
                QDXFactor* borrowed = element->GetValue().Factors.GetAt(uint32_t(f->RefNumber1));
                // With option bit 0 set, the ghost counts as enabled only while the borrowed
                // factor is enabled too.
                if ((f->Options & 1u) != 0) enabled = enabled && borrowed->Enabled;
                f = borrowed;
            }
        }
        const uint32_t kind = f->Kind;
        // Keeps this factor's source object name for later previous-object references, unless that
        // name is itself the previous-object name.
        const auto keepSourceName = [&]() {
            if ((kind == 1113 || FactorKindNamesSourceObject(kind)) && !IsPrevObjectName(f->SourceName.GetText()))
                previousName.AssignString(f->SourceName.Read());
        };

        FactorInfoIndex entry;
        // The entry keeps the ghost's own index i even when f now points at the borrowed factor.
        entry.factorIndex = int32_t(i);
        // A mask step acts on the object's draw, not on the canvas: it is
        // listed with the colour it finds and never replayed.
        if (FactorKindIsMaskStep(kind)) {
            entry.colour = h;
            entry.weight = 1.0;
            entry.visibleShare = 0.0;
            entry.category = enabled ? FactorInfoIndex::kReplacing : FactorInfoIndex::kDisabled;
            if (enabled) keepSourceName();
            *m_entries.AddNew() = entry;
            continue;
        }

        // J is the pixel's colour after this factor.
        uint32_t J = 0;
        if (enabled) {
            // Enabled: the 5 x 5 window of m_total is first saved into m_factor, then the factor
            // draws onto m_total, which carries its result on to later factors.
            m_factor.SetClipRect(left, top, right, bottom);
            if (ready) m_factor.DrawCopy(left, top, m_total, left, top, ww, wh);
            RenderOnto(*f, target, m_total, previousName.GetText());
            J = totalAt();
        } else {
            // Disabled: the factor draws onto a full copy of m_total, so m_total and the running
            // colour stay as they were.
            m_factor.SetClipRect(0, 0, width, height);
            if (ready) m_factor.DrawCopy(0, 0, m_total, 0, 0, width, height);
            RenderOnto(*f, target, m_factor, previousName.GetText());
            J = factorAt();
        }

        if (J == h) {
            // The same colour as before: drawn over with that very colour, or
            // not drawn at all. Marking the pixel tells the two apart.
            m_factor.SetClipRect(left, top, right, bottom);
            // For an enabled factor, m_factor still holds the window from before it (copied
            // above); a disabled one drew on m_factor, so the window is copied again from m_total.
            if (!enabled && ready) m_factor.DrawCopy(left, top, m_total, left, top, ww, wh);
            // XOR with a nonzero constant always changes the pixel, so it now differs from h;
            // after the draw, the marked value is found again only when the factor left the pixel
            // alone.
            if (ready) *m_factor.PixelAt(x, y) ^= 0xAAAAAAAAu;
            RenderOnto(*f, target, m_factor, previousName.GetText());
            m_factor.SetClipRect(0, 0, width, height);
            // An untouched pixel gives the factor no entry, but an enabled factor still passes its
            // source name on.
            if ((factorAt() ^ 0xAAAAAAAAu) == h) {
                if (enabled) keepSourceName();
                continue;
            }
        } else {
            m_factor.SetClipRect(0, 0, width, height);
        }

        // shared stays true unless a blended factor cannot be drawn alone.
        bool shared = true;
        // A factor that replaces what lies below leaves nothing of the earlier entries, so when it
        // is enabled all their shares and weights drop to 0.
        if (FactorKindReplacesBelow(kind)) {
            entry.colour = J;
            entry.weight = 1.0;
            entry.visibleShare = AlphaOf(J) / 255.0;
            entry.category = FactorInfoIndex::kReplacing;
            if (enabled) {
                for (uint32_t j = 0; j < m_entries.GetCount(); ++j) {
                    m_entries.GetAt(j)->visibleShare = 0.0;
                    m_entries.GetAt(j)->weight = 0.0;
                }
            }
        } else if (IsAlphaScalingFactorType(kind)) {
            const double v = AlphaOf(J) / 255.0;
            entry.colour = J;
            entry.weight = 1.0;
            entry.visibleShare = v;
            entry.category = FactorInfoIndex::kAlphaScaling;
            // Alpha scaling rescales what is already there. Over a transparent h, each earlier
            // share becomes v times its weight. Otherwise the share is scaled by the alpha ratio
            // and capped at 1: h alpha 200 and J alpha 100 halve every earlier share.
            if (enabled) {
                for (uint32_t j = 0; j < m_entries.GetCount(); ++j) {
                    FactorInfoIndex& earlier = *m_entries.GetAt(j);
                    if ((h >> 24) == 0)
                        earlier.visibleShare = v * earlier.weight;
                    else
                        earlier.visibleShare = std::min(earlier.visibleShare * AlphaOf(J) / AlphaOf(h), 1.0);
                }
            }
        } else if (IsColorOnlyFactorType(kind)) {
            // A colour-only factor changes colours without covering earlier entries, which keep
            // their shares.
            entry.colour = J;
            entry.weight = 1.0;
            entry.visibleShare = AlphaOf(J) / 255.0;
            entry.category = FactorInfoIndex::kColorOnly;
        } else {
            // Blended: the factor's own colour at the pixel, drawn alone.
            m_factor.SetClipRect(left, top, right, bottom);
            // Blended: the window is cleared to transparent, so the factor's own colour K and
            // alpha L at the pixel come out alone.
            if (ready) m_factor.FillRect(left, top, ww, wh, 0);
            const bool drawn = RenderOnto(*f, target, m_factor, previousName.GetText());
            m_factor.SetClipRect(0, 0, width, height);
            // A factor that fails to draw alone keeps the entry's defaults: category kNone, which
            // PaintRow shows without a colour or share.
            if (!drawn) {
                shared = false;
            } else {
                const uint32_t K = factorAt();
                const double L = AlphaOf(K) / 255.0;
                const double below = AlphaOf(h) / 255.0;
                // t is the factor's share of the composite: its alpha over its alpha plus what
                // shows through from below. With L 0.5 over an opaque h, t = 0.5 / (0.5 + 0.5) =
                // 0.5. Over h at alpha 0.5, t = 0.5 / 0.75, about 0.67. Over a transparent h, t is
                // 1.
                const double t = (h >> 24) == 0 ? 1.0 : L / (below * (1.0 - L) + L);
                entry.colour = K;
                entry.visibleShare = L;
                entry.weight = t;
                entry.category = FactorInfoIndex::kBlended;
                if (enabled) {
                    // Each earlier entry loses what this factor covers: its share is multiplied by
                    // 1 - L and its weight by 1 - t.
                    for (uint32_t j = 0; j < m_entries.GetCount(); ++j) {
                        FactorInfoIndex& earlier = *m_entries.GetAt(j);
                        earlier.visibleShare *= 1.0 - L;
                        earlier.weight *= 1.0 - t;
                    }
                }
            }
        }
        // A disabled factor is measured but marked kDisabled unless it went unmeasured; it never
        // changed h or the earlier entries.
        if (!enabled && shared) entry.category = FactorInfoIndex::kDisabled;
        if (enabled) {
            // Only enabled factors advance the running colour and the kept source name.
            h = J;
            keepSourceName();
        }
        *m_entries.AddNew() = entry;
    }
}

// ---------------------------------------------------------------------------
// Painting

void QRKWFactorInfoWindow::PaintRow(QRKWDRFactorInfo& row, const FactorInfoIndex& entry, const QDXFactor* factor,
                                    CQRKTileFontCore& font) {
    const char* tag = factor_info::CategoryTag(entry.category);
    // A factor that could not be drawn alone has no colour or share of its
    // own to show: its row names only the factor.
    const bool measured = entry.category != FactorInfoIndex::kNone;
    CStr_base<64> share;
    // The share is rounded to a whole percent, so 0.456 gives 46. The format's %%%% puts %% into
    // the text, because a lone % in this text starts a tag, like the %c[...] of CategoryTag.
    if (measured) share.Format("%s%3d%%%%", tag, int32_t(entry.visibleShare * 100.0 + 0.5));
    CStr_base<64> text;
    // A missing factor reads as kind 0.
    const uint32_t kind = factor != nullptr ? factor->Kind : 0;
    text.Format("%s%d:%s", tag, entry.factorIndex,
                FactorCategoryName(QRKWFactorMethodWnd::FactorTypeCategory(kind)));
    const bool enabled = factor != nullptr && factor->Enabled;
    // The visibility icon from the parts image appears only for an enabled factor; measured
    // decides whether the colour and share are shown.
    row.SetEntry(entry.colour, share.GetText(), enabled ? &m_scene.parts : nullptr, 60, 80, text.GetText(), font,
                 measured);
}

void QRKWFactorInfoWindow::PaintHeader(const char* caption) {
    CSprite& cache = m_cache;
    // The frame fills the whole cache first, then the header button's light field and its caption
    // are drawn over it.
    m_scene.defaultFrame.DrawFrame(0, 0, cache, cache.GetWidth(), cache.GetHeight());
    if (IsRasterReady()) cache.FillRect(5, 5, cache.GetWidth() - 10, 25, 0xFFEEEEEEu);
    m_scene.Host().GetTileFont().DrawRichTextA(caption, cache, 5, 5, cache.GetWidth() - 10, 23, 1, nullptr, nullptr,
                                               128);
}

bool QRKWFactorInfoWindow::ShowView(int32_t v) {
    if (v < 0 || v > 2) return false;
    CQRKWindowCtrl& host = m_scene.Host();
    // Sizes come from the host's client area; 64-bit arithmetic keeps n * kRowPitch + 140 from
    // overflowing.
    const int64_t W = host.GetClientWidth(), H = host.GetClientHeight();
    CQRKTileFontCore& font = host.GetTileFont();
    const bool ready = IsRasterReady();
    const uint32_t opaque = 0xFF000000u;

    if (v == 0) {
        const int64_t n = m_entries.GetCount();
        if (n > 0) {
            // Example: 3 entries want 3 * 27 + 140 = 221 pixels, which fits a 600-high client with
            // an 81-high list. 30 entries want 950, so the window is 600 high and the list 460,
            // scrolling the rest.
            const int64_t wanted = n * kRowPitch + 140;
            const bool limited = wanted > H;
            // The composition view sits at the top right of the client area.
            ResizeWindow(int32_t(W - kWidth), 0, kWidth, int32_t(std::max<int64_t>(std::min(wanted, H), 0)));
            const int64_t listHeight = limited ? H - 140 : n * kRowPitch;
            m_list.ResizeWindow(5, 135, 240, int32_t(std::max<int64_t>(listHeight, 0)));
            m_list.ShowWindow(true);
            // The cursor on the last run of equal colours: what the pixel
            // shows most recently came from there.
            uint32_t runStart = 0;
            // runStart moves to each entry whose colour differs from the colour at runStart,
            // skipping disabled entries; the colours A, A, B, B give 2.
            for (uint32_t i = 1; i < uint32_t(n); ++i) {
                const FactorInfoIndex& entry = *m_entries.GetAt(i);
                if (entry.category == FactorInfoIndex::kDisabled) continue;
                if (entry.colour != m_entries.GetAt(runStart)->colour) runStart = i;
            }
            m_list.Relayout();
            m_list.cursor = int32_t(runStart);
            m_list.ScrollToCursor();
            m_list.SetFocus();
        } else {
            // Without entries the window keeps its place at 140 pixels high and takes the focus
            // itself, so Process does not hide it at once.
            ResizeWindow(GetX(), GetY(), kWidth, 140);
            m_list.ShowWindow(false);
            SetFocus();
        }
        CSprite& cache = m_cache;
        if (cache.HasImage()) {
            PaintHeader(factor_info::kToColourView);
            const uint32_t c = m_finalColour;
            // The swatch is drawn opaque so that a translucent colour still shows; its A value is
            // printed below.
            if (ready) cache.FillRect(5, 35, 50, 25, c | opaque);
            font.DrawRichTextA(m_title.GetText(), cache, 60, 35, 180, 23, 1, nullptr, nullptr, 128);
            const int32_t a = int32_t(c >> 24), r = int32_t((c >> 16) & 0xFF), g = int32_t((c >> 8) & 0xFF),
                          b = int32_t(c & 0xFF);
            CStr_base<64> line;
            line.Format("%%wh[10]A%3d %%c[AA0000]R%3d %%c[007700]G%3d %%c[0000FF]B%3d", a, r, g, b);
            factor_info::DrawWideLine(font, cache, line.GetText(), 5, 60, 240);
            int32_t hue = 0, sat = 0, val = 0;
            // Three swatches follow: the hue alone, the hue with the colour's saturation, and the
            // hue with its value, beside the H, S and V numbers.
            RGBToHSV(c, hue, sat, val);
            if (ready) {
                cache.FillRect(5, 85, 20, 46, HSVToRGB(hue, 256, 256) | opaque);
                cache.FillRect(25, 85, 15, 23, HSVToRGB(hue, sat, 256) | opaque);
                cache.FillRect(40, 85, 15, 16, HSVToRGB(hue, 256, val) | opaque);
            }
            line.Format("%%wh[10]H%3d S%3d V%3d", hue, sat, val);
            factor_info::DrawWideLine(font, cache, line.GetText(), 55, 85, 190);
            int32_t lh = 0, ls = 0, l = 0;
            RGBToHSL(c, lh, ls, l);
            const int32_t luma = LumaOf(c);
            if (ready) {
                cache.FillRect(25, 108, 15, 23, HSLToRGB(lh, ls, 128) | opaque);
                cache.FillRect(40, 101, 15, 15, HSLToRGB(lh, 256, l) | opaque);
                // The luma swatch repeats one byte in the red, green and blue channels, which
                // gives a grey.
                cache.FillRect(40, 116, 15, 15, opaque | uint32_t(luma) << 16 | uint32_t(luma) << 8 | uint32_t(luma));
                cache.FillRect(5, 133, 240, 2, opaque);
            }
            line.Format("%%wh[10]H%3d S%3d L%3d %%x[145]Y%3d", lh, ls, l, luma);
            factor_info::DrawWideLine(font, cache, line.GetText(), 55, 110, 190);
        }
        Invalidate();
        view = 0;
        // The draw area follows this window's page, so it is asked to predict again on every view
        // change.
        m_scene.drawWnd.repredictRequest = 1;
        return true;
    }

    // The page is capped by m_sourceKind, so asking for 2 with no other image gives 1. A height of
    // 293 leaves room for the second read-out at y 163; otherwise the height is 165.
    const int32_t s = std::min(v, m_sourceKind);
    ResizeWindow(GetX(), GetY(), kColourViewWidth, m_sourceKind > 1 ? 293 : 165);
    CSprite& cache = m_cache;
    if (cache.HasImage()) {
        PaintHeader(factor_info::kToCompositionView);
        const int32_t w = cache.GetWidth();
        // The chosen page is framed, page 1 at y 32 and page 2 at y 160, 128 apart like the hit
        // test in Process. The inside is filled with the colour PaintHeader's frame left at (3,
        // 3).
        m_scene.listCursorFrame.DrawFrame(2, s * 128 - 96, cache, w - 4, 130);
        if (ready) cache.FillRect(6, s * 128 - 92, w - 12, 122, *cache.PixelAt(3, 3));
        DrawColorReadout(cache, 5, 35, m_ownLabel.GetText(), m_finalColour, font);
        if (m_sourceKind > 1) DrawColorReadout(cache, 5, 163, m_otherLabel.GetText(), m_otherColour, font);
    }
    // The list belongs to the composition view only; the window takes the focus so that the inside
    // test in Process holds.
    m_list.ShowWindow(false);
    SetFocus();
    Invalidate();
    view = s;
    m_scene.drawWnd.repredictRequest = 1;
    return true;
}
