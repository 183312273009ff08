#include "data/device/device_info.h"
#include "support/fake_hardware_sources.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace device_info_test {

using namespace tarlex;
using test::FakeHardwareSources;

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

const QString kInstall = QStringLiteral("0b9c3a52-6d1e-4f7a-9e2b-5c8d7f6a1b2c");
const QString kMachineId = QStringLiteral("4f9e2a7c1b3d4e5f8a6b9c0d1e2f3a4b");

TEST(HardwareIdentity, DerivationAndCleaning)
{
    // SHA-256 of "a|b": the id is its first 16 digits in upper case, the fingerprint all of them.
    EXPECT_EQ(hwidFromParts(s("a"), s("b")), s("0EAB8A0A3380ABF4"));
    EXPECT_EQ(deviceFingerprint(s("a"), s("b")), s("0eab8a0a3380abf4c7d1fb0b43b66aafbb64a4b953e4eb2dccca579461912d0c"));

    struct Case {
        const char* name;
        const char* text;
        std::optional<QString> clean;
    };
    const Case cases[] = {
        { "serial with blanks", "  C02XK1ABJG5H  ", s("C02XK1ABJG5H") },
        { "placeholder", "To Be Filled By O.E.M.", std::nullopt },
        { "one repeated character", "0-0-0-0-0", std::nullopt },
        { "too short", "N/A", std::nullopt },
        { "tab inside", "ab\tcdef", std::nullopt },
        { "ascending digits", "1234567890", std::nullopt },
        { "blank", "   ", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cleanHardwareId(s(c.text)), c.clean);
    }
}

