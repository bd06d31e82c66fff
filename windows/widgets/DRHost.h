#pragma once
// QRKWDRHost: the cached window that shows one draw resource.
//
// The host's cache is its canvas. It holds the resource through a connector
// (it never owns it) and renders it into the cache only when needed: each
// frame Process polls the resource's change counter, and a change is drawn at
// once when the frame draws and the window can be seen; otherwise a redraw is
// owed and the first allowed Process, or the next Paint, draws everything.
// After a render the cache goes through the colour-matrix applier, the mirror
// and the channel inversion, and optionally gets its opacity mask, so that
// the composition does not compose windows below its opaque blocks.
//
// A resource that fails to draw leaves a transparent cache: the window shows
// nothing rather than stale content. A resource destroyed while shown unlinks
// the connector itself; the cache keeps its last picture.
#include <cstdint>

#include "host/draw/DrawResource.h"
#include "windows/Window.h"
#include "windows/widgets/SelfMatrixApplier.h"

class QRKWDRHost : public CQRKWnd {
public:
    // Mirror types.
    static constexpr int32_t kMirrorNone = 0;
    static constexpr int32_t kMirrorLeftRight = 1;
    static constexpr int32_t kMirrorTopBottom = 2;
    static constexpr int32_t kMirrorBoth = 3;
    // Channel-invert bits.
    static constexpr int32_t kInvertBlue = 1;
    static constexpr int32_t kInvertGreen = 2;
    static constexpr int32_t kInvertRed = 4;
    static constexpr int32_t kInvertAlpha = 8;
    // The item index that shows the whole resource.
    static constexpr int32_t kWholeResource = -1;

    QRKWDRHost() = default;
    // The connector disconnects itself, then the window base goes.
    ~QRKWDRHost() override = default;

    // Overrides, in slot order.
    void PaintStretched(int32_t dx, int32_t dy, int32_t dw, int32_t dh, CSprite& target, int32_t sx, int32_t sy,
                        int32_t sw, int32_t sh) override;
    void Paint(int32_t dx, int32_t dy, CSprite& target, int32_t sx, int32_t sy, int32_t w, int32_t h) override;
    int32_t Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin, bool drawFrame) override;
    void MarkCells(int32_t columns, int32_t rows, uint16_t* flags, IQRKWnd** owners, tagPOINT origin) override;
    // Refreshes the children, invalidates the window and owes a full redraw.
    void Refresh() override;
    // Back to the constructed settings, disconnected, with a transparent cache.
    bool ResetContents() override;

    // Connects the resource to show (false, disconnected, when it refuses or
    // is null); a created window then owes a full redraw.
    bool SetDrawResource(IQRKDrawResource* resource);
    // Draws the resource into the whole cache and post-processes it. Part
    // flags 0 draw everything; a composite reads bit 0 as its icon and bit 1
    // as its text. Always true.
    bool RenderContent(uint32_t partFlags);

    IQRKDrawResource* GetDrawResource() const noexcept { return m_connector.GetResource(); }
    CQRKDRConnector& GetConnector() noexcept { return m_connector; }
    SelfMatrixApplier& GetApplier() noexcept { return m_applier; }
    bool IsRedrawPending() const noexcept { return m_redrawPending != 0; }

    // The settings below take effect at the next render: call Refresh to
    // show them at once.
    void SetClearBeforeDraw(bool clear) noexcept { m_clearBeforeDraw = clear ? 1 : 0; }
    bool GetClearBeforeDraw() const noexcept { return m_clearBeforeDraw != 0; }
    void SetOpacityMaskEnabled(bool enabled) noexcept { m_opacityMask = enabled ? 1 : 0; }
    bool GetOpacityMaskEnabled() const noexcept { return m_opacityMask != 0; }
    void SetMirrorType(int32_t type) noexcept { m_mirrorType = type; }
    int32_t GetMirrorType() const noexcept { return m_mirrorType; }
    void SetInvertMask(int32_t mask) noexcept { m_invertMask = mask; }
    int32_t GetInvertMask() const noexcept { return m_invertMask; }
    // -1 shows the whole resource (Draw), 0 or more that item (DrawItem).
    void SetItemIndex(int32_t index) noexcept { m_itemIndex = index; }
    int32_t GetItemIndex() const noexcept { return m_itemIndex; }

protected:
    CQRKDRConnector m_connector;
    uint8_t m_clearBeforeDraw = 0;
    uint8_t m_redrawPending = 0;
    uint8_t m_opacityMask = 0;
    int32_t m_mirrorType = kMirrorNone;
    int32_t m_invertMask = 0;
    int32_t m_itemIndex = kWholeResource;
    SelfMatrixApplier m_applier;
};
