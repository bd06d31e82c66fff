#pragma once
// Limits and the pixel format of the path-guided warps (CSprite::DiagramTransform
// and its sisters, raster/filter/WarpMembers.inc).
#include <cstdint>

class CSprite;

// A replacement-map pixel that holds a source position: this bit set, x in
// quarter pixels at bits 15-29, y at bits 0-14.
inline constexpr uint32_t kReplacementMapPoint = 0x40000000u;

// The map pixel for the source position (x / 2^k, y / 2^k) pixels, x and y
// given in 1 / 2^k pixel (k = 0, 1 or 2); whole pixels are taken modulo 8192.
constexpr uint32_t EncodeReplacementPoint(uint64_t x, uint64_t y, uint32_t k) noexcept {
    const uint64_t mask = (uint64_t(1) << (13 + k)) - 1;
    return kReplacementMapPoint | static_cast<uint32_t>(((x & mask) << (17 - k)) | ((y & mask) << (2 - k)));
}

// The most cells along either axis of a warp whose cell count follows the
// lengths of its paths: twice the longest side of the destination and the
// source sprite. A path drawn over its canvases keeps its one cell per pixel
// well within that; a path far larger than both (its sides can reach 2^28
// pixels) would otherwise ask for a mesh of up to 2^56 cells. Past the limit
// the mesh is simply coarser, its cells larger than a pixel.
uint32_t WarpMeshLimit(const CSprite& destination, const CSprite& source) noexcept;

// The same for the two-path replacement map at precision k: 2^k cells per
// pixel of twice the destination's longest side. (A map cell finer than the
// destination's pixels is overwritten by its neighbours anyway.)
uint32_t WarpMapMeshLimit(const CSprite& destination, uint32_t k) noexcept;

// The widest and tallest source rectangle, in whole pixels, that the
// single-path map writes onto this destination: the 8192 pixels a map can
// name, or twice the destination's longest side when that is more.
uint32_t WarpMapSourceLimit(const CSprite& destination) noexcept;
