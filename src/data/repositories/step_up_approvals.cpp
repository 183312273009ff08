/*
 * Keeps at most one grant per approver in memory, stamped with a clock reading in milliseconds.
 * Redeeming takes the grant out of the map before its age is checked, so an attempt that comes too
 * late uses it up as well.
 */
#include "data/repositories/step_up_approvals.h"

#include <QElapsedTimer>

namespace tarlex {

StepUpApprovals::StepUpApprovals(std::function<int64_t()> monotonicMs)
    : m_now(std::move(monotonicMs))
{
    if (!m_now) {
        // The timer starts at the first reading, so a reading has no meaning alone; only the
        // difference of two counts.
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

bool approverNeedsPin(const MemberRow& member)
{
    if (member.pinHash && !member.pinHash->isEmpty())
        return true;
    return !member.withoutPin;
}

void StepUpApprovals::grant(const QString& approverId, Proof proof)
{
    if (!approverId.isEmpty())
        m_granted[approverId] = Grant { m_now(), proof };
}

std::optional<StepUpApprovals::Proof> StepUpApprovals::redeem(
    const QString& approverId, std::chrono::milliseconds lifetime)
{
    const auto found = m_granted.find(approverId);
    if (found == m_granted.end())
        return std::nullopt;
    const Grant grant = found->second;
    m_granted.erase(found);
    const int64_t age = m_now() - grant.atMs;
    // The limit itself still passes: with 120 s, an age of 120000 ms is accepted and 120001 is
    // refused.
    if (age < 0 || age > lifetime.count())
        return std::nullopt;
    return grant.proof;
}

void StepUpApprovals::clear()
{
    m_granted.clear();
}

} // namespace tarlex
