// Whether the processor runs the 512-bit rows. Compiled as every other file
// (the rows themselves are in RowsAvx512.cpp), so the check runs anywhere.
#include "raster/blend/Avx512Rows.h"

#if defined(OC_BLEND_AVX512)
namespace blend::avx512 {

// __builtin_cpu_supports also asks whether the system saves the 512-bit and
// mask registers; __builtin_cpu_init makes it safe during static
// initialisation.
const bool kAvailable = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0 &&
           __builtin_cpu_supports("avx512vl") != 0 && __builtin_cpu_supports("avx512vbmi") != 0;
}();

}  // namespace blend::avx512
#endif
