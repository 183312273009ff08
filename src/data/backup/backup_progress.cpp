/*
 * Keeps one share per running build and tells the listeners their mean. Workers call the function
 * made by `reporter`, which queues each share to the application's thread; there `set` stores it
 * and `notify` passes on the new mean. The maps have no lock, so the other calls belong on that
 * thread too.
 */
#include "data/backup/backup_progress.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>

namespace tarlex::backup {

int BackupBuildProgress::start()
{
    const int build = ++m_next;
    m_builds[build] = 0.0;
    notify();
    return build;
}

void BackupBuildProgress::end(int build)
{
    // Ending a build twice erases nothing the second time and notifies nobody.
    if (m_builds.erase(build) > 0)
        notify();
}

std::function<void(double)> BackupBuildProgress::reporter(int build, double from, double to)
{
    // Needs an owning shared_ptr; without one the weak pointer is empty and reports are dropped.
    std::weak_ptr<BackupBuildProgress> weak = weak_from_this();
    return [weak, build, from, to](double share) {
        // From 0.2 to 0.8, a share of 0.5 gives 0.5; a share of 1.5 counts as 1 and gives 0.8.
        const double at = from + std::clamp(share, 0.0, 1.0) * (to - from);
        QCoreApplication* application = QCoreApplication::instance();
        if (!application) {
            if (const std::shared_ptr<BackupBuildProgress> progress = weak.lock())
                progress->set(build, at);
            return;
        }
        QMetaObject::invokeMethod(
            application,
            [weak, build, at] {
                if (const std::shared_ptr<BackupBuildProgress> progress = weak.lock())
                    progress->set(build, at);
            },
            Qt::QueuedConnection);
    };
}

std::optional<double> BackupBuildProgress::value() const
{
    if (m_builds.empty())
        return std::nullopt;
    double sum = 0;
    for (const auto& [build, share] : m_builds)
        sum += share;
    // The mean can fall: a build at 0.8 joined by a new one at 0 gives 0.4.
    return sum / double(m_builds.size());
}

Subscription BackupBuildProgress::listen(Listener listener)
{
    const int id = ++m_nextListener;
    m_listeners[id] = std::move(listener);
    std::weak_ptr<BackupBuildProgress> weak = weak_from_this();
    return Subscription([weak, id] {
        if (const std::shared_ptr<BackupBuildProgress> progress = weak.lock())
            progress->m_listeners.erase(id);
    });
}

void BackupBuildProgress::set(int build, double share)
{
    const auto it = m_builds.find(build);
    // A report that arrives after its build ended, or one that would go back, changes nothing.
    if (it == m_builds.end() || share <= it->second)
        return;
    it->second = share;
    notify();
}

void BackupBuildProgress::notify()
{
    const std::optional<double> now = value();
    // A listener may end its listening while it hears the news.
    std::vector<Listener> listeners;
    for (const auto& [id, listener] : m_listeners)
        listeners.push_back(listener);
    // A listener removed during this loop still hears this value through its copy.
    for (const Listener& listener : listeners)
        listener(now);
}

} // namespace tarlex::backup
