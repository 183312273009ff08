// What the screen benchmarks share: an application that times every event its loop hands out
// (the longest one is how long a stretch held the window), and a window dressed as the
// program dresses its own (texts of a locale, its theme, no animations).
#pragma once

#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QString>
#include <QWidget>

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace tarlex::bench {

class LoopTimingApplication final : public QApplication {
public:
    // With `nameSlowest`, the slowest event's receiver and type are kept as well: that costs a
    // string per event, so only the benchmarks that print it ask for it.
    LoopTimingApplication(int& argc, char** argv, bool nameSlowest = false)
        : QApplication(argc, argv)
        , m_nameSlowest(nameSlowest)
    {
        // TARLEX_BENCH_STACKS=<ms>: an event held longer than that raises SIGUSR1 on this
        // thread once, for a debugger that runs the benchmark to print the stack held.
        if (const char* stacks = std::getenv("TARLEX_BENCH_STACKS"))
            startStackWatch(std::atoi(stacks));
        // TARLEX_BENCH_SLOW=<ms>: every event held longer than that is written to stderr with
        // the events sent inside it that took an eighth of it or more (a window's paint and
        // the widgets it painted), with the start and end on the monotonic clock, to be laid
        // beside a profile (perf record -k CLOCK_MONOTONIC, perf report --time).
        if (const char* slow = std::getenv("TARLEX_BENCH_SLOW"))
            m_slowMs = std::atof(slow);
    }
    ~LoopTimingApplication() override
    {
        m_watchStop = true;
        if (m_watch.joinable())
            m_watch.join();
    }

    bool notify(QObject* receiver, QEvent* event) override
    {
        // Events sent from inside a handler are part of the outer handler's stretch.
        if (m_depth++ > 0) {
            if (m_slowMs <= 0) {
                const bool handled = QApplication::notify(receiver, event);
                --m_depth;
                return handled;
            }
            return notifyInner(receiver, event);
        }
        QElapsedTimer timer;
        timer.start();
        const int64_t started = nowNs();
        m_eventStart = started;
        // Read before it is handled, which may delete it.
        const QEvent::Type type = event->type();
        // Named before it is handled: the handler may delete the receiver.
        QString what;
        if (m_nameSlowest) {
            what = QString::fromLatin1(receiver->metaObject()->className()) + QLatin1Char(' ') + receiver->objectName()
                + QStringLiteral(" event ") + QString::number(int(event->type()));
        }
        const bool handled = QApplication::notify(receiver, event);
        --m_depth;
        m_eventStart = 0;
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        if (m_slowMs > 0) {
            if (ms >= m_slowMs) {
                std::fprintf(stderr, "slow event %.2f ms: %s [%lld..%lld ns]\n", ms, qPrintable(nameOf(receiver, type)),
                    static_cast<long long>(started), static_cast<long long>(nowNs()));
                for (const QString& inner : m_inner)
                    std::fprintf(stderr, "    %s\n", qPrintable(inner));
            }
            m_inner.clear();
        }
        if (ms > m_longestMs) {
            m_longestMs = ms;
            m_longestName = std::move(what);
        }
        if (!isPainting(type) && ms > m_longestWorkMs)
            m_longestWorkMs = ms;
        return handled;
    }

    double longestMs() const { return m_longestMs; }
    const QString& longestName() const { return m_longestName; }
    // The longest event that was not a paint of the window (its layout and drawing, whose cost
    // is the same for any size of the data), since the last takeLongest.
    double longestWorkMs() const { return m_longestWorkMs; }
    // The longest event since the last call, and a fresh start for the next stretch.
    double takeLongest()
    {
        m_longestName.clear();
        m_longestWorkMs = 0;
        return std::exchange(m_longestMs, 0.0);
    }

private:
    static QString nameOf(QObject* receiver, QEvent::Type type)
    {
        return QString::fromLatin1(receiver->metaObject()->className()) + QLatin1Char(' ') + receiver->objectName()
            + QStringLiteral(" event ") + QString::number(int(type));
    }
    // An event sent inside another, timed for the slow events' account.
    bool notifyInner(QObject* receiver, QEvent* event)
    {
        const int depth = m_depth;
        // Named before it is handled: the handler may delete the receiver.
        const QString what = nameOf(receiver, event->type());
        const int64_t start = nowNs();
        const bool handled = QApplication::notify(receiver, event);
        --m_depth;
        const double ms = static_cast<double>(nowNs() - start) / 1e6;
        if (ms >= m_slowMs / 8)
            m_inner.push_back(QString(2 * (depth - 1), u' ') + what + QStringLiteral(" %1 ms").arg(ms, 0, 'f', 2));
        return handled;
    }
    static int64_t nowNs()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void startStackWatch(int thresholdMs)
    {
        const pthread_t loop = pthread_self();
        m_watch = std::thread([this, loop, thresholdMs] {
            int64_t signalled = 0;
            while (!m_watchStop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                const int64_t start = m_eventStart;
                if (start != 0 && start != signalled && nowNs() - start > int64_t(thresholdMs) * 1'000'000) {
                    signalled = start;
                    pthread_kill(loop, SIGUSR1);
                }
            }
        });
    }
    static bool isPainting(QEvent::Type type)
    {
        return type == QEvent::Paint || type == QEvent::UpdateRequest || type == QEvent::UpdateLater
            || type == QEvent::LayoutRequest;
    }

    bool m_nameSlowest;
    double m_slowMs = 0;
    // The inner events of the present outer one worth writing, in the order they ended.
    std::vector<QString> m_inner;
    std::atomic<int64_t> m_eventStart { 0 };
    std::atomic<bool> m_watchStop { false };
    std::thread m_watch;
    int m_depth = 0;
    double m_longestMs = 0;
    double m_longestWorkMs = 0;
    QString m_longestName;
};

// Texts of `localeTag`, the light theme of that locale and no animations, at `size`.
inline void dressBenchWindow(QWidget& window, const QString& localeTag, QSize size)
{
    const AppLocale locale = AppLocale::fromTag(localeTag);
    new LocalizationScope(lookupAppLocalizations(locale), &window);
    ui::applyTheme(window, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, locale));
    ui::setReduceMotion(window, true);
    window.resize(size);
}

