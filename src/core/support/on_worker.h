#pragma once

// Work that must not hold the application's thread (hashing a PIN, reading or checking a
// whole file) runs on a thread of its own, and its result comes back to the application's
// thread as a queued call. Without an application (a tool with no event loop) both run at
// once on the caller's thread. A result that arrives after the application is gone is
// dropped.

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <thread>
#include <utility>

namespace tarlex {

template <class Work, class Then> void onWorker(Work work, Then then)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        then(work());
        return;
    }
    QPointer<QCoreApplication> target(application);
    std::thread([work = std::move(work), then = std::move(then), target]() mutable {
        auto result = work();
        if (target)
            QMetaObject::invokeMethod(
                target.data(),
                [then = std::move(then), result = std::move(result)]() mutable { then(std::move(result)); },
                Qt::QueuedConnection);
    }).detach();
}

} // namespace tarlex
