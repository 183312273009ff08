#pragma once

#include "data/db/database.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <deque>
#include <exception>
#include <memory>
#include <mutex>

namespace tarlex::answer_handover {

// A logging category as Q_LOGGING_CATEGORY declares it.
using Category = const QLoggingCategory& (*)();

// How a worker that writes on a connection of its own hands its finished jobs to the thread
// that owns the screens' connection. `Shared` holds `mutex`, `drainQueued`, `finished` (a deque
// of shared jobs) and `owner` (the owner's Database, null once it has gone); a job holds
// `committed`, the tables its commits wrote, and `deliver()`, its answer.

// On the owner's thread: the tables first, in one announcement, so that what the answers wake
// reads the jobs' writes; then the answers in order. An answer may end the worker (and its
// owner): nothing but `shared` is used from here.
template <class Shared> void drain(const std::shared_ptr<Shared>& shared, Category category)
{
    decltype(shared->finished) done;
    Database* owner = nullptr;
    {
        const std::lock_guard lock(shared->mutex);
        shared->drainQueued = false;
        done.swap(shared->finished);
        owner = shared->owner;
    }
    TableSet tables;
    for (const auto& job : done)
        tables.insert(job->committed.begin(), job->committed.end());
    if (owner && !tables.empty()) {
        try {
            owner->markWritten(tables);
        } catch (const std::exception& error) {
            qCWarning(category, "change listener: %s", error.what());
        }
    }
    for (const auto& job : done) {
        try {
            job->deliver();
        } catch (const std::exception& error) {
            qCWarning(category, "answer: %s", error.what());
        } catch (...) {
            qCWarning(category, "answer: unknown error");
        }
    }
}

// With shared->mutex held: one drain queued on the owner's thread for what has finished.
template <class Shared> void queueDrain(const std::shared_ptr<Shared>& shared, Category category)
{
    if (shared->drainQueued || shared->finished.empty() || !QCoreApplication::instance())
        return;
    shared->drainQueued = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [shared, category] { drain(shared, category); }, Qt::QueuedConnection);
}

} // namespace tarlex::answer_handover
