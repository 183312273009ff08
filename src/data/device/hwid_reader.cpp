#include "data/device/hwid_reader.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringDecoder>

#include <sodium.h>

#include <array>
#include <exception>

namespace tarlex {

namespace {

constexpr std::chrono::seconds kCommandTimeout(20);

QString sha256Hex(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest {};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(bytes.constData()),
        static_cast<unsigned long long>(bytes.size()));
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest.data()), digest.size()).toHex());
}

const QStringList& placeholders()
{
    static const QStringList list { QStringLiteral("tobefilledbyoem"), QStringLiteral("defaultstring"),
        QStringLiteral("none"), QStringLiteral("null"), QStringLiteral("notspecified"), QStringLiteral("notapplicable"),
        QStringLiteral("notavailable"), QStringLiteral("unknown"), QStringLiteral("undefined"),
        QStringLiteral("invalid"), QStringLiteral("systemserialnumber"), QStringLiteral("systemproductname"),
        QStringLiteral("chassisserialnumber"), QStringLiteral("baseboardserialnumber"), QStringLiteral("0123456789"),
        QStringLiteral("123456789"), QStringLiteral("1234567890"), QStringLiteral("0123456789abcdef"),
        QStringLiteral("03000200040005000006000700080009"), QStringLiteral("9774d56d682e549c") };
    return list;
}

bool isSeparator(QChar c)
{
    return c.isSpace() || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char(':')
        || c == QLatin1Char('.') || c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('{')
        || c == QLatin1Char('}');
}

// The lines of a console output, whatever its line ends.
QStringList linesOf(const QString& output)
{
    static const QRegularExpression breaks(QStringLiteral("\r*\n|\r"));
    return stripConsoleNoise(output).split(breaks);
}

QString firstQuoted(const QString& output, const QString& property)
{
    const QRegularExpression pattern(
        QLatin1Char('"') + QRegularExpression::escape(property) + QStringLiteral("\"\\s*=\\s*\"([^\"]*)\""));
    const QRegularExpressionMatch match = pattern.match(output);
    return match.hasMatch() ? match.captured(1) : QString();
}

void put(std::map<QString, QString>& parts, const char* name, const std::optional<QString>& value)
{
    if (value)
        parts[QString::fromLatin1(name)] = *value;
}

} // namespace

QString hwidSourceName(HwidSource source)
{
    switch (source) {
    case HwidSource::installId:
        return QStringLiteral("installId");
    case HwidSource::windowsCim:
        return QStringLiteral("windowsCim");
    case HwidSource::windowsWmic:
        return QStringLiteral("windowsWmic");
    case HwidSource::windowsMachineGuid:
        return QStringLiteral("windowsMachineGuid");
    case HwidSource::macosIoreg:
        return QStringLiteral("macosIoreg");
    case HwidSource::macosSystemGuid:
        return QStringLiteral("macosSystemGuid");
    case HwidSource::linuxMachineId:
        return QStringLiteral("linuxMachineId");
    case HwidSource::iosVendorId:
        return QStringLiteral("iosVendorId");
    case HwidSource::androidId:
        return QStringLiteral("androidId");
    }
    return QStringLiteral("installId");
}

HwidInfo HwidInfo::fromParts(
    const QString& first, const QString& second, std::map<QString, QString> parts, bool fallback, HwidSource source)
{
    return { .hwid = hwidFromParts(first, second), .parts = std::move(parts), .source = source, .fallback = fallback };
}

QString HwidInfo::toString() const
{
    return QStringLiteral("HwidInfo(") + hwid + QStringLiteral(", ") + hwidSourceName(source)
        + (fallback ? QStringLiteral(", fallback") : QString()) + QLatin1Char(')');
}

QString hwidFromParts(const QString& first, const QString& second)
{
    return sha256Hex(first + QLatin1Char('|') + second).left(16).toUpper();
}

