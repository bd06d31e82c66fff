/*
 * Implements a scroll bar's geometry, input handling and cached drawing, shared by the vertical
 * and horizontal classes. Each frame, Process computes the part boundaries from the window size
 * and the two arrows' natural lengths. While the bar has the focus or a drag is running, it turns
 * left-button presses and pointer motion into a new position and reports it to the parent.
 * DrawParts then redraws only the parts whose resource changed, or all of them once the bar is
 * marked changed. Owner setters only mark the bar changed; the cache is repainted on the next
 * drawing frame or compose pass.
 */
#include "windows/widgets/ScrollBar.h"

#include <algorithm>

#include "foundation/util/Saturate.h"
#include "host/InputMgr.h"

// One default set per axis; every bar holds a reference to its class's set, so defaults published
// later are still picked up by NewWindow.
QRKWScrollBarDefaults QRKWScrollBar::s_defaults;
QRKWScrollBarDefaults QRKWHScrollBar::s_defaults;

namespace {

// A resource's natural length along the axis; a free connector, or a resource
// without a natural size, takes no room.
int32_t NaturalLength(const CQRKDRConnector& c, bool horizontal) {
    IQRKDrawResource* r = c.GetResource();
    if (r == nullptr) return 0;
    // Negative sizes count as 0, so a part never shifts the track backwards.
    return std::max(0, horizontal ? r->GetWidth() : r->GetHeight());
}


}  // namespace

// The connectors are members declared first arrow, track, thumb, second
// arrow, so they are destroyed (and disconnected) in the reverse order.
QRKWScrollBar_base::~QRKWScrollBar_base() = default;

// Example: height 200 with two 16-pixel arrows gives arrowA 16, trackEnd 184 and trackLength 168.
QRKWScrollBar_base::Geometry QRKWScrollBar_base::ComputeGeometry() {
    Geometry g;
    g.arrowA = NaturalLength(m_firstArrow, m_horizontal);
    const int64_t size = m_horizontal ? m_width : m_height;
    g.trackEnd = SaturateToInt32(size - NaturalLength(m_secondArrow, m_horizontal));
    g.trackLength = SaturateToInt32(int64_t{g.trackEnd} - g.arrowA);
    PlaceThumb(g);
    return g;
}

void QRKWScrollBar_base::PlaceThumb(Geometry& g) const noexcept {
    const int64_t range = int64_t{m_max} - m_min + 1;
    const int64_t offset = int64_t{m_pos} - m_min;
    // Example: trackLength 100, range 0..99, page 10, position 20, arrowA 16 gives length 10 and
    // top 36.
    int64_t length = int64_t{g.trackLength} * m_page / range;
    int64_t top = offset * g.trackLength / range + g.arrowA;
    if (length < m_minThumbLength) {
        length = m_minThumbLength;
        // The shortened track keeps a clamped thumb inside it. Example: range 1000, page 10 and
        // trackLength 100 give length 1, raised to 6; at offset 500 the top is 95*500/1000 + 16 =
        // 63.
        top = (int64_t{g.trackLength} - m_minThumbLength + 1) * offset / range + g.arrowA;
    }
    // Cuts the thumb at the second arrow, for instance when the page exceeds the range.
    if (top + length > g.trackEnd) length = g.trackEnd - top;
    g.thumbTop = SaturateToInt32(top);
    g.thumbLength = SaturateToInt32(length);
}

