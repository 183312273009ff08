/*
 * Supplies the printing API for builds without Windows: both lists come back empty, each call that
 * returns a result fails with code 50, and the two closing calls do nothing. Callers therefore go
 * through their ordinary error paths, where windows_printers.cpp turns 50 into the unsupported
 * kind.
 */
#include "platform/printing/win32_print_api.h"

namespace tarlex::printing {

namespace {

constexpr std::uint32_t kWinNotSupported = 50;

// The stand-in on systems without the Windows API: nothing to list, nothing to open.
class AbsentWin32PrintApi final : public Win32PrintApi {
public:
    std::vector<WinSpoolPrinter> enumPrinters() override { return {}; }
    WinCall openPrinter(const QString&) override { return WinCall::failed(kWinNotSupported); }
    WinCall startDocRaw(std::uint64_t) override { return WinCall::failed(kWinNotSupported); }
    WinCall startPage(std::uint64_t) override { return WinCall::failed(kWinNotSupported); }
    WinCall writePrinter(std::uint64_t, const QByteArray&) override { return WinCall::failed(kWinNotSupported); }
    WinCall endPage(std::uint64_t) override { return WinCall::failed(kWinNotSupported); }
    WinCall endDoc(std::uint64_t) override { return WinCall::failed(kWinNotSupported); }
    void closePrinter(std::uint64_t) override { }
    std::vector<WinSerialPort> serialPorts() override { return {}; }
    WinCall openPort(const QString&) override { return WinCall::failed(kWinNotSupported); }
    WinCall setWriteTimeout(std::uint64_t, int) override { return WinCall::failed(kWinNotSupported); }
    WinCall writeFile(std::uint64_t, const QByteArray&) override { return WinCall::failed(kWinNotSupported); }
    void closeHandle(std::uint64_t) override { }
};

} // namespace

std::shared_ptr<Win32PrintApi> systemWin32PrintApi()
{
    // Built on the first call and then shared by all callers; the object has no fields, so use
    // from several workers needs no lock.
    static const std::shared_ptr<Win32PrintApi> api = std::make_shared<AbsentWin32PrintApi>();
    return api;
}

} // namespace tarlex::printing
