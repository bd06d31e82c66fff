#pragma once
// Scroll bars: QRKWScrollBar (vertical) and QRKWHScrollBar (horizontal).
//
// A bar is a cached window that an owner embeds by value and creates as a
// child along one of its edges. It holds an integer range (minimum ...
// maximum), a position (the first unit in view) and a page (units in view at
// once), draws itself from four draw resources (first arrow, track, thumb,
// second arrow) into its cache, and turns presses and drags of the left
// button into new positions, which it reports to its parent with
// kQRKMsgScrollPosition (first parameter the new position). The owner sets the
// range, page and position from its own view and reads the position back; the
// bar never scrolls anything itself and never reports the owner's own calls.
//
// Geometry along the bar's axis (pixels): the first arrow takes its natural
// length from the start, the second arrow its natural length from the end,
// the track runs between them and the thumb takes the page's share of the
// track, at least 6 pixels. Products of the range and pixel lengths are made
// in 64 bits: a pixel-scrolled list of a million rows has a range far beyond
// what 32-bit products of it with a track length can hold.
//
// The vertical and the horizontal bar are the same code along a different
// axis: QRKWScrollBar_base holds everything, the two classes only name the
// axis and keep their own class-wide default resources.
#include <algorithm>
#include <cstdint>

#include "host/draw/DrawResource.h"
#include "windows/Window.h"

// The resources a bar connects when it is created without its own.
struct QRKWScrollBarDefaults {
    IQRKDrawResource* firstArrow = nullptr;
    IQRKDrawResource* track = nullptr;
    IQRKDrawResource* thumb = nullptr;
    IQRKDrawResource* secondArrow = nullptr;
};

class QRKWScrollBar_base : public CQRKWnd {
public:
    // What the held left button is doing.
    enum : int32_t {
        kDragNone = 0,
        kDragFirstArrow = 1,   // line back
        kDragTrackBefore = 2,  // page back
        kDragThumb = 3,
        kDragTrackAfter = 4,   // page forward
        kDragSecondArrow = 5,  // line forward
    };
    static constexpr int32_t kMinThumbLength = 6;
    // The widest range a bar holds: maximum - minimum + 1 stays an int32.
    static constexpr int64_t kMaxRange = INT32_MAX;

    // All values in pixels along the bar's axis, from its start.
    struct Geometry {
        int32_t arrowA = 0;       // end of the first arrow
        int32_t trackEnd = 0;     // start of the second arrow
        int32_t trackLength = 0;  // trackEnd - arrowA
        int32_t thumbTop = 0;
        int32_t thumbLength = 0;
    };

    ~QRKWScrollBar_base() override;

