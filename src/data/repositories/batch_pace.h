#pragma once

// The size of the next batch of a build that runs beside the till (derived data filled in on
// a worker, one transaction a batch): aimed at a transaction of kTargetNs (or the target
// given), from how long the last one took for its size, growing at most fourfold at a time and kept between the
// smallest and the largest size, so that a sale that waits for one waits a few milliseconds at most.

#include <QtGlobal>

#include <algorithm>
#include <cstdint>

namespace tarlex {

class BatchPace {
public:
    static constexpr qint64 kTargetNs = 8'000'000;

    BatchPace(int64_t first, int64_t smallest, int64_t largest, qint64 targetNs = kTargetNs)
        : m_size(std::clamp(first, smallest, largest))
        , m_smallest(smallest)
        , m_largest(largest)
        , m_targetNs(targetNs)
    {
    }

    int64_t size() const { return m_size; }

    // After a batch of size() that took `ns`.
    void took(qint64 ns)
    {
        const double scaled = double(m_size) * double(m_targetNs) / double(std::max<qint64>(ns, 1));
        m_size = std::clamp(int64_t(std::min(scaled, double(m_size) * 4)), m_smallest, m_largest);
    }

private:
    int64_t m_size;
    int64_t m_smallest;
    int64_t m_largest;
    qint64 m_targetNs;
};

} // namespace tarlex
