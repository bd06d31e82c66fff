#pragma once
// Compositing rows with 256-bit vectors.
//
// Each row here does eight pixels a step with exactly the bytes of the SSE2
// row and the scalar rule it stands beside, and returns how many pixels it did
// (fewer than 8 are left; the rows that keep their stores within 32-byte
// blocks, AlignedSteps in Avx2Lanes.h, need not stop at a multiple of 8); the
// caller finishes the row with its SSE2 or scalar loop.
// The rows live in source files of their own, compiled with -mavx2 and kept
// out of unity batches, and run only where Available() says the processor has
// AVX2. Those files include nothing but this header, Avx2Lanes.h (whose
// helpers have internal linkage) and the standard headers it needs: an inline
// function of a shared header compiled there could be the copy the linker
// keeps, and would then run AVX2 code on any processor.
//
// OC_BLEND_AVX2 is set by the build where those files get -mavx2; elsewhere
// the rows do not exist and Available() is false.
#include <cstddef>
#include <cstdint>

namespace blend::avx2 {

#if defined(OC_BLEND_AVX2)

// Whether the processor and the system run AVX2, found once at start-up. It
// reads false until then, which only means the SSE2 rows run.
extern const bool kAvailable;
inline bool Available() noexcept { return kAvailable; }

// Source over destination, the Alpha kind (SourceOverRowSse2 in KernelFrame.h):
// at full opacity, and with an opacity of 1..254.
int32_t SourceOverRow(uint32_t* d, const uint32_t* s, int32_t n) noexcept;
int32_t SourceOverOpacityRow(uint32_t* d, const uint32_t* s, int32_t n, uint32_t opacity) noexcept;

// The source-over coverage span (coverage::LayOverRun): the colour 0xRRGGBB
// laid over every pixel at one alpha a of 1..255.
int32_t LayOverRow(uint32_t* d, int32_t n, uint32_t colour, uint32_t a) noexcept;

// n copies of value from d on, 32 bytes a store (any n): the first eight
// unaligned, then aligned stores up to the last 32-byte boundary, and the last
// eight unaligned only where the run does not end on one. A run of plain
// stores is bound by how fast they retire, and aligned 32-byte stores retire
// half as many as 16-byte ones.
void FillRow(uint32_t* d, int32_t n, uint32_t value) noexcept;
// FillRow on `rows` rows from d, stride pixels apart (a rectangle's rows).
void FillRows(uint32_t* d, int32_t n, int32_t rows, ptrdiff_t stride, uint32_t value) noexcept;

// The Immediate rows of Add and Sub: every byte min(255, d + s) or
// max(0, d - s); a transparent source pixel keeps its pixel, and the bytes in
// keepAlways always keep theirs (ArithRules.h).
int32_t AddSaturateRow(uint32_t* d, const uint32_t* s, int32_t n, uint32_t keepAlways) noexcept;
int32_t SubClampRow(uint32_t* d, const uint32_t* s, int32_t n, uint32_t keepAlways) noexcept;

// Mul Immediate and Mul Merge (BlendMul.cpp, MulImmediateRowSse2 and
// MulMergeRowSse2 in ArithRules.h), full or colour-only form; the Merge rows at
// full opacity and with an opacity of 1..254.
int32_t MulImmediateRow(uint32_t* d, const uint32_t* s, int32_t n, bool colourOnly) noexcept;
int32_t MulMergeRow(uint32_t* d, const uint32_t* s, int32_t n, bool colourOnly) noexcept;
int32_t MulMergeOpacityRow(uint32_t* d, const uint32_t* s, int32_t n, bool colourOnly, uint32_t opacity) noexcept;

#else

inline bool Available() noexcept { return false; }

#endif

}  // namespace blend::avx2