int32_t QRKWScrollBar_base::Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin,
                                    bool drawFrame) {
    int32_t result = IQRKWnd::Process(input, focus, mouse, origin, drawFrame);
    // A bar with one value or none, or an inactive one, neither takes input nor draws.
    if (m_min < m_max && m_active) {
        Geometry g = ComputeGeometry();
        if (focus == this || m_dragState != kDragNone) {
            // Both flags are taken on every such frame: while the bar has the
            // focus it owns the left button, wherever the pointer is.
            const bool pressed = PollPress(input);
            const bool released = PollRelease(input);
            tagPOINT p = mouse;
            ParentToClient(&p);
            const int32_t along = m_horizontal ? p.x : p.y;
            const int32_t across = m_horizontal ? p.y : p.x;
            const int32_t acrossSize = m_horizontal ? m_height : m_width;
            int64_t n = m_pos;
            // Only the thickness is checked; a press beyond either end of the axis falls into the
            // arrow branches.
            if (pressed && across >= 0 && across < acrossSize) {
                // A held button steps again on every repeat, but only while
                // the pointer stays over the part where the press began.
                auto step = [&](int32_t state, int64_t delta) {
                    if (m_dragState == kDragNone) m_dragState = state;
                    if (m_dragState == state) n = int64_t{m_pos} + delta;
                };
                // Boundaries are tested in order along the axis, so each press lands on exactly
                // one part.
                if (along < g.arrowA) {
                    step(kDragFirstArrow, -int64_t{m_lineStep});
                } else if (along < g.thumbTop) {
                    step(kDragTrackBefore, -int64_t{m_page});
                } else if (int64_t{along} < int64_t{g.thumbTop} + g.thumbLength) {
                    // A press on the thumb moves nothing; it records the grab point and position
                    // that the drag is measured from.
                    if (m_dragState == kDragNone) {
                        m_dragState = kDragThumb;
                        m_dragStart = p;
                        m_lastPoint = p;
                        m_posAtDragStart = m_pos;
                    }
                } else if (along < g.trackEnd) {
                    step(kDragTrackAfter, int64_t{m_page});
                } else {
                    step(kDragSecondArrow, int64_t{m_lineStep});
                }
            }
            // A release ends any drag state, even one begun in the same frame.
            if (released) {
                m_dragState = kDragNone;
            } else if (m_dragState == kDragThumb) {
                const int32_t last = m_horizontal ? m_lastPoint.x : m_lastPoint.y;
                // The track-length test keeps the division below from dividing by zero or a
                // negative length.
                if (along != last && g.trackLength > 0) {
                    // The position follows the pointer's distance from the
                    // grab point, rounded to the nearest unit (halves away
                    // from the grab point). 64 bits: the range times a few
                    // hundred pixels already passes 2^31 for long lists.
                    const int32_t start = m_horizontal ? m_dragStart.x : m_dragStart.y;
                    const int64_t range = int64_t{m_max} - m_min + 1;
                    int64_t d = range * (int64_t{along} - start);
                    if (along < start)
                        d -= g.trackLength / 2;
                    else
                        d += g.trackLength / 2;
                    // Example: range 1000, track 100, pointer 3 pixels past the grab: d = 3000 +
                    // 50 = 3050, giving +30; at 3 pixels before it gives -30 (division truncates
                    // toward zero).
                    n = int64_t{m_posAtDragStart} + d / g.trackLength;
                    m_lastPoint = p;
                }
            }
            // If the page exceeds the range, LastPos falls below the minimum and the result is the
            // minimum.
            n = std::max<int64_t>(m_min, std::min(n, LastPos()));
            if (n != m_pos) {
                m_pos = int32_t(n);
                // Only moves made here are reported; the owner's setters never send this message.
                if (m_parent != nullptr) m_parent->OnMessage(this, kQRKMsgScrollPosition, m_pos, 0, nullptr);
                m_changed = true;
                // Recomputes the thumb so DrawParts below draws it at the new position in this
                // frame.
                PlaceThumb(g);
            }
        }
        DrawParts(g.arrowA, g.thumbTop, g.thumbLength, g.trackEnd, drawFrame);
    }
    // Bit 0 of the result reports that the bar holds the focus.
    if (focus == this) result |= 1;
    return result;
}

bool QRKWScrollBar_base::PollPress(CQRKInputMgr* input) {
    // Button 0 is the left button; the take call consumes the event, so no other window sees it.
    return m_acceptsInput && input != nullptr && input->TakePressedOrDoubleOrRepeat(0);
}

bool QRKWScrollBar_base::PollRelease(CQRKInputMgr* input) {
    return m_acceptsInput && input != nullptr && input->TakeReleased(0);
}

void QRKWScrollBar_base::DrawSelected(const Geometry& g, bool firstArrow, uint32_t firstFlags, bool trackAndThumb,
                                      bool secondArrow) {
    // The cache's own size sets the parts' extent, so drawing matches the surface being painted.
    const int32_t w = m_cache.GetWidth(), h = m_cache.GetHeight();
    const int32_t size = m_horizontal ? w : h;
    const int32_t across = m_horizontal ? h : w;
    // (start along the axis, length along it) to the cache rectangle.
    auto draw = [&](CQRKDRConnector& c, int32_t start, int32_t length, uint32_t flags) {
        IQRKDrawResource* r = c.GetResource();
        if (r == nullptr) return;
        if (m_horizontal)
            r->Draw(start, 0, length, across, m_cache, flags, &c);
        else
            r->Draw(0, start, across, length, m_cache, flags, &c);
    };
    if (firstArrow) draw(m_firstArrow, 0, g.arrowA, firstFlags);
    if (trackAndThumb) {
        // Always together, so that a moved thumb leaves no trace on the track.
        draw(m_track, g.arrowA, SaturateToInt32(int64_t{g.trackEnd} - g.arrowA), 0);
        draw(m_thumb, g.thumbTop, g.thumbLength, 0);
    }
    // The second arrow fills from trackEnd to the cache's end rather than using its natural
    // length.
    if (secondArrow) draw(m_secondArrow, g.trackEnd, SaturateToInt32(int64_t{size} - g.trackEnd), 0);
}