QString deviceFingerprint(const QString& installId, const QString& hwid)
{
    return sha256Hex(installId + QLatin1Char('|') + hwid);
}

std::optional<QString> cleanHardwareId(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    // Console output may carry NULs of a wide encoding and a byte-order mark.
    const QString cleaned = stripConsoleNoise(*text).trimmed();
    if (cleaned.isEmpty())
        return std::nullopt;
    for (const QChar c : cleaned) {
        if (c.unicode() < 32 || c.unicode() == 127)
            return std::nullopt;
    }
    QString normal;
    for (const QChar c : cleaned.toLower()) {
        if (!isSeparator(c))
            normal += c;
    }
    if (normal.size() < 4 || placeholders().contains(normal))
        return std::nullopt;
    if (normal.count(normal.front()) == normal.size())
        return std::nullopt;
    return cleaned;
}

QString decodeConsoleOutput(const QByteArray& bytes)
{
    const auto byte = [&bytes](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const bool marked = bytes.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE;
    const bool wide = marked || (bytes.size() >= 4 && byte(1) == 0 && byte(3) == 0);
    if (!wide) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        return utf8.decode(bytes);
    }
    QString text;
    for (qsizetype i = marked ? 2 : 0; i + 1 < bytes.size(); i += 2)
        text.append(QChar(static_cast<char16_t>(byte(i) | (byte(i + 1) << 8))));
    return text;
}

QString stripConsoleNoise(const QString& text)
{
    QString stripped = text;
    stripped.remove(QChar(0)).remove(QChar(0xFEFF));
    if (stripped.startsWith(QStringLiteral("\u00FF\u00FE")))
        stripped.remove(0, 2);
    return stripped;
}

IoregPlatform parseIoregPlatform(const QString& output)
{
    return { .platformUuid = cleanHardwareId(firstQuoted(output, QStringLiteral("IOPlatformUUID"))),
        .serial = cleanHardwareId(firstQuoted(output, QStringLiteral("IOPlatformSerialNumber"))) };
}

WindowsIds parseWindowsIdScriptOutput(const QString& output)
{
    std::map<QString, QString> values;
    for (const QString& line : linesOf(output)) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        values.try_emplace(line.left(equals).trimmed().toLower(), line.mid(equals + 1));
    }
    const auto valueOf = [&values](const char* key) -> std::optional<QString> {
        const auto found = values.find(QString::fromLatin1(key));
        if (found == values.end())
            return std::nullopt;
        return cleanHardwareId(found->second);
    };
    return { .cpu = valueOf("cpu"), .disk = valueOf("disk"), .bios = valueOf("bios") };
}

std::optional<QString> parseWmicValue(const QString& output, const QString& header)
{
    bool headerSeen = false;
    for (const QString& raw : linesOf(output)) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (!headerSeen) {
            if (line.compare(header, Qt::CaseInsensitive) != 0)
                return std::nullopt;
            headerSeen = true;
            continue;
        }
        return cleanHardwareId(line);
    }
    return std::nullopt;
}

std::optional<QString> parseRegQueryValue(const QString& output)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*")
            + QRegularExpression::escape(QStringLiteral("MachineGuid"))
            + QStringLiteral("\\s+REG_[A-Z_]+\\s+(.+?)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    for (const QString& line : linesOf(output)) {
        const QRegularExpressionMatch match = pattern.match(line);
        if (match.hasMatch())
            return cleanHardwareId(match.captured(1));
    }
    return std::nullopt;
}

std::optional<QString> SystemHardwareSources::readTextFile(const QString& path)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> SystemHardwareSources::runCommand(
    const QString& program, const QStringList& arguments, std::chrono::milliseconds timeout)
{
    QProcess process;
    // Standard error is read and thrown away, so that a talkative program never blocks on it.
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(static_cast<int>(timeout.count())))
        return std::nullopt;
    if (!process.waitForFinished(static_cast<int>(timeout.count()))) {
        process.kill();
        process.waitForFinished(2000);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return decodeConsoleOutput(process.readAllStandardOutput());
}