    // ---- window operations ----
    int32_t Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin, bool drawFrame) override;
    void ComposeCells(CSprite& screen, int32_t columns, int32_t rows, uint16_t* flags, IQRKWnd** owners,
                      tagPOINT origin) override;
    void MarkCells(int32_t columns, int32_t rows, uint16_t* flags, IQRKWnd** owners, tagPOINT origin) override;
    // False for a top-level link: a bar always belongs to an owner window.
    // Free connectors are linked to the class's published defaults first.
    bool NewWindow(int32_t x, int32_t y, int32_t width, int32_t height, CQRKWndMgr* manager, IQRKWnd* relative,
                   int32_t linkType, uint32_t drawMode, uint32_t focusRouting, bool visible, uint8_t level) override;
    void Refresh() override;
    // Values back to their constructed state (changed set), connectors free.
    bool ResetContents() override;

    // The left button's press (pressed, double-clicked or repeating) and
    // release, taken from input 0; false while the bar does not accept input.
    virtual bool PollPress(CQRKInputMgr* input);
    virtual bool PollRelease(CQRKInputMgr* input);
    // Polls the four resources and draws the parts that changed (all of them
    // when the bar is marked changed and this is a drawing frame).
    virtual void DrawParts(int32_t arrowA, int32_t thumbTop, int32_t thumbLength, int32_t trackEnd, bool drawFrame);

    // ---- owner operations ----
    // False, nothing changed, when b < a or the range b - a + 1 exceeds
    // kMaxRange. The position is clamped into [a, b] only; the bar pulls it
    // down to maximum - page + 1 itself on its next frame with the focus.
    bool SetRange(int32_t a, int32_t b);
    // False, nothing changed, outside [minimum, maximum - page + 1].
    bool SetPos(int32_t p);
    // Moves by delta, clamped into the valid positions; false, nothing
    // changed, when the page is larger than the range.
    bool ScrollBy(int32_t delta);
    // Marks the bar changed when the page differs.
    void SetPage(int32_t page) noexcept;
    void SetLineStep(int32_t step) noexcept { m_lineStep = step; }
    void SetAcceptsInput(bool accepts) noexcept { m_acceptsInput = accepts; }

    int32_t GetMin() const noexcept { return m_min; }
    int32_t GetPos() const noexcept { return m_pos; }
    int32_t GetPage() const noexcept { return m_page; }
    int32_t GetMax() const noexcept { return m_max; }
    int32_t GetLineStep() const noexcept { return m_lineStep; }
    bool AcceptsInput() const noexcept { return m_acceptsInput; }
    int32_t GetDragState() const noexcept { return m_dragState; }
    bool IsChanged() const noexcept { return m_changed; }
    bool IsHorizontal() const noexcept { return m_horizontal; }

    // The four part connectors; an owner may link its own resources before
    // creating the bar.
    CQRKDRConnector& FirstArrow() noexcept { return m_firstArrow; }
    CQRKDRConnector& Track() noexcept { return m_track; }
    CQRKDRConnector& Thumb() noexcept { return m_thumb; }
    CQRKDRConnector& SecondArrow() noexcept { return m_secondArrow; }

    // The geometry for the current size, resources and values.
    Geometry ComputeGeometry();

protected:
    QRKWScrollBar_base(bool horizontal, QRKWScrollBarDefaults& defaults) noexcept
        : m_horizontal(horizontal), m_defaults(defaults) {}

private:
    // The last valid position, maximum - page + 1, made in 64 bits and kept
    // within int32 (an owner may set any page, even 0 or a negative one).
    int64_t LastPos() const noexcept { return std::min<int64_t>(int64_t{m_max} - m_page + 1, INT32_MAX); }
    // The thumb's position and length for the position on the geometry's track.
    void PlaceThumb(Geometry& g) const noexcept;
    // Draws the parts whose flag is set (part flags of the first arrow in
    // firstFlags).
    void DrawSelected(const Geometry& g, bool firstArrow, uint32_t firstFlags, bool trackAndThumb, bool secondArrow);
    void DrawAllIfChanged();

    CQRKDRConnector m_firstArrow;
    CQRKDRConnector m_track;
    CQRKDRConnector m_thumb;
    CQRKDRConnector m_secondArrow;
    int32_t m_min = 0;
    int32_t m_pos = 0;
    int32_t m_page = 0;
    int32_t m_max = 0;
    int32_t m_dragState = kDragNone;
    tagPOINT m_dragStart{0, 0};
    tagPOINT m_lastPoint{0, 0};
    int32_t m_posAtDragStart = 0;
    bool m_changed = false;
    int32_t m_lineStep = 1;
    bool m_acceptsInput = true;
    int32_t m_minThumbLength = kMinThumbLength;
    const bool m_horizontal;
    QRKWScrollBarDefaults& m_defaults;
};

// The vertical bar: first arrow at the top, thumb top measured downwards.
class QRKWScrollBar : public QRKWScrollBar_base {
public:
    QRKWScrollBar() noexcept : QRKWScrollBar_base(false, s_defaults) {}
    // Published by the editor scene; empty until then. Bars created before
    // keep free connectors (a missing arrow counts 0 pixels).
    static QRKWScrollBarDefaults& Defaults() noexcept { return s_defaults; }

private:
    static QRKWScrollBarDefaults s_defaults;
};

// The horizontal bar: first arrow at the left, the thumb top is its left edge.
class QRKWHScrollBar : public QRKWScrollBar_base {
public:
    QRKWHScrollBar() noexcept : QRKWScrollBar_base(true, s_defaults) {}
    static QRKWScrollBarDefaults& Defaults() noexcept { return s_defaults; }

private:
    static QRKWScrollBarDefaults s_defaults;
};
