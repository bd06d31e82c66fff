/*
 * Keeps a cached picture of one draw resource up to date and hands it to the base window for
 * painting. Process polls the resource's change counter and either renders into the cache at once
 * or records an owed redraw. Paint and PaintStretched settle any owed redraw before blitting, and
 * Refresh forces one. RenderContent draws, post-processes and then rebuilds or drops the opacity
 * mask that MarkCells reads.
 */
#include "windows/widgets/DRHost.h"

#include "raster/surface/sprite/RasterLibrary.h"

void QRKWDRHost::PaintStretched(int32_t dx, int32_t dy, int32_t dw, int32_t dh, CSprite& target, int32_t sx,
                                int32_t sy, int32_t sw, int32_t sh) {
    if (!IsCreated() || !m_visible) return;
    // An owed redraw is settled with part flags 0, so the whole resource is drawn before the base
    // blits the cache.
    if (m_redrawPending != 0) RenderContent(0);
    CQRKWnd::PaintStretched(dx, dy, dw, dh, target, sx, sy, sw, sh);
}

void QRKWDRHost::Paint(int32_t dx, int32_t dy, CSprite& target, int32_t sx, int32_t sy, int32_t w, int32_t h) {
    if (!IsCreated() || !m_visible) return;
    if (m_redrawPending != 0) RenderContent(0);
    CQRKWnd::Paint(dx, dy, target, sx, sy, w, h);
}

int32_t QRKWDRHost::Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin, bool drawFrame) {
    // Bit 0 when this window is the focus window (the cached window's pass).
    const int32_t result = CQRKWnd::Process(input, focus, mouse, origin, drawFrame);
    // An inactive window keeps the base pass but polls and renders nothing.
    if (!m_active) return result;
    // A hidden window cannot be seen either: its change waits, and showing it
    // refreshes it anyway.
    const bool allow = drawFrame && m_visible && IsOnScreen(origin);
    int32_t changed = 0;
    // Only the whole-resource mode polls the change counter; an item view is redrawn only when a
    // redraw is owed.
    if (m_itemIndex == kWholeResource && m_connector.IsLinked()) {
        uint8_t spare = 0;
        m_connector.GetResource()->PollChange(m_connector, allow, changed, spare);
    }
    // Nothing changed and nothing owed: the cache stays as it is.
    if (changed == 0 && m_redrawPending == 0) return result;
    if (allow) {
        // A pending redraw always redraws everything.
        RenderContent(m_redrawPending != 0 ? 0u : uint32_t(changed));
    } else {
        // For example, a change polled on a frame with drawFrame false sets the debt; the next
        // allowed Process then renders with flags 0, not with the polled bits.
        m_redrawPending = 1;
    }
    return result;
}

void QRKWDRHost::MarkCells(int32_t columns, int32_t rows, uint16_t* flags, IQRKWnd** owners, tagPOINT origin) {
    // With the mask on, the cache decides which cells are opaque and hide the windows below;
    // without it, the window marks the cells it owns.
    if (m_opacityMask != 0) {
        MarkOpaqueCells(m_cache, columns, rows, flags, owners, origin);
    } else {
        MarkOwnedCells(columns, rows, flags, owners, origin);
    }
}

void QRKWDRHost::Refresh() {
    CQRKWnd::Refresh();
    Invalidate();
    m_redrawPending = 1;
}

bool QRKWDRHost::ResetContents() {
    m_clearBeforeDraw = 0;
    m_redrawPending = 0;
    m_opacityMask = 0;
    m_mirrorType = kMirrorNone;
    m_invertMask = 0;
    m_itemIndex = kWholeResource;
    m_applier.Reset();
    m_connector.Disconnect();
    if (IsRasterReady()) {
        m_cache.FillRect(0, 0, m_cache.GetWidth(), m_cache.GetHeight(), 0);
        // The old mask would call the cleared blocks opaque.
        m_cache.DropOpacityMask();
        // The screen must lose the old picture too.
        Invalidate();
    }
    return true;
}

bool QRKWDRHost::SetDrawResource(IQRKDrawResource* resource) {
    if (!m_connector.Connect(resource)) return false;
    if (m_cache.HasImage()) Refresh();
    return true;
}

bool QRKWDRHost::RenderContent(uint32_t partFlags) {
    const bool ready = IsRasterReady();
    const int32_t width = m_cache.GetWidth(), height = m_cache.GetHeight();
    // Clearing first makes the pixels the resource leaves untouched transparent instead of last
    // frame's.
    if (m_clearBeforeDraw != 0 && ready) m_cache.FillRect(0, 0, width, height, 0);
    bool ok = false;
    if (IQRKDrawResource* resource = m_connector.GetResource(); resource != nullptr) {
        ok = m_itemIndex == kWholeResource ? resource->Draw(0, 0, width, height, m_cache, partFlags, &m_connector)
                                           : resource->DrawItem(m_itemIndex, 0, 0, width, height, m_cache);
    }
    if (ok) {
        m_applier.Apply(m_cache, 0, 0, width, height);
        // Only the low two bits select the mirror (3 is both axes), and only the four channel bits
        // invert; for example, mask 5 inverts blue and red.
        if (m_mirrorType != 0 && ready) m_cache.Mirror(0, 0, width, height, m_mirrorType & 3);
        if (m_invertMask != 0 && ready) m_cache.InvertChannels(0, 0, width, height, uint32_t(m_invertMask) & 15u);
    } else if (ready) {
        m_cache.FillRect(0, 0, width, height, 0);
    }
    Invalidate();
    // The mask is built after post-processing so it matches the final pixels; without the option
    // it is dropped so no stale mask claims opacity.
    if (m_opacityMask != 0) {
        m_cache.BuildOpacityMask();
    } else {
        m_cache.DropOpacityMask();
    }
    // The debt is cleared even when the draw failed, because the cache was then cleared to
    // transparent.
    m_redrawPending = 0;
    return true;
}
