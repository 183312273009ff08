#pragma once

// The hardware identity: a short, stable id of the machine, derived from what the operating
// system reports for the hardware (the machine id on Linux; platform UUID and serial number on
// macOS; processor id, disk serial or machine GUID on Windows; the vendor id on iOS; the
// Android id), or from the install id when none of them can be read. Reading never fails.

#include "data/device/device_platform.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <map>
#include <memory>
#include <optional>

namespace tarlex {

// Its name is the wire form sent as "hwidSource".
enum class HwidSource {
    installId,
    windowsCim,
    windowsWmic,
    windowsMachineGuid,
    macosIoreg,
    macosSystemGuid,
    linuxMachineId,
    iosVendorId,
    androidId
};
QString hwidSourceName(HwidSource source);

struct HwidInfo {
    // 16 upper-case hexadecimal digits.
    QString hwid {};
    // The raw identifiers read ("machineId", "platformUuid", "serial", "cpu", "disk", "bios",
    // "machineGuid", "vendorId", "androidId", "installId").
    std::map<QString, QString> parts {};
    HwidSource source = HwidSource::installId;
    // The install-id fallback and the single-identifier sources of macOS and Windows.
    bool fallback = false;

    static HwidInfo fromParts(const QString& first, const QString& second, std::map<QString, QString> parts,
        bool fallback, HwidSource source);
    // "HwidInfo(<id>, <source>[, fallback])".
    QString toString() const;
    bool operator==(const HwidInfo&) const = default;
};

// The first 16 digits, upper case, of the SHA-256 of first + "|" + second.
QString hwidFromParts(const QString& first, const QString& second);
// All 64 lower-case digits of the SHA-256 of installId + "|" + hwid.
QString deviceFingerprint(const QString& installId, const QString& hwid);

// The identifier as read (trimmed) when it is usable: none for blank, garbled (control
// characters), too short, placeholder ("To Be Filled By O.E.M.", "0123456789", ...) or
// one-character-repeated texts.
std::optional<QString> cleanHardwareId(const std::optional<QString>& text);

// Console output as text: UTF-16 little-endian when it starts with the mark FF FE or its second
// and fourth bytes are 0 (the Windows tools), else UTF-8 with malformed bytes replaced.
QString decodeConsoleOutput(const QByteArray& bytes);
// The text without NULs and U+FEFF, and without a leading U+00FF U+00FE (a UTF-16 mark read
// as single bytes).
QString stripConsoleNoise(const QString& text);

// The values in the outputs of the platform tools.
struct IoregPlatform {
    std::optional<QString> platformUuid;
    std::optional<QString> serial;
};
IoregPlatform parseIoregPlatform(const QString& output);
struct WindowsIds {
    std::optional<QString> cpu;
    std::optional<QString> disk;
    std::optional<QString> bios;
};
WindowsIds parseWindowsIdScriptOutput(const QString& output);
std::optional<QString> parseWmicValue(const QString& output, const QString& header);
std::optional<QString> parseRegQueryValue(const QString& output);

// What the readers ask of the operating system; each answer is none on any failure.
class HardwareSources {
public:
    virtual ~HardwareSources() = default;
    virtual std::optional<QString> readTextFile(const QString& path) = 0;
    // The program's standard output, or none when it cannot start, exits with an error or
    // outlasts the time-out (then it is killed). Run directly, never through a shell.
    virtual std::optional<QString> runCommand(
        const QString& program, const QStringList& arguments, std::chrono::milliseconds timeout)
        = 0;
    virtual std::optional<QString> environment(const QString& name) = 0;
    virtual std::optional<QString> androidId() = 0;
    virtual std::optional<QString> iosVendorId() = 0;
    virtual std::optional<QString> macosSystemGuid() = 0;
};

// Files and programs of this machine; no Android, iOS or macOS device information.
class SystemHardwareSources final : public HardwareSources {
public:
    std::optional<QString> readTextFile(const QString& path) override;
    std::optional<QString> runCommand(
        const QString& program, const QStringList& arguments, std::chrono::milliseconds timeout) override;
    std::optional<QString> environment(const QString& name) override;
    std::optional<QString> androidId() override { return std::nullopt; }
    std::optional<QString> iosVendorId() override { return std::nullopt; }
    std::optional<QString> macosSystemGuid() override { return std::nullopt; }
};

// The system root ("SystemRoot", else "SYSTEMROOT", else "C:\Windows") + "\System32\" + path.
QString windowsSystemBinary(HardwareSources& sources, const QString& relativePath);

class HwidReader final {
public:
    HwidReader(DevicePlatform platform, std::shared_ptr<HardwareSources> sources);
    HwidInfo read(const QString& installId) const;

private:
    std::optional<HwidInfo> readPlatform(std::map<QString, QString>& parts) const;
    std::optional<HwidInfo> readLinux(std::map<QString, QString>& parts) const;
    std::optional<HwidInfo> readMacos(std::map<QString, QString>& parts) const;
    std::optional<HwidInfo> readWindows(std::map<QString, QString>& parts) const;

    DevicePlatform m_platform;
    std::shared_ptr<HardwareSources> m_sources;
};

} // namespace tarlex