void QRKWScrollBar_base::DrawParts(int32_t arrowA, int32_t thumbTop, int32_t thumbLength, int32_t trackEnd,
                                   bool drawFrame) {
    CQRKDRConnector* parts[4] = {&m_firstArrow, &m_track, &m_thumb, &m_secondArrow};
    int32_t change[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        IQRKDrawResource* r = parts[i]->GetResource();
        uint8_t extra = 0;
        if (r != nullptr) r->PollChange(*parts[i], drawFrame, change[i], extra);
    }
    const bool anyChange = (change[0] | change[1] | change[2] | change[3]) != 0;
    // Without a resource change, a changed bar waits for a drawing frame before repainting.
    if (!anyChange && (!m_changed || !drawFrame)) return;
    Geometry g;
    g.arrowA = arrowA;
    g.thumbTop = thumbTop;
    g.thumbLength = thumbLength;
    g.trackEnd = trackEnd;
    // A bar marked changed draws the whole first arrow: its cache may hold
    // nothing of it yet.
    const uint32_t firstFlags = m_changed ? 0u : uint32_t(change[0]);
    DrawSelected(g, change[0] != 0 || m_changed, firstFlags, change[1] != 0 || change[2] != 0 || m_changed,
                 change[3] != 0 || m_changed);
    m_changed = false;
    // The window is invalidated after any redraw so its cells are composed again.
    Invalidate();
}

void QRKWScrollBar_base::DrawAllIfChanged() {
    if (!m_changed) return;
    // Geometry is recomputed here because this path runs outside Process.
    DrawSelected(ComputeGeometry(), true, 0, true, true);
    m_changed = false;
    Invalidate();
}

void QRKWScrollBar_base::ComposeCells(CSprite& screen, int32_t columns, int32_t rows, uint16_t* flags,
                                      IQRKWnd** owners, tagPOINT origin) {
    // The cache must be current before it is composed onto the screen.
    DrawAllIfChanged();
    ComposeCellsFromCache(screen, columns, rows, flags, owners, origin);
}

void QRKWScrollBar_base::MarkCells(int32_t columns, int32_t rows, uint16_t* flags, IQRKWnd** owners,
                                   tagPOINT origin) {
    // Draws first so a pending change reaches the cache before the cells are marked.
    DrawAllIfChanged();
    MarkOwnedCells(columns, rows, flags, owners, origin);
}

bool QRKWScrollBar_base::NewWindow(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager,
                                   IQRKWnd* relative, int32_t linkType, uint32_t drawMode, uint32_t focusRouting,
                                   bool visible, uint8_t level) {
    // Refused before any connector is linked, so a rejected call leaves the bar untouched.
    if (linkType == kQRKLinkTopLevel) return false;
    if (!m_firstArrow.IsLinked() && m_defaults.firstArrow != nullptr) m_firstArrow.Connect(m_defaults.firstArrow);
    if (!m_track.IsLinked() && m_defaults.track != nullptr) m_track.Connect(m_defaults.track);
    if (!m_thumb.IsLinked() && m_defaults.thumb != nullptr) m_thumb.Connect(m_defaults.thumb);
    if (!m_secondArrow.IsLinked() && m_defaults.secondArrow != nullptr)
        m_secondArrow.Connect(m_defaults.secondArrow);
    m_dragState = kDragNone;
    // The default resources stay connected even when the base creation fails.
    if (!CQRKWnd::NewWindow(x, y, width, height, manager, relative, linkType, drawMode, focusRouting, visible, level))
        return false;
    m_minThumbLength = kMinThumbLength;
    return true;
}

// Forces a full repaint on the next drawing frame or compose pass.
void QRKWScrollBar_base::Refresh() {
    CQRKWnd::Refresh();
    m_changed = true;
}

bool QRKWScrollBar_base::ResetContents() {
    m_lineStep = 1;
    m_min = m_pos = m_page = m_max = 0;
    m_dragState = kDragNone;
    m_acceptsInput = true;
    m_changed = true;
    // Disconnected connectors take their class defaults again at the next NewWindow.
    m_firstArrow.Disconnect();
    m_secondArrow.Disconnect();
    m_track.Disconnect();
    m_thumb.Disconnect();
    return true;
}

bool QRKWScrollBar_base::SetRange(int32_t a, int32_t b) {
    // A wider range would not fit maximum - minimum + 1 into an int32.
    if (b < a || int64_t{b} - a + 1 > kMaxRange) return false;
    if (a != m_min || b != m_max) m_changed = true;
    m_min = a;
    m_max = b;
    m_pos = std::clamp(m_pos, a, b);
    return true;
}

bool QRKWScrollBar_base::SetPos(int32_t p) {
    // The upper bound is LastPos, so the page must be set before the position it allows.
    if (p < m_min || p > LastPos()) return false;
    if (p != m_pos) m_changed = true;
    m_pos = p;
    return true;
}

bool QRKWScrollBar_base::ScrollBy(int32_t delta) {
    int64_t n = int64_t{m_pos} + delta;
    const int64_t last = LastPos();
    if (n >= m_min && n <= last) {
        // A zero delta leaves the bar unmarked.
        if (delta != 0) m_changed = true;
        m_pos = int32_t(n);
        return true;
    }
    n = std::max<int64_t>(m_min, std::min(n, last));
    if (n > last) return false;  // the page is larger than the range
    if (n != m_pos) m_changed = true;
    m_pos = int32_t(n);
    return true;
}

void QRKWScrollBar_base::SetPage(int32_t page) noexcept {
    // Any value is stored, including 0 or a negative page, which LastPos handles.
    if (page != m_page) m_changed = true;
    m_page = page;
}
