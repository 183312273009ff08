/*
 * Stands in for the Windows print calls: each one logs itself through note, then returns a
 * scripted or fixed result. InlinePrintRunner raises a flag while it runs work, and note reads it
 * to count calls made on the application's thread outside such work. One mutex guards the log, the
 * thread list and the taking of write results, so calls may come from several threads.
 */
#include "support/fake_win32_print_api.h"

#include <QCoreApplication>

namespace tarlex::test {

using namespace printing;

namespace {

// Kept per thread, so work running on one thread does not cover a call made on another.
thread_local bool t_insidePrintWork = false;

} // namespace

// Runs both functions before returning and leaves the context unused. The flag is down again when
// `then` runs, so a Windows call made there on the application's thread counts as misplaced.
void InlinePrintRunner::run(std::function<void()> work, std::function<void()> then, QObject*)
{
    ++runs;
    t_insidePrintWork = true;
    work();
    t_insidePrintWork = false;
    then();
}

bool InlinePrintRunner::insideWork()
{
    return t_insidePrintWork;
}

void FakeWin32PrintApi::note(const QString& call)
{
    // Without an application object, or on another thread, a call is logged but not counted as
    // misplaced.
    const bool onAppThread
        = QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    if (onAppThread && !InlinePrintRunner::insideWork()) {
        ++m_misplaced;
    }
    // Both lists grow under the same lock, so entries at the same index belong to the same call.
    const std::lock_guard lock(m_mutex);
    m_log.push_back(call);
    m_threads.push_back(QThread::currentThread());
}

QStringList FakeWin32PrintApi::log() const
{
    const std::lock_guard lock(m_mutex);
    return m_log;
}

std::vector<QThread*> FakeWin32PrintApi::threads() const
{
    const std::lock_guard lock(m_mutex);
    return m_threads;
}

// Each scripted result is used once, unlike the results of the open and start calls, which repeat.
// With two results queued, a third write of 300 bytes answers ok(300).
WinCall FakeWin32PrintApi::nextWrite(const QByteArray& bytes)
{
    const std::lock_guard lock(m_mutex);
    if (writeResults.empty()) {
        return WinCall::ok(static_cast<std::uint64_t>(bytes.size()));
    }
    const WinCall next = writeResults.front();
    writeResults.pop_front();
    return next;
}

std::vector<WinSpoolPrinter> FakeWin32PrintApi::enumPrinters()
{
    note(QStringLiteral("EnumPrinters"));
    return printers;
}

WinCall FakeWin32PrintApi::openPrinter(const QString& name)
{
    note(QStringLiteral("OpenPrinter ") + name);
    return openPrinterResult;
}

// The handle is ignored here and in the other calls that take one; only the log shows the order of
// opening, writing and closing.
WinCall FakeWin32PrintApi::startDocRaw(std::uint64_t)
{
    note(QStringLiteral("StartDoc"));
    return startDocResult;
}

WinCall FakeWin32PrintApi::startPage(std::uint64_t)
{
    note(QStringLiteral("StartPage"));
    return startPageResult;
}

WinCall FakeWin32PrintApi::writePrinter(std::uint64_t, const QByteArray& bytes)
{
    note(QStringLiteral("WritePrinter ") + QString::number(bytes.size()));
    return nextWrite(bytes);
}

WinCall FakeWin32PrintApi::endPage(std::uint64_t)
{
    note(QStringLiteral("EndPage"));
    return WinCall::ok(1);
}

WinCall FakeWin32PrintApi::endDoc(std::uint64_t)
{
    note(QStringLiteral("EndDoc"));
    return WinCall::ok(1);
}

void FakeWin32PrintApi::closePrinter(std::uint64_t)
{
    note(QStringLiteral("ClosePrinter"));
}

std::vector<WinSerialPort> FakeWin32PrintApi::serialPorts()
{
    note(QStringLiteral("SerialPorts"));
    return ports;
}

WinCall FakeWin32PrintApi::openPort(const QString& port)
{
    note(QStringLiteral("CreateFile ") + port);
    return openPortResult;
}

WinCall FakeWin32PrintApi::setWriteTimeout(std::uint64_t, int milliseconds)
{
    note(QStringLiteral("SetCommTimeouts ") + QString::number(milliseconds));
    return WinCall::ok(1);
}

WinCall FakeWin32PrintApi::writeFile(std::uint64_t, const QByteArray& bytes)
{
    note(QStringLiteral("WriteFile ") + QString::number(bytes.size()));
    return nextWrite(bytes);
}

void FakeWin32PrintApi::closeHandle(std::uint64_t)
{
    note(QStringLiteral("CloseHandle"));
}

} // namespace tarlex::test