TEST(HardwareIdentity, ReadersByPlatform)
{
    const QString uuid = s("A1B2C3D4-1111-2222-3333-444455556666");
    const QString ioreg = s("  \"IOPlatformUUID\" = \"") + uuid + s("\"\n  \"IOPlatformSerialNumber\" = \"");
    const QString powershell = s("C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe -NoLogo");
    const QString wmic = s("C:\\Windows\\System32\\wbem\\WMIC.exe ");
    struct Case {
        const char* name;
        DevicePlatform platform;
        std::function<void(FakeHardwareSources&)> setUp;
        HwidSource source;
        bool fallback;
        QString first;
        QString second;
        std::map<QString, QString> parts;
    };
    const std::vector<Case> cases {
        { "linux upper-case machine id", DevicePlatform::linux,
            [&](FakeHardwareSources& os) { os.files[s("/etc/machine-id")] = kMachineId.toUpper() + s("\n"); },
            HwidSource::linuxMachineId, false, kMachineId, s("linux"), { { s("machineId"), kMachineId } } },
        { "linux second file after a short id", DevicePlatform::linux,
            [&](FakeHardwareSources& os) {
                os.files[s("/etc/machine-id")] = kMachineId.left(31);
                os.files[s("/var/lib/dbus/machine-id")] = kMachineId;
            },
            HwidSource::linuxMachineId, false, kMachineId, s("linux"), { { s("machineId"), kMachineId } } },
        { "macos uuid and serial", DevicePlatform::macos,
            [&](FakeHardwareSources& os) { os.outputs[s("/usr/sbin/ioreg -rd1")] = ioreg + s("C02XK1ABJG5H\""); },
            HwidSource::macosIoreg, false, uuid, s("C02XK1ABJG5H"),
            { { s("platformUuid"), uuid }, { s("serial"), s("C02XK1ABJG5H") } } },
        { "macos placeholder serial", DevicePlatform::macos,
            [&](FakeHardwareSources& os) { os.outputs[s("/usr/sbin/ioreg -rd1")] = ioreg + s("Not Available\""); },
            HwidSource::macosIoreg, true, uuid, s("macos"), { { s("platformUuid"), uuid } } },
        { "macos system guid", DevicePlatform::macos,
            [&](FakeHardwareSources& os) { os.systemGuid = s("guid-7788-99aa"); }, HwidSource::macosSystemGuid, true,
            s("guid-7788-99aa"), s("macos"), { { s("platformUuid"), s("guid-7788-99aa") } } },
        { "windows script and wmic", DevicePlatform::windows,
            [&](FakeHardwareSources& os) {
                os.outputs[powershell] = s("cpu=BFEBFBFF000906EA\r\ndisk=\r\nbios=\r\n");
                os.outputs[wmic + s("diskdrive")] = s("SerialNumber  \r\n\r\nWD-1234ABCD  \r\n");
            },
            HwidSource::windowsWmic, false, s("BFEBFBFF000906EA"), s("WD-1234ABCD"),
            { { s("cpu"), s("BFEBFBFF000906EA") }, { s("disk"), s("WD-1234ABCD") } } },
        { "windows machine guid only", DevicePlatform::windows,
            [&](FakeHardwareSources& os) {
                os.variables[s("SystemRoot")] = s("D:\\Win");
                os.outputs[s("D:\\Win\\System32\\WindowsPowerShell\\v1.0\\powershell.exe -NoLogo")]
                    = s("cpu=BFEBFBFF000906EA\nbios=4C4C4544-0031\n");
                os.outputs[s("D:\\Win\\System32\\reg.exe query")]
                    = s("\r\nHKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Cryptography\r\n    MachineGuid    REG_SZ    "
                        "6f1c2d3e-aaaa-bbbb-cccc-0123456789ab\r\n");
            },
            HwidSource::windowsMachineGuid, true, s("6f1c2d3e-aaaa-bbbb-cccc-0123456789ab"), s("windows"),
            { { s("cpu"), s("BFEBFBFF000906EA") }, { s("bios"), s("4C4C4544-0031") },
                { s("machineGuid"), s("6f1c2d3e-aaaa-bbbb-cccc-0123456789ab") } } },
        { "android id", DevicePlatform::android, [](FakeHardwareSources& os) { os.android = s("a1b2c3d4e5f60718"); },
            HwidSource::androidId, false, s("a1b2c3d4e5f60718"), s("unknown"),
            { { s("androidId"), s("a1b2c3d4e5f60718") } } },
        { "nothing usable", DevicePlatform::windows, [](FakeHardwareSources&) {}, HwidSource::installId, true, kInstall,
            s("windows"), { { s("installId"), kInstall } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto os = std::make_shared<FakeHardwareSources>();
        c.setUp(*os);
        const HwidInfo info = HwidReader(c.platform, os).read(kInstall);
        EXPECT_EQ(info.source, c.source);
        EXPECT_EQ(info.fallback, c.fallback);
        EXPECT_EQ(info.hwid, hwidFromParts(c.first, c.second));
        EXPECT_EQ(info.parts, c.parts);
    }
}

TEST(HardwareIdentity, EqualityCoversTheParts)
{
    const HwidInfo a = HwidInfo::fromParts(s("x"), s("y"), { { s("cpu"), s("1") } }, false, HwidSource::windowsCim);
    HwidInfo b = a;
    b.parts[s("cpu")] = s("2");
    EXPECT_NE(a, b);
    EXPECT_EQ(a.toString(), s("HwidInfo(") + a.hwid + s(", windowsCim)"));
}

class InstallIdentityTest : public ::testing::Test {
protected:
    InstallIdentityStore store(const QString& directory)
    {
        return InstallIdentityStore({ .directory = [directory] { return std::optional<QString>(directory); },
            .newId = [this] { return ids.at(next++); },
            .now = [] { return QDateTime(QDate(2026, 3, 1), QTime(9, 30, 0, 250), Qt::UTC); } });
    }
    QString file(const QString& name = s("install.json")) const
    {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    void write(const QString& text) const
    {
        QFile f(dir.filePath(s("install.json")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }

    QTemporaryDir dir;
    std::vector<QString> ids { kInstall, s("11111111-2222-4333-8444-555555555555") };
    size_t next = 0;
};

TEST_F(InstallIdentityTest, MadeOnceThenRead)
{
    const InstallIdentity made = store(dir.path()).loadOrCreate();
    EXPECT_EQ(made.installId, kInstall);
    EXPECT_TRUE(made.persisted);
    EXPECT_EQ(file(), s(R"({"v":1,"installId":")") + kInstall + s(R"(","createdAt":"2026-03-01T09:30:00.250Z"})"));
    EXPECT_EQ(store(dir.path()).loadOrCreate(), made) << "read back, no new id";
    EXPECT_FALSE(QFile::exists(dir.filePath(s("install.json.tmp"))));
}

TEST_F(InstallIdentityTest, StoredFilesThatAreAcceptedOrSetAside)
{
    struct Case {
        const char* name;
        QString text;
        bool accepted;
    };
    const Case cases[] = {
        { "upper-case id, no time", s(R"({"installId":")") + kInstall.toUpper() + s(R"("})"), true },
        { "version 2, time not a date", s(R"({"v":2,"installId":")") + kInstall + s(R"(","createdAt":"soon"})"), true },
        { "a list", s("[1,2]"), false },
        { "id of 35 characters", s(R"({"installId":")") + kInstall.left(35) + s(R"("})"), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        next = 1;
        QFile::remove(dir.filePath(s("install.json.broken")));
        write(c.text);
        const InstallIdentity identity = store(dir.path()).loadOrCreate();
        if (c.accepted) {
            EXPECT_EQ(identity.installId, kInstall);
            EXPECT_FALSE(identity.createdAt);
            EXPECT_FALSE(QFile::exists(dir.filePath(s("install.json.broken"))));
        } else {
            EXPECT_EQ(identity.installId, ids[1]);
            EXPECT_EQ(file(s("install.json.broken")), c.text);
            EXPECT_TRUE(file().contains(ids[1]));
        }
    }
}

TEST_F(InstallIdentityTest, AnUnusableDirectoryKeepsOneIdInMemory)
{
    // A file where the directory should be.
    const QString blocked = dir.filePath(s("blocked"));
    QFile f(blocked);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const InstallIdentity first = store(blocked + s("/inner")).loadOrCreate();
    const InstallIdentity second = store(blocked + s("/inner")).loadOrCreate();
    EXPECT_FALSE(first.persisted);
    EXPECT_EQ(first.installId, second.installId);
    EXPECT_FALSE(QFile::exists(blocked + s("/inner/install.json")));
}

TEST_F(InstallIdentityTest, AReadOnlyFolderStillGivesTheStoredId)
{
    const QString text = s(R"({"v":1,"installId":")") + kInstall + s(R"(","createdAt":"2026-03-01T09:30:00.250Z"})");
    write(text);
    const QFileDevice::Permissions before = QFile::permissions(dir.path());
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const InstallIdentity identity = store(dir.path()).loadOrCreate();
    QFile::setPermissions(dir.path(), before);
    EXPECT_EQ(identity.installId, kInstall);
    EXPECT_TRUE(identity.persisted);
    EXPECT_EQ(file(), text) << "only read";
    EXPECT_FALSE(QFile::exists(dir.filePath(s("install.json.tmp"))));
}

TEST_F(InstallIdentityTest, ADamagedFileThatCannotBeSetAsideStaysAsItIs)
{
    write(s("{\"installId\":"));
    // A folder with content where the damaged file would be set aside: the move fails.
    ASSERT_TRUE(QDir(dir.path()).mkpath(s("install.json.broken/kept")));
    const InstallIdentity identity = store(dir.path()).loadOrCreate();
    EXPECT_FALSE(identity.persisted);
    EXPECT_EQ(file(), s("{\"installId\":")) << "the damaged file is left for a later run";
    EXPECT_EQ(store(dir.path()).loadOrCreate().installId, identity.installId) << "one id in memory";
}

TEST_F(InstallIdentityTest, ANewFileThatCannotBeWrittenLeavesTheIdInMemory)
{
    // A folder with content where the new file is written first.
    ASSERT_TRUE(QDir(dir.path()).mkpath(s("install.json.tmp/kept")));
    const InstallIdentity identity = store(dir.path()).loadOrCreate();
    EXPECT_FALSE(identity.persisted);
    EXPECT_FALSE(QFile::exists(dir.filePath(s("install.json"))));
}

DeviceInfo sampleInfo()
{
    DeviceInfo info;
    info.fingerprint = s("f");
    info.hwid = HwidInfo::fromParts(s("a"), s("b"), {}, false, HwidSource::linuxMachineId);
    info.name = s("Linux PC");
    info.osVersion = s("linux");
    info.appVersion = s("2.3.0");
    return info;
}

TEST(DeviceDescription, RegisterJson)
{
    DeviceInfo info = sampleInfo();
    info.appBuild = s("41");
    info.model = s("   ");
    info.manufacturer = s("Lenovo");
    const nlohmann::ordered_json json = info.toRegisterJson(s("  "));
    EXPECT_EQ(json.dump(),
        R"({"fingerprint":"f","hwid":")" + info.hwid.hwid.toStdString()
            + R"(","hwidSource":"linuxMachineId","platform":"linux","name":"Linux PC","appVersion":"2.3.0+41",)"
              R"("osVersion":"linux","capabilities":["deleteCode"],"manufacturer":"Lenovo"})");
    EXPECT_EQ(info.toRegisterJson(s(" Till 1 ")).at("name"), "Till 1");
    info.appBuild.clear();
    EXPECT_EQ(info.appVersionWithBuild(), s("2.3.0"));
}

TEST(DeviceDescription, TextsAreClampedAndNamed)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    struct Case {
        const char* name;
        QString text;
        int max;
        QString expected;
    };
    const Case cases[] = {
        { "70 characters", QString(70, QLatin1Char('x')), 60, QString(60, QLatin1Char('x')) },
        { "emoji at the cut", QString(59, QLatin1Char('x')) + emoji, 60, QString(59, QLatin1Char('x')) },
        { "blanks at the cut", s("abc  defgh"), 5, s("abc") },
        { "short and padded", s("  Till  "), 60, s("Till") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(clampText(c.text, c.max), c.expected);
    }
    EXPECT_EQ(androidDeviceName(s("samsung"), s("SM-A515F")), s("Samsung SM-A515F"));
    EXPECT_EQ(androidDeviceName(s("Google"), s("google Pixel 7")), s("google Pixel 7"));
    EXPECT_EQ(androidDeviceName(s(""), s("")), s("Android"));
    EXPECT_EQ(androidDeviceName(s("nokia"), s("")), s("Nokia"));
}

TEST(DeviceDescription, LoadFallsBackWhereReadersFail)
{
    QTemporaryDir dir;
    auto os = std::make_shared<FakeHardwareSources>();
    os->files[s("/etc/machine-id")] = kMachineId;
    const DeviceInfoService service(DevicePlatform::linux,
        InstallIdentityStore({ .directory = [&dir] { return std::optional<QString>(dir.path()); },
            .newId = [] { return kInstall; },
            .now = [] { return QDateTime::currentDateTimeUtc(); } }),
        HwidReader(DevicePlatform::linux, os),
        { .describeDevice = []() -> DeviceDescription { throw std::runtime_error("no platform"); },
            .readAppVersion = [] { return AppVersion { .version = s("  "), .build = s(" 7 ") }; },
            .readDeviceModel = [] { return DeviceModel { .manufacturer = s(" "), .model = s(" X1 ") }; } });
    const DeviceInfo info = service.load();
    EXPECT_EQ(info.installId, kInstall);
    EXPECT_TRUE(info.installPersisted);
    EXPECT_EQ(info.hwid.source, HwidSource::linuxMachineId);
    EXPECT_EQ(info.fingerprint, deviceFingerprint(kInstall, info.hwid.hwid));
    EXPECT_EQ(info.name, s("Linux PC"));
    EXPECT_EQ(info.osVersion, s("linux"));
    EXPECT_EQ(info.appVersion, s("0.0.0"));
    EXPECT_EQ(info.appVersionWithBuild(), s("0.0.0+7"));
    EXPECT_EQ(info.model, s("X1"));
    EXPECT_FALSE(info.manufacturer);
}

} // namespace

} // namespace device_info_test
