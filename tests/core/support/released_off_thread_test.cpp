/*
 * Checks on which thread a value shared through shareReleasedOffThread is destroyed. Figures
 * writes the destroying thread into an atomic that outlives it, and the tests drop the last
 * reference once on the application's thread and once on another thread. In the first case the
 * release must move to a pool worker; in the second it happens in place.
 */
#include "core/support/released_off_thread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <thread>

namespace tarlex {
namespace released_off_thread_test {
namespace {

// Records the thread its last copy is destroyed on.
struct Figures {
    std::shared_ptr<std::atomic<QThread*>> freedOn;
    bool moved = false;
    explicit Figures(std::shared_ptr<std::atomic<QThread*>> on)
        : freedOn(std::move(on))
    {
    }
    Figures(Figures&& other) noexcept
        : freedOn(other.freedOn)
    {
        // A moved-from object stays silent in its destructor. Otherwise the temporary passed to
        // shareReleasedOffThread would record a thread while the shared value is still alive.
        other.moved = true;
    }
    ~Figures()
    {
        if (!moved)
            freedOn->store(QThread::currentThread());
    }
};

TEST(ReleasedOffThread, TheLastReferenceLetGoOnTheApplicationsThreadIsFreedOnAWorker)
{
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    auto freedOn = std::make_shared<std::atomic<QThread*>>(nullptr);
    std::shared_ptr<const Figures> shown = shareReleasedOffThread(Figures(freedOn));
    std::shared_ptr<const Figures> kept = shown;
    shown.reset();
    EXPECT_EQ(freedOn->load(), nullptr) << "a holder is left";
    kept.reset();
    // The release runs as a task in the global pool, so the result may only be read once the pool
    // is idle.
    QThreadPool::globalInstance()->waitForDone();
    ASSERT_NE(freedOn->load(), nullptr);
    EXPECT_NE(freedOn->load(), QCoreApplication::instance()->thread());
}

TEST(ReleasedOffThread, TheLastReferenceLetGoOnAWorkerIsFreedThere)
{
    auto freedOn = std::make_shared<std::atomic<QThread*>>(nullptr);
    std::shared_ptr<const Figures> shared = shareReleasedOffThread(Figures(freedOn));
    QThread* worker = nullptr;
    // Moving the pointer into the lambda makes it the last reference, and mutable is needed to
    // reset it. The join comes before worker is read.
    std::thread([&worker, held = std::move(shared)]() mutable {
        worker = QThread::currentThread();
        held.reset();
    }).join();
    EXPECT_EQ(freedOn->load(), worker);
}

} // namespace
} // namespace released_off_thread_test
} // namespace tarlex
