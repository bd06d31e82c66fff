// Affine draws (see AffineMembers.inc): the affine map as the position rows of
// an 18-coefficient XY mapping matrix, (dx, dy, constant) for source x and y,
// which is exactly the 2 x 3 matrix BuildAffineMatrixFixed makes. The alpha
// row carries the opacity, (0, 0, opacity x 0x10101): the kernel's gain is
// then trunc(opacity x 0x10101 / 2^16) = opacity for 1..254, and a source
// alpha a becomes trunc(opacity x a / 256). The colour rows stay 0, so the
// kernels never take their Full level.
#include <cstdint>

#include "raster/filter/MappingMatrix.h"
#include "raster/surface/shape/FixedMatrix.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "raster/surface/sprite/Sprite.h"

namespace {

// The packed matrix of an affine draw: rows X and Y built, the alpha row the
// identity, the colour rows 0. False when the map is refused.
bool BuildAffinePacked(int32_t (&m)[18], double scaleX, double scaleY, double angle, double shearX, double shearY,
                       double moveX, double moveY, int32_t order) {
    // Every entry starts at 0, so the colour rows stay 0 and the matrix has no unset entries.
    for (int32_t& v : m) v = 0;
    // The alpha row's constant term; with its other two terms 0 the alpha row is the identity the
    // file's comment describes.
    m[8] = mapping::kAlphaOne;
    // On false the caller either clears the target or draws nothing, depending on the wrapper.
    return BuildAffineMatrixFixed(m, scaleX, scaleY, angle, shearX, shearY, moveX, moveY, order);
}

using PosKernel = void (CSprite::*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const CSprite&, int32_t,
                                    int32_t, int32_t, int32_t, int32_t, int32_t, const int32_t*);

// The matrix is built before the readiness check. When the raster is not ready nothing is drawn at
// all, and a refused map fills the target rectangle with 0 instead of keeping its old pixels.
template <PosKernel Kernel>
void DrawOverwriting(CSprite& self, int32_t x, int32_t y, int32_t w, int32_t h, int32_t cx, int32_t cy,
                     const CSprite& source, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t sx0, int32_t sy0,
                     double scaleX, double scaleY, double angle, double shearX, double shearY, double moveX,
                     double moveY, int32_t order) {
    int32_t m[18];
    const bool usable = BuildAffinePacked(m, scaleX, scaleY, angle, shearX, shearY, moveX, moveY, order);
    if (!IsRasterReady()) return;
    if (!usable) {
        self.FillRect(x, y, w, h, 0);
        return;
    }
    (self.*Kernel)(x, y, w, h, cx, cy, source, sx, sy, sw, sh, sx0, sy0, m);
}

// Opacity 0 returns before any work. A refused map draws nothing and leaves the target as it was,
// unlike DrawOverwriting. Opacity 255 keeps the identity alpha row and uses the Opaque kernel.
template <PosKernel Opaque, PosKernel Translucent>
void DrawCompositing(CSprite& self, int32_t x, int32_t y, int32_t w, int32_t h, int32_t cx, int32_t cy,
                     const CSprite& source, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t sx0, int32_t sy0,
                     uint8_t opacity, double scaleX, double scaleY, double angle, double shearX, double shearY,
                     double moveX, double moveY, int32_t order) {
    if (opacity == 0) return;
    int32_t m[18];
    if (!BuildAffinePacked(m, scaleX, scaleY, angle, shearX, shearY, moveX, moveY, order)) return;
    if (!IsRasterReady()) return;
    if (opacity == 255) {
        (self.*Opaque)(x, y, w, h, cx, cy, source, sx, sy, sw, sh, sx0, sy0, m);
        return;
    }
    // Example: opacity 128 gives 128 x 65793 = 8421504, and truncating that over 2^16 gives a gain
    // of 128. A source alpha of 200 then becomes trunc(128 x 200 / 256) = 100.
    m[8] = int32_t{opacity} * 0x10101;
    (self.*Translucent)(x, y, w, h, cx, cy, source, sx, sy, sw, sh, sx0, sy0, m);
}

}  // namespace

void CSprite::DrawAffineXYMatrix(int32_t x, int32_t y, int32_t w, int32_t h, int32_t cx, int32_t cy,
                                 const CSprite& source, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t sx0,
                                 int32_t sy0, double scaleX, double scaleY, double angle, double shearX, double shearY,
                                 double moveX, double moveY, int32_t order) {
    // The overwriting draw through the scratch kernel; DrawAffineXYMatrixOpt differs only in using
    // the tiling kernel.
    DrawOverwriting<&CSprite::XYMap18PosToScratch>(*this, x, y, w, h, cx, cy, source, sx, sy, sw, sh, sx0, sy0,
                                                    scaleX, scaleY, angle, shearX, shearY, moveX, moveY, order);
}

void CSprite::DrawAffineXYMatrixOpt(int32_t x, int32_t y, int32_t w, int32_t h, int32_t cx, int32_t cy,
                                    const CSprite& source, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                                    int32_t sx0, int32_t sy0, double scaleX, double scaleY, double angle,
                                    double shearX, double shearY, double moveX, double moveY, int32_t order) {
    DrawOverwriting<&CSprite::XYMap18PosToScratchTiling>(*this, x, y, w, h, cx, cy, source, sx, sy, sw, sh, sx0,
                                                          sy0, scaleX, scaleY, angle, shearX, shearY, moveX, moveY,
                                                          order);
}

void CSprite::DrawAffineXYMatrixBlend(int32_t x, int32_t y, int32_t w, int32_t h, int32_t cx, int32_t cy,
                                      const CSprite& source, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                                      int32_t sx0, int32_t sy0, uint8_t opacity, double scaleX, double scaleY,
                                      double angle, double shearX, double shearY, double moveX, double moveY,
                                      int32_t order) {
    // The compositing draw straight to the target: the plain kernel at full opacity and the alpha
    // kernel otherwise. The Opt variant below uses their tiling forms.
    DrawCompositing<&CSprite::XYMap18PosToTarget, &CSprite::XYMap18PosAlphaToTarget>(
        *this, x, y, w, h, cx, cy, source, sx, sy, sw, sh, sx0, sy0, opacity, scaleX, scaleY, angle, shearX, shearY,
        moveX, moveY, order);
}

void CSprite::DrawAffineXYMatrixBlendOpt(int32_t x, int32_t y, int32_t w, int32_t h, int32_t cx, int32_t cy,
                                         const CSprite& source, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                                         int32_t sx0, int32_t sy0, uint8_t opacity, double scaleX, double scaleY,
                                         double angle, double shearX, double shearY, double moveX, double moveY,
                                         int32_t order) {
    DrawCompositing<&CSprite::XYMap18PosToTargetTiling, &CSprite::XYMap18PosAlphaToTargetTiling>(
        *this, x, y, w, h, cx, cy, source, sx, sy, sw, sh, sx0, sy0, opacity, scaleX, scaleY, angle, shearX, shearY,
        moveX, moveY, order);
}