std::optional<QString> SystemHardwareSources::environment(const QString& name)
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(name))
        return std::nullopt;
    return environment.value(name);
}

QString windowsSystemBinary(HardwareSources& sources, const QString& relativePath)
{
    std::optional<QString> root = sources.environment(QStringLiteral("SystemRoot"));
    if (!root || root->isEmpty())
        root = sources.environment(QStringLiteral("SYSTEMROOT"));
    if (!root || root->isEmpty())
        root = QStringLiteral("C:\\Windows");
    return *root + QStringLiteral("\\System32\\") + relativePath;
}

HwidReader::HwidReader(DevicePlatform platform, std::shared_ptr<HardwareSources> sources)
    : m_platform(platform)
    , m_sources(std::move(sources))
{
}

HwidInfo HwidReader::read(const QString& installId) const
{
    std::map<QString, QString> parts;
    try {
        if (m_sources) {
            if (std::optional<HwidInfo> info = readPlatform(parts))
                return *info;
        }
    } catch (const std::exception&) {
        // A reader that fails as a whole leads to the fallback.
    }
    parts[QStringLiteral("installId")] = installId;
    return HwidInfo::fromParts(installId, devicePlatformName(m_platform), parts, true, HwidSource::installId);
}

std::optional<HwidInfo> HwidReader::readPlatform(std::map<QString, QString>& parts) const
{
    switch (m_platform) {
    case DevicePlatform::linux:
        return readLinux(parts);
    case DevicePlatform::macos:
        return readMacos(parts);
    case DevicePlatform::windows:
        return readWindows(parts);
    case DevicePlatform::ios:
        if (const std::optional<QString> id = cleanHardwareId(m_sources->iosVendorId())) {
            parts[QStringLiteral("vendorId")] = *id;
            return HwidInfo::fromParts(*id, QStringLiteral("ios"), parts, false, HwidSource::iosVendorId);
        }
        return std::nullopt;
    case DevicePlatform::android:
        if (const std::optional<QString> id = cleanHardwareId(m_sources->androidId())) {
            parts[QStringLiteral("androidId")] = *id;
            return HwidInfo::fromParts(*id, QStringLiteral("unknown"), parts, false, HwidSource::androidId);
        }
        return std::nullopt;
    case DevicePlatform::web:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<HwidInfo> HwidReader::readLinux(std::map<QString, QString>& parts) const
{
    static const QRegularExpression machineId(QStringLiteral("^[0-9a-f]{32}$"));
    for (const QString& path : { QStringLiteral("/etc/machine-id"), QStringLiteral("/var/lib/dbus/machine-id") }) {
        const std::optional<QString> content = m_sources->readTextFile(path);
        if (!content)
            continue;
        const QString id = content->trimmed().toLower();
        if (!machineId.match(id).hasMatch())
            continue;
        if (const std::optional<QString> clean = cleanHardwareId(id)) {
            parts[QStringLiteral("machineId")] = *clean;
            return HwidInfo::fromParts(*clean, QStringLiteral("linux"), parts, false, HwidSource::linuxMachineId);
        }
    }
    return std::nullopt;
}

std::optional<HwidInfo> HwidReader::readMacos(std::map<QString, QString>& parts) const
{
    const std::optional<QString> output = m_sources->runCommand(QStringLiteral("/usr/sbin/ioreg"),
        { QStringLiteral("-rd1"), QStringLiteral("-c"), QStringLiteral("IOPlatformExpertDevice") }, kCommandTimeout);
    const IoregPlatform ioreg = output ? parseIoregPlatform(*output) : IoregPlatform {};
    put(parts, "platformUuid", ioreg.platformUuid);
    put(parts, "serial", ioreg.serial);
    if (ioreg.platformUuid && ioreg.serial)
        return HwidInfo::fromParts(*ioreg.platformUuid, *ioreg.serial, parts, false, HwidSource::macosIoreg);
    const std::optional<QString> single
        = ioreg.platformUuid ? ioreg.platformUuid : cleanHardwareId(m_sources->macosSystemGuid());
    if (!single)
        return std::nullopt;
    parts[QStringLiteral("platformUuid")] = *single;
    return HwidInfo::fromParts(*single, QStringLiteral("macos"), parts, true,
        ioreg.platformUuid ? HwidSource::macosIoreg : HwidSource::macosSystemGuid);
}

std::optional<HwidInfo> HwidReader::readWindows(std::map<QString, QString>& parts) const
{
    static const QString script = QStringLiteral(
        "$ErrorActionPreference='SilentlyContinue'; $p=Get-CimInstance -ClassName Win32_Processor | Select-Object "
        "-First 1; $d=Get-CimInstance -ClassName Win32_DiskDrive -Filter 'Index=0' | Select-Object -First 1; "
        "$s=Get-CimInstance -ClassName Win32_ComputerSystemProduct | Select-Object -First 1; 'cpu=' + $p.ProcessorId; "
        "'disk=' + $d.SerialNumber; 'bios=' + $s.UUID");
    const std::optional<QString> output = m_sources->runCommand(
        windowsSystemBinary(*m_sources, QStringLiteral("WindowsPowerShell\\v1.0\\powershell.exe")),
        { QStringLiteral("-NoLogo"), QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive"),
            QStringLiteral("-Command"), script },
        kCommandTimeout);
    WindowsIds ids = output ? parseWindowsIdScriptOutput(*output) : WindowsIds {};
    bool fromWmic = false;
    const QString wmic = windowsSystemBinary(*m_sources, QStringLiteral("wbem\\WMIC.exe"));
    const auto askWmic
        = [&](std::optional<QString>& slot, const QStringList& arguments, const QString& header, bool counts) {
              if (slot)
                  return;
              if (const std::optional<QString> answer = m_sources->runCommand(wmic, arguments, kCommandTimeout))
                  slot = parseWmicValue(*answer, header);
              if (slot && counts)
                  fromWmic = true;
          };
    askWmic(ids.cpu, { QStringLiteral("cpu"), QStringLiteral("get"), QStringLiteral("ProcessorId") },
        QStringLiteral("ProcessorId"), true);
    askWmic(ids.disk,
        { QStringLiteral("diskdrive"), QStringLiteral("where"), QStringLiteral("Index=0"), QStringLiteral("get"),
            QStringLiteral("SerialNumber") },
        QStringLiteral("SerialNumber"), true);
    askWmic(ids.bios, { QStringLiteral("csproduct"), QStringLiteral("get"), QStringLiteral("UUID") },
        QStringLiteral("UUID"), false);
    put(parts, "cpu", ids.cpu);
    put(parts, "disk", ids.disk);
    put(parts, "bios", ids.bios);
    if (ids.cpu && ids.disk)
        return HwidInfo::fromParts(
            *ids.cpu, *ids.disk, parts, false, fromWmic ? HwidSource::windowsWmic : HwidSource::windowsCim);
    const std::optional<QString> reg = m_sources->runCommand(windowsSystemBinary(*m_sources, QStringLiteral("reg.exe")),
        { QStringLiteral("query"), QStringLiteral("HKLM\\SOFTWARE\\Microsoft\\Cryptography"), QStringLiteral("/v"),
            QStringLiteral("MachineGuid"), QStringLiteral("/reg:64") },
        kCommandTimeout);
    const std::optional<QString> guid = reg ? parseRegQueryValue(*reg) : std::nullopt;
    if (!guid)
        return std::nullopt;
    parts[QStringLiteral("machineGuid")] = *guid;
    return HwidInfo::fromParts(*guid, QStringLiteral("windows"), parts, true, HwidSource::windowsMachineGuid);
}

} // namespace tarlex
