/*
 * Resolves a sprite reference and draws a rectangle of the sprite it names with the stored draw
 * mode, level and colour parameters. Draw blits one-to-one when the destination size equals the
 * source size and stretches otherwise. DrawPart draws a window of the source rectangle. The
 * setters and Reset store the fields and increment the change counter so connected holders see the
 * change.
 */
#include "host/draw/SpriteInfo.h"

CSprite* ResolveSpriteReference(CQRKSpriteMgr& reference) {
    switch (reference.GetKind()) {
        case CQRKSpriteMgr::kLinked: return reference.GetLink().Get();
        case CQRKSpriteMgr::kSharedLazy:
            // A lazy reference that cannot be resolved yields null, and the callers draw nothing.
            if (!reference.ResolveShared()) return nullptr;
            return reference.GetSprite();
        default: return reference.GetSprite();
    }
}

void QRKWDRSpriteInfo::SetSprite(const CQRKSpriteMgr& reference, uint32_t drawMode, uint8_t drawLevel) {
    m_reference = reference;
    const CSprite* sprite = ResolveSpriteReference(m_reference);
    sourceX = 0;
    sourceY = 0;
    // The source size is taken from the sprite resolved at this moment. Unlike in Reset, flag is
    // left as it was.
    sourceWidth = sprite != nullptr ? sprite->GetWidth() : 0;
    sourceHeight = sprite != nullptr ? sprite->GetHeight() : 0;
    mode = drawMode;
    level = drawLevel;
    colourParameter1 = 0;
    colourParameter2 = 0;
    m_changes.Increment();
}

void QRKWDRSpriteInfo::SetSpriteRect(CQRKSpriteMgr reference, int32_t x, int32_t y, int32_t w, int32_t h,
                                     uint32_t drawMode, uint8_t drawLevel, uint32_t colourParameter, int32_t hue,
                                     int32_t saturation, int32_t value, uint8_t rectFlag) {
    m_reference = reference;
    sourceX = x;
    sourceY = y;
    sourceWidth = w;
    sourceHeight = h;
    mode = drawMode;
    level = drawLevel;
    colourParameter1 = colourParameter;
    // Each amount keeps only its low 9 bits, so a hue of -1 is stored as 0x1FF.
    colourParameter2 = (uint32_t(hue) & 0x1FFu) << 18 | (uint32_t(saturation) & 0x1FFu) << 9 | (uint32_t(value) & 0x1FFu);
    flag = rectFlag;
    m_changes.Increment();
}

bool QRKWDRSpriteInfo::Reset() {
    m_reference.Reset();
    sourceX = sourceY = sourceWidth = sourceHeight = 0;
    mode = kDefaultMode;
    level = kDefaultLevel;
    colourParameter1 = 0;
    colourParameter2 = 0;
    flag = 0;
    m_changes.Increment();
    return true;
}

bool QRKWDRSpriteInfo::Draw(int32_t x, int32_t y, int32_t w, int32_t h, CSprite& target, uint32_t,
                            CQRKDRConnector*) {
    const CSprite* sprite = ResolveSpriteReference(m_reference);
    if (sprite == nullptr) return false;
    // Only an exact size match uses the unscaled blit.
    if (w == sourceWidth && h == sourceHeight) {
        target.BlitByMode(x, y, *sprite, sourceX, sourceY, w, h, mode, level, colourParameter1, colourParameter2);
    } else {
        target.BlitByModeStretched(x, y, w, h, *sprite, sourceX, sourceY, sourceWidth, sourceHeight, mode, level,
                                   colourParameter1, colourParameter2);
    }
    return true;
}

namespace {

// One axis of DrawPart: the destination start and the drawn length of the
// window that starts at `offset` into a source of `length`. False when
// nothing can be drawn. 64-bit sums: the destination moves by -offset and
// offset + size may pass 2^31.
bool PartAxis(int32_t position, int32_t size, int32_t offset, int32_t length, int64_t& start, int64_t& drawn,
              int64_t& cut) {
    // cut is how far into the source the window begins; a negative offset cuts nothing.
    cut = offset > 0 ? offset : 0;
    // An offset at or past the source length leaves nothing to draw.
    if (cut >= length) return false;
    start = position;
    int64_t room = size;
    if (offset < 0) {
        // For example, position 10, size 50 and offset -20 give start 30 and room 30. Only a
        // negative room fails.
        start -= offset;
        room += offset;
        if (room < 0) return false;
    }
    // For example, offset 15, length 40 and size 50 give cut 15 and drawn 25, since 15 + 50 passes
    // 40.
    drawn = cut + room > length ? length - cut : room;
    return true;
}

}  // namespace

bool QRKWDRSpriteInfo::DrawPart(int32_t x, int32_t y, int32_t w, int32_t h, CSprite& target, int32_t sx,
                                int32_t sy) {
    const CSprite* sprite = ResolveSpriteReference(m_reference);
    if (sprite == nullptr) return false;
    int64_t dx, dw, cx, dy, dh, cy;
    if (!PartAxis(x, w, sx, sourceWidth, dx, dw, cx)) return false;
    if (!PartAxis(y, h, sy, sourceHeight, dy, dh, cy)) return false;
    // The source starts at the rectangle origin plus the cut on each axis.
    target.BlitByMode(SaturateToInt32(dx), SaturateToInt32(dy), *sprite, SaturateToInt32(sourceX + cx),
                      SaturateToInt32(sourceY + cy), SaturateToInt32(dw), SaturateToInt32(dh), mode, level, colourParameter1,
                      colourParameter2);
    return true;
}
