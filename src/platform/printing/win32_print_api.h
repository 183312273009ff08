#pragma once

// The calls into the Windows print spooler, the registry's list of serial ports and the
// communications API, one operation per call, as the Windows transports use them. Every call
// blocks: callers run them on a worker (PrintWorkRunner). The interface holds no state.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex::printing {

struct WinSpoolPrinter {
    QString name;
    QString port; // possibly several ports joined by ","
    QString driver;

    friend bool operator==(const WinSpoolPrinter&, const WinSpoolPrinter&) = default;
};

struct WinSerialPort {
    QString device; // the registry value's name, the port's device path
    QString port; // COM3

    friend bool operator==(const WinSerialPort&, const WinSerialPort&) = default;
};

// One call's result: the handle, job id, byte count or true; none when the call failed, with
// the error code read right after it (0 on success).
struct WinCall {
    std::optional<std::uint64_t> value;
    std::uint32_t error = 0;

    static WinCall ok(std::uint64_t value) { return { value, 0 }; }
    static WinCall failed(std::uint32_t error) { return { std::nullopt, error }; }
    bool succeeded() const { return value.has_value(); }
};

class Win32PrintApi {
public:
    static constexpr int kSerialWriteTimeoutMs = 8000;

    virtual ~Win32PrintApi() = default;
    // Local and connected printers; an empty list when the spooler cannot list them.
    virtual std::vector<WinSpoolPrinter> enumPrinters() = 0;
    virtual WinCall openPrinter(const QString& name) = 0;
    // A RAW document named "TARLEX"; a job id of 0 is a failure.
    virtual WinCall startDocRaw(std::uint64_t handle) = 0;
    virtual WinCall startPage(std::uint64_t handle) = 0;
    virtual WinCall writePrinter(std::uint64_t handle, const QByteArray& bytes) = 0;
    virtual WinCall endPage(std::uint64_t handle) = 0;
    virtual WinCall endDoc(std::uint64_t handle) = 0;
    virtual void closePrinter(std::uint64_t handle) = 0;
    // The text values of HARDWARE\DEVICEMAP\SERIALCOMM; empty when the key cannot be read.
    virtual std::vector<WinSerialPort> serialPorts() = 0;
    // Write access only, no sharing, an existing port.
    virtual WinCall openPort(const QString& port) = 0;
    // The total write time-out constant, every other field 0.
    virtual WinCall setWriteTimeout(std::uint64_t handle, int milliseconds) = 0;
    virtual WinCall writeFile(std::uint64_t handle, const QByteArray& bytes) = 0;
    virtual void closeHandle(std::uint64_t handle) = 0;
};

// The system's calls. A build for another system has no spooler and no ports: the lists are
// empty and every open fails with "not supported" (50).
std::shared_ptr<Win32PrintApi> systemWin32PrintApi();

} // namespace tarlex::printing
