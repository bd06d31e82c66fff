#pragma once
// The flood fills' queue of scan jobs: a ring of jobs, emptied by every fill
// and never shrunk. It belongs to a raster workspace (RasterWorkspace.h), so
// that two workspaces never fill through the same queue.
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

// "Row y, columns left..right, next to the filled span left..right of row
// y - dir" (see FloodFill.cpp).
struct ScanJob {
    int32_t y;
    int32_t left;
    int32_t right;
    int32_t dir;
};

// Jobs are taken oldest first, so the fill spreads out breadth-first and the
// queue holds its front rather than every side branch it passed on the way
// (a depth-first stack keeps those, and on noisy regions grows with the area).
class CSpanQueue {
public:
    CSpanQueue() noexcept = default;
    ~CSpanQueue() { std::free(m_jobs); }
    CSpanQueue(const CSpanQueue&) = delete;
    CSpanQueue& operator=(const CSpanQueue&) = delete;

    void Clear() noexcept {
        m_head = 0;
        m_count = 0;
        m_peak = 0;
    }
    bool Empty() const noexcept { return m_count == 0; }
    uint32_t Count() const noexcept { return m_count; }
    ScanJob Take() noexcept {
        const ScanJob job = m_jobs[m_head];
        m_head = (m_head + 1) & (m_capacity - 1);
        --m_count;
        return job;
    }
    void Push(int32_t y, int32_t left, int32_t right, int32_t dir) {
        if (m_count == m_capacity) Grow();
        m_jobs[(m_head + m_count) & (m_capacity - 1)] = ScanJob{y, left, right, dir};
        if (++m_count > m_peak) m_peak = m_count;
    }
    // Keeps only the jobs for which keep() is true, in their order.
    template <class Keep>
    void Filter(const Keep& keep) noexcept {
        const uint32_t mask = m_capacity - 1;
        uint32_t kept = 0;
        for (uint32_t i = 0; i < m_count; ++i) {
            const ScanJob& job = m_jobs[(m_head + i) & mask];
            if (keep(job)) m_jobs[(m_head + kept++) & mask] = job;
        }
        m_count = kept;
    }
    uint64_t PeakBytes() const noexcept { return uint64_t{m_peak} * sizeof(ScanJob); }
    uint64_t CapacityBytes() const noexcept { return uint64_t{m_capacity} * sizeof(ScanJob); }
    const ScanJob* Storage() const noexcept { return m_jobs; }

    void Swap(CSpanQueue& other) noexcept {
        std::swap(m_jobs, other.m_jobs);
        std::swap(m_head, other.m_head);
        std::swap(m_count, other.m_count);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_peak, other.m_peak);
    }

    // Back to the start-up state: no jobs, nothing reserved.
    void Release() noexcept {
        std::free(m_jobs);
        m_jobs = nullptr;
        m_head = m_count = m_capacity = m_peak = 0;
    }

private:
    struct Ring {
        ScanJob* jobs;
        uint32_t capacity;
    };

    // Doubles the ring (a power of two), the jobs moved to its start in order;
    // on failure the queue stays as it was.
    void Grow() {
        const Ring grown = Grown(m_jobs, m_head, m_count, m_capacity);
        std::free(m_jobs);
        m_jobs = grown.jobs;
        m_head = 0;
        m_capacity = grown.capacity;
    }
    // The doubled ring holding the count jobs from head on. Takes and gives
    // values only, never the queue's address, so that a queue the fill keeps
    // as a local object stays in registers.
    static Ring Grown(const ScanJob* jobs, uint32_t head, uint32_t count, uint32_t capacity) {
        const uint64_t wanted = capacity == 0 ? 1024 : uint64_t{capacity} * 2;
        if (wanted > (uint64_t{1} << 28)) throw std::bad_alloc();
        auto* grown = static_cast<ScanJob*>(std::malloc(wanted * sizeof(ScanJob)));
        if (grown == nullptr) throw std::bad_alloc();
        for (uint32_t i = 0; i < count; ++i) grown[i] = jobs[(head + i) & (capacity - 1)];
        return Ring{grown, static_cast<uint32_t>(wanted)};
    }

    ScanJob* m_jobs = nullptr;
    uint32_t m_head = 0;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
    uint32_t m_peak = 0;
};
