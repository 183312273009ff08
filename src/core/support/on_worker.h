#pragma once

// Work that must not hold the application's thread (hashing a PIN, reading or checking a
// whole file) runs on a thread of Qt's global pool, and its result comes back to the
// application's thread as a queued call. Without an application (a tool with no event loop)
// both run at once on the caller's thread.
//
// The application waits for the global pool's work to end before it goes, so no worker
// outlives it. The callback itself is never carried by the queued call: it stays with a
// child of the application until the result arrives. A result still queued when the
// application goes is then dropped without releasing what the callback holds under Qt's
// lock of the posted events (a database released there would wait for its own readers,
// which wait for that lock); the callback goes with the application's children instead.

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <memory>
#include <unordered_map>
#include <utility>

namespace tarlex {

namespace on_worker_detail {

// The callbacks of the work under way, by job; touched on the application's thread only.
class PendingCallbacks final : public QObject {
public:
    explicit PendingCallbacks(QCoreApplication& application)
        : QObject(&application)
    {
        setObjectName(objectNameOfKind());
    }

    static PendingCallbacks& of(QCoreApplication& application)
    {
        QObject* found = application.findChild<QObject*>(objectNameOfKind(), Qt::FindDirectChildrenOnly);
        return found ? *static_cast<PendingCallbacks*>(found) : *new PendingCallbacks(application);
    }

    void keep(const void* key, std::shared_ptr<void> callback) { m_callbacks.emplace(key, std::move(callback)); }
    void release(const void* key) { m_callbacks.erase(key); }

private:
    static QString objectNameOfKind() { return QStringLiteral("tarlex-pending-worker-callbacks"); }

    std::unordered_map<const void*, std::shared_ptr<void>> m_callbacks;
};

} // namespace on_worker_detail

template <class Work, class Then> void onWorker(Work work, Then then)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        then(work());
        return;
    }
    on_worker_detail::PendingCallbacks& pending = on_worker_detail::PendingCallbacks::of(*application);
    auto callback = std::make_shared<Then>(std::move(then));
    const void* key = callback.get();
    pending.keep(key, callback);
    std::weak_ptr<Then> weakCallback = callback;
    // Shared, so that the pool's copyable task can carry work that is not.
    auto task = std::make_shared<Work>(std::move(work));
    QPointer<QObject> target(&pending);
    QThreadPool::globalInstance()->start([task, target, weakCallback, key] {
        auto result = (*task)();
        if (target)
            QMetaObject::invokeMethod(
                target.data(),
                [target, weakCallback, key, result = std::move(result)]() mutable {
                    std::shared_ptr<Then> callback = weakCallback.lock();
                    if (!callback)
                        return;
                    if (target)
                        static_cast<on_worker_detail::PendingCallbacks*>(target.data())->release(key);
                    (*callback)(std::move(result));
                },
                Qt::QueuedConnection);
    });
}

} // namespace tarlex
