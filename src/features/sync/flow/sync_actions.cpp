/*
 * Forwards the screen's actions to the ports; both retries change the rows first and nudge sync
 * afterwards, so that the new cycle can find them, while a dismissal nudges nothing.
 */
#include "features/sync/flow/sync_actions.h"

#include <utility>

namespace tarlex::sync_screen {

SyncIssueActions::SyncIssueActions(SyncPorts ports)
    : m_ports(std::move(ports))
{
}

void SyncIssueActions::retry(int64_t outboxId)
{
    m_ports.retryRejected(outboxId);
    m_ports.nudgeSync();
}

int64_t SyncIssueActions::retryAll()
{
    const int64_t cleared = m_ports.retryAllRetryable();
    m_ports.nudgeSync();
    return cleared;
}

void SyncIssueActions::dismiss(int64_t outboxId)
{
    m_ports.dismissRejected(outboxId);
}

} // namespace tarlex::sync_screen
