#include "data/repositories/step_up_approvals.h"

#include <QElapsedTimer>

namespace tarlex {

StepUpApprovals::StepUpApprovals(std::function<int64_t()> monotonicMs)
    : m_now(std::move(monotonicMs))
{
    if (!m_now) {
        m_now = [] {
            static QElapsedTimer since = [] {
                QElapsedTimer timer;
                timer.start();
                return timer;
            }();
            return static_cast<int64_t>(since.elapsed());
        };
    }
}

void StepUpApprovals::grant(const QString& approverId)
{
    if (!approverId.isEmpty())
        m_granted[approverId] = m_now();
}

bool StepUpApprovals::redeem(const QString& approverId)
{
    const auto found = m_granted.find(approverId);
    if (found == m_granted.end())
        return false;
    const int64_t age = m_now() - found->second;
    m_granted.erase(found);
    return age >= 0 && age <= kGrantLifetime.count();
}

void StepUpApprovals::clear()
{
    m_granted.clear();
}

} // namespace tarlex
