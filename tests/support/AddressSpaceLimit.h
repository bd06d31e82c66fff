#pragma once
// Limits the process's address space to what it uses now plus `headroom`
// bytes, so that a test (in a child process of its own) can make a large
// allocation fail for want of memory. False when the current size cannot be
// read or the limit cannot be set.
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>

namespace testsupport {

inline bool LimitAddressSpaceToCurrentPlus(uint64_t headroom) {
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    if (pages <= 0) return false;
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = static_cast<rlim_t>(pages) * 4096 + static_cast<rlim_t>(headroom);
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

}  // namespace testsupport
