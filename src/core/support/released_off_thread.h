#pragma once

// A large value shared read-only between providers and screens (the figures of a report
// range, with a row for every product sold in it) is freed by whichever holder lets it go
// last. On the application's thread that free holds the window: tens of milliseconds for a
// busy month, at the moment a member switches or a screen closes. A value shared through
// `shareReleasedOffThread` is freed on a thread of Qt's global pool instead when its last
// reference goes on the application's thread, and where it goes elsewhere (a worker, or no
// application at all), at once.
//
// The value is immutable and nobody holds it any more when it is freed, so the thread that
// frees it shares nothing with the others; the application waits for the pool's work before
// it ends.

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <memory>
#include <utility>

namespace tarlex {

template <class T> std::shared_ptr<const T> shareReleasedOffThread(T value)
{
    return std::shared_ptr<const T>(new T(std::move(value)), [](const T* shared) {
        QCoreApplication* application = QCoreApplication::instance();
        if (!application || QThread::currentThread() != application->thread()) {
            delete shared;
            return;
        }
        QThreadPool::globalInstance()->start([shared] { delete shared; });
    });
}

} // namespace tarlex
