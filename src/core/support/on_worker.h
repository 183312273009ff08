#pragma once

// Work that must not hold the application's thread (hashing a PIN, reading or checking a
// whole file) runs on a thread of Qt's global pool, and its result comes back to the
// application's thread as a queued call. Without an application (a tool with no event loop)
// both run at once on the caller's thread.
//
// The application waits for the global pool's work to end before it goes, so no worker
// outlives it and touches the program's globals while they are torn down; a result that is
// still queued then is dropped with the application's events, on the application's thread.

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <memory>
#include <utility>

namespace tarlex {

template <class Work, class Then> void onWorker(Work work, Then then)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        then(work());
        return;
    }
    struct Job {
        Work work;
        Then then;
    };
    // Shared, so that the pool's copyable task can carry work and a callback that are not.
    auto job = std::make_shared<Job>(Job { std::move(work), std::move(then) });
    QPointer<QCoreApplication> target(application);
    QThreadPool::globalInstance()->start([job, target] {
        auto result = job->work();
        // The callback moves into the queued call, so that what it holds is released on the
        // application's thread.
        if (target)
            QMetaObject::invokeMethod(
                target.data(),
                [then = std::move(job->then), result = std::move(result)]() mutable { then(std::move(result)); },
                Qt::QueuedConnection);
    });
}

} // namespace tarlex
