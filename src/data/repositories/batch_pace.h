#pragma once

// The size of the next batch of a build that runs beside the till (derived data filled in on
// a worker, one transaction a batch), bounded by the time a batch holds the writer rather than
// by a fixed count of rows: each batch is measured, and the next takes as many rows as the
// last one's rate says fit in kTargetNs (or the target given). A batch that ran long is
// followed at once by one scaled down to fit; one that ran short by one at most twice as large,
// so that a step of growth never overshoots by more than the rate changed meanwhile. The
// target lies well under the 8 ms a sale may wait, since batches of one size spread (a cold
// page, a page split, the log's pages). The size stays between the smallest and the largest,
// and never below one row: a build whose rows all run long still goes on a row at a time.

#include <QtGlobal>

#include <algorithm>
#include <cstdint>

namespace tarlex {

class BatchPace {
public:
    static constexpr qint64 kTargetNs = 3'000'000;

    BatchPace(int64_t first, int64_t smallest, int64_t largest, qint64 targetNs = kTargetNs)
        : m_smallest(std::max<int64_t>(smallest, 1))
        , m_largest(std::max(largest, m_smallest))
        , m_targetNs(std::max<qint64>(targetNs, 1))
    {
        m_size = std::clamp(first, m_smallest, m_largest);
    }

    int64_t size() const { return m_size; }
    qint64 targetNs() const { return m_targetNs; }

    // After a batch of size() that took `ns`.
    void took(qint64 ns) { took(m_size, ns); }

    // After a batch of `rows` (fewer than size() when the rows ran out or were left out) that
    // took `ns`: the rate is that of the rows written.
    void took(int64_t rows, qint64 ns)
    {
        const double rate = double(std::max<int64_t>(rows, 1)) / double(std::max<qint64>(ns, 1));
        const double fit = rate * double(m_targetNs);
        const double grown = double(std::max<int64_t>(m_size, 1)) * 2;
        m_size = std::clamp(int64_t(std::min(fit, grown)), m_smallest, m_largest);
    }

private:
    int64_t m_size = 1;
    int64_t m_smallest;
    int64_t m_largest;
    qint64 m_targetNs;
};

} // namespace tarlex
