#pragma once
// The processor time this process has used, for tests that bound how much
// work a call may do (a runaway loop, an allocation ahead of the data): unlike
// the clock on the wall it does not grow while other programs hold the
// processors, so a loaded machine cannot fail such a test.
#include <time.h>

namespace testsupport {

inline double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

}  // namespace testsupport
