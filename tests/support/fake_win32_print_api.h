#pragma once

#include "platform/printing/print_work_runner.h"
#include "platform/printing/win32_print_api.h"

#include <QStringList>
#include <QThread>

#include <atomic>
#include <deque>
#include <mutex>

namespace tarlex::test {

// Runs the work at once on the calling thread, marked as inside the runner, so that a fake
// Windows API can tell a call made outside it.
class InlinePrintRunner final : public printing::PrintWorkRunner {
public:
    void run(std::function<void()> work, std::function<void()> then, QObject* context) override;
    static bool insideWork();
    int runs = 0;
};

// The Windows calls with scripted results. Every call is logged ("OpenPrinter Kitchen",
// "WritePrinter 300", "ClosePrinter", ...); calls made on the application's thread outside a
// runner's work are counted as misplaced.
class FakeWin32PrintApi final : public printing::Win32PrintApi {
public:
    std::vector<printing::WinSpoolPrinter> printers;
    std::vector<printing::WinSerialPort> ports;
    printing::WinCall openPrinterResult = printing::WinCall::ok(7);
    printing::WinCall startDocResult = printing::WinCall::ok(1);
    printing::WinCall startPageResult = printing::WinCall::ok(1);
    // Answers of WritePrinter / WriteFile in turn; when they run out, the whole buffer is written.
    std::deque<printing::WinCall> writeResults;
    printing::WinCall openPortResult = printing::WinCall::ok(9);

    QStringList log() const;
    int misplacedCalls() const { return m_misplaced; }
    // The threads the calls ran on.
    std::vector<QThread*> threads() const;

    std::vector<printing::WinSpoolPrinter> enumPrinters() override;
    printing::WinCall openPrinter(const QString& name) override;
    printing::WinCall startDocRaw(std::uint64_t handle) override;
    printing::WinCall startPage(std::uint64_t handle) override;
    printing::WinCall writePrinter(std::uint64_t handle, const QByteArray& bytes) override;
    printing::WinCall endPage(std::uint64_t handle) override;
    printing::WinCall endDoc(std::uint64_t handle) override;
    void closePrinter(std::uint64_t handle) override;
    std::vector<printing::WinSerialPort> serialPorts() override;
    printing::WinCall openPort(const QString& port) override;
    printing::WinCall setWriteTimeout(std::uint64_t handle, int milliseconds) override;
    printing::WinCall writeFile(std::uint64_t handle, const QByteArray& bytes) override;
    void closeHandle(std::uint64_t handle) override;

private:
    void note(const QString& call);
    printing::WinCall nextWrite(const QByteArray& bytes);

    mutable std::mutex m_mutex;
    QStringList m_log;
    std::vector<QThread*> m_threads;
    std::atomic<int> m_misplaced { 0 };
};

} // namespace tarlex::test