// Runs the event loop for `ms` milliseconds, handing out every event it gets.
inline void runFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Runs the event loop until `done` holds or `limitMs` passed (then says what it gave up waiting
// for); the milliseconds it took.
inline double runUntil(const std::function<bool()>& done, const char* what, int limitMs = 120'000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < limitMs)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!done())
        std::fprintf(stderr, "gave up waiting for %s\n", what);
    return double(t.nsecsElapsed()) / 1e6;
}

// Tells perf to start or stop taking samples ("enable", "disable"), where TARLEX_BENCH_PERF_CTL
// names the control fifo of `perf record --control=fifo:...` (started with --delay=-1), and
// waits until perf has taken the command where TARLEX_BENCH_PERF_ACK names its ack fifo: perf
// takes a command a while after it is written. Nothing without the control fifo.
inline void sendPerfCommand(const char* command)
{
    const QByteArray path = qgetenv("TARLEX_BENCH_PERF_CTL");
    if (path.isEmpty())
        return;
    if (std::FILE* fifo = std::fopen(path.constData(), "w")) {
        std::fprintf(fifo, "%s\n", command);
        std::fclose(fifo);
    }
    const QByteArray ack = qgetenv("TARLEX_BENCH_PERF_ACK");
    if (std::FILE* fifo = ack.isEmpty() ? nullptr : std::fopen(ack.constData(), "r")) {
        char line[16];
        std::fgets(line, sizeof line, fifo);
        std::fclose(fifo);
    }
}

} // namespace tarlex::bench
