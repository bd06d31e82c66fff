#pragma once
// Compositing rows with 512-bit vectors, sixteen pixels a step.
//
// Each row gives exactly the bytes of the AVX2, SSE2 and scalar rows it stands
// before, and does the whole row: the pixels before the first 64-byte boundary
// of d and after the last whole step are unaligned steps of sixteen that
// overlap the steps beside them, and a row shorter than sixteen pixels is one
// masked step, so no access leaves the row. The rows live in a source file of
// their own, compiled with the AVX-512 flags and kept out of unity batches (as
// the AVX2 rows, see Avx2Rows.h), and run only where Available() says the
// processor has the instructions they use: AVX-512 F, BW, VL and VBMI (the
// byte lookups across two registers).
//
// A kernel has a row here only where it beats the kernel's AVX2 row on the
// same pixels (bench/raster_kernel_forms_bench times both forms side by side).
// Mul Immediate has none: its 512-bit row won no case in every build (beyond
// the caches it was level or up to a fifth slower; in them it took 0.82 to 0.96
// of the AVX2 row's time in one build and 1.12 to 1.25 in another).
//
// OC_BLEND_AVX512 is set by the build where that file gets its flags;
// elsewhere the rows do not exist and Available() is false.
#include <cstdint>

namespace blend::avx512 {

#if defined(OC_BLEND_AVX512)

// Whether the processor and the system run these rows, found once at
// start-up; false until then, which only means the narrower rows run.
extern const bool kAvailable;
inline bool Available() noexcept { return kAvailable; }

// The source-over coverage span (coverage::LayOverRun): the colour 0xRRGGBB
// laid over each of the n pixels at one alpha a of 1..255. unionRow is the
// union table's row of a (AlphaUnionTable + (a << 8)), which the row reads
// through byte lookups held in registers.
void LayOverRow(uint32_t* d, int32_t n, uint32_t colour, uint32_t a, const uint16_t* unionRow) noexcept;

// Source over (DrawAlpha: SourceOverRow of Avx2Rows.h), without or with an
// opacity of 1..254, over all n pixels.
void SourceOverRow(uint32_t* d, const uint32_t* s, int32_t n) noexcept;
void SourceOverOpacityRow(uint32_t* d, const uint32_t* s, int32_t n, uint32_t opacity) noexcept;

#else

inline bool Available() noexcept { return false; }

#endif

}  // namespace blend::avx512
