/*
 * Keeps the state that the parts of the cloud sync share and publishes it to listeners. set()
 * stores a status and hands it to notify(), which calls the registered listeners; after disposal
 * the status is still stored, but nobody hears it. The constructor fills in a clock and a timer
 * factory where none are given, so later code uses them without asking.
 */
#include "services/sync/cloud_sync_core.h"

#include <QDebug>

#include <algorithm>

namespace tarlex {

QString headCheckText(HeadCheck check)
{
    switch (check) {
    case HeadCheck::triggered:
        return QStringLiteral("HeadCheck.triggered");
    case HeadCheck::upToDate:
        return QStringLiteral("HeadCheck.upToDate");
    case HeadCheck::skipped:
        return QStringLiteral("HeadCheck.skipped");
    case HeadCheck::unsupported:
        return QStringLiteral("HeadCheck.unsupported");
    case HeadCheck::failed:
        return QStringLiteral("HeadCheck.failed");
    }
    return {};
}

QString branchSwitchPushText(BranchSwitchPush push)
{
    switch (push) {
    case BranchSwitchPush::done:
        return QStringLiteral("BranchSwitchPush.done");
    case BranchSwitchPush::pending:
        return QStringLiteral("BranchSwitchPush.pending");
    case BranchSwitchPush::offline:
        return QStringLiteral("BranchSwitchPush.offline");
    case BranchSwitchPush::failed:
        return QStringLiteral("BranchSwitchPush.failed");
    }
    return {};
}

std::chrono::milliseconds syncTimerDelay(SyncDuration delay)
{
    const int64_t us = std::max<int64_t>(0, delay.count());
    // Rounds up to whole milliseconds: 1500 µs gives 2 ms, 1 µs gives 1 ms, and zero or a negative
    // delay gives 0.
    return std::chrono::milliseconds((us + 999) / 1000);
}

bool syncServerUnreachable(DeviceApiErrorKind kind)
{
    return kind == DeviceApiErrorKind::network || kind == DeviceApiErrorKind::timeout;
}

CloudSyncCore::CloudSyncCore(CloudSyncParts parts, std::function<std::weak_ptr<void>()> owner)
    : m_parts(std::move(parts))
    , m_owner(std::move(owner))
    , m_random(std::random_device {}())
{
    // A given clock is only borrowed and must outlive this object; the fallback is owned here, and
    // m_monotonic just points to it.
    if (m_parts.monotonic) {
        m_monotonic = m_parts.monotonic;
    } else {
        m_ownStopwatch = std::make_unique<Stopwatch>();
        m_monotonic = m_ownStopwatch.get();
    }
    if (!m_parts.timers)
        m_parts.timers = app_state::qtTimerFactory();
}

double CloudSyncCore::draw()
{
    if (m_parts.random)
        return m_parts.random();
    return std::uniform_real_distribution<double>(0.0, 1.0)(m_random);
}

void CloudSyncCore::report(const QString& error)
{
    if (m_parts.reportError)
        m_parts.reportError(error);
    else
        qWarning() << "Cloud-Sync:" << error;
}

int64_t CloudSyncCore::pendingNow()
{
    try {
        return m_parts.outbox->countPending();
    } catch (const std::exception& error) {
        report(error);
        return m_status.pending;
    }
}

int CloudSyncCore::watch(StatusListener listener)
{
    const int id = m_nextListener++;
    // The listener is called before it is stored, so a status published from inside this first
    // call does not reach it.
    listener(m_status);
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void CloudSyncCore::unwatch(int id)
{
    m_listeners.erase(id);
}

void CloudSyncCore::set(SyncStatus status)
{
    m_status = std::move(status);
    if (m_run.disposed)
        return;
    notify();
}

void CloudSyncCore::notify()
{
    if (m_run.disposed)
        return;
    // A listener may unwatch (or watch) while it hears the status.
    const std::map<int, StatusListener> listeners = m_listeners;
    for (const auto& [id, listener] : listeners) {
        // The loop runs over a copy, and this lookup skips a listener removed meanwhile. One that
        // calls set() starts a nested round; the rest of this round then hears the newer status.
        if (m_listeners.count(id))
            listener(m_status);
    }
}

} // namespace tarlex
