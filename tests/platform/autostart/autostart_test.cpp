#include "platform/autostart/android_autostart.h"

#include "data/device/device_platform.h"
#include "platform/autostart/autostart.h"
#include "platform/autostart/macos_autostart.h"
#include "platform/autostart/windows_autostart.h"

#include "support/fake_platform_channel.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>

namespace tarlex::autostart {
namespace autostart_test {
namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

AutostartStatus statusOf(Autostart& autostart)
{
    std::optional<AutostartStatus> answer;
    autostart.status([&answer](AutostartStatus status) { answer = status; });
    EXPECT_TRUE(answer);
    return answer.value_or(AutostartStatus {});
}

AutostartStatus switched(Autostart& autostart, bool on)
{
    std::optional<AutostartStatus> answer;
    autostart.setEnabled(on, [&answer](AutostartStatus status) { answer = status; });
    EXPECT_TRUE(answer);
    return answer.value_or(AutostartStatus {});
}

QString contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

const AutostartStatus kOff { true, false, std::nullopt };
const AutostartStatus kOn { true, true, std::nullopt };

TEST(MacosAutostart, WritesRepairsAndRemovesTheLaunchAgent)
{
    QTemporaryDir home;
    const QString bundle = s("/Applications/Tarlex & \"Shop\".app");
    MacosAutostart autostart(home.path(), bundle + s("/Contents/MacOS/Tarlex"));
    const QString entry = QDir(home.path()).filePath(s("Library/LaunchAgents/com.brontive.tarlex.autostart.plist"));
    EXPECT_EQ(autostart.entryPath(), entry);

    EXPECT_EQ(statusOf(autostart), kOff);
    EXPECT_EQ(switched(autostart, true), kOn);
    const QString text = contentOf(entry);
    EXPECT_EQ(text, macosAutostartPlist(bundle));
    EXPECT_TRUE(text.contains(s("    <string>/Applications/Tarlex &amp; &quot;Shop&quot;.app</string>\n")));
    EXPECT_TRUE(text.startsWith(s("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC")));
    EXPECT_EQ(text.count(QLatin1Char('\n')), 22);
    EXPECT_FALSE(QFileInfo::exists(entry + s(".tmp")));

    // A correct entry is left alone; one pointing at an old place is rewritten.
    const QDateTime written = QFileInfo(entry).lastModified();
    autostart.repair();
    EXPECT_EQ(QFileInfo(entry).lastModified(), written);
    {
        QFile stale(entry);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly | QIODevice::Truncate));
        stale.write(macosAutostartPlist(s("/Users/a/Downloads/Tarlex.app")).toUtf8());
    }
    autostart.repair();
    EXPECT_EQ(contentOf(entry), macosAutostartPlist(bundle));

    EXPECT_EQ(switched(autostart, false), kOff);
    EXPECT_FALSE(QFileInfo::exists(entry));
    autostart.repair();
    EXPECT_FALSE(QFileInfo::exists(entry)) << "an entry the user removed is not made again";
}

TEST(MacosAutostart, OutsideAnApplicationBundle)
{
    QTemporaryDir home;
    for (const char* executable : { "/Volumes/Tarlex/Tarlex.app/Contents/MacOS/Tarlex",
             "/private/var/AppTranslocation/X/d/Tarlex.app/Contents/MacOS/Tarlex" }) {
        SCOPED_TRACE(executable);
        MacosAutostart autostart(home.path(), s(executable));
        EXPECT_EQ(statusOf(autostart), kOff);
        EXPECT_EQ(switched(autostart, true), (AutostartStatus { true, false, AutostartIssue::notInApplications }));
        EXPECT_FALSE(QFileInfo::exists(autostart.entryPath()));
        // An entry made by an installed copy earlier.
        QDir().mkpath(QFileInfo(autostart.entryPath()).absolutePath());
        QFile entry(autostart.entryPath());
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.close();
        EXPECT_EQ(statusOf(autostart), (AutostartStatus { true, true, AutostartIssue::notInApplications }));
        QFile::remove(autostart.entryPath());
    }
}

class FakeRunKeys final : public RunKeyRegistry {
public:
    bool writeRun(const QString& name, const QString& command) override
    {
        if (refuseWrites)
            return false;
        run[name] = command;
        return true;
    }
    std::optional<QString> readRun(const QString& name) override
    {
        const auto it = run.find(name);
        return it == run.end() ? std::nullopt : std::optional(it->second);
    }
    std::optional<QByteArray> readApproval(const QString& name) override
    {
        const auto it = approval.find(name);
        return it == approval.end() ? std::nullopt : std::optional(it->second);
    }
    bool deleteRun(const QString& name) override
    {
        run.erase(name);
        return true;
    }
    bool deleteApproval(const QString& name) override
    {
        approval.erase(name);
        return true;
    }

    std::map<QString, QString> run;
    std::map<QString, QByteArray> approval;
    bool refuseWrites = false;
};

TEST(WindowsAutostart, RunValueAndTheSystemsSwitch)
{
    auto registry = std::make_shared<FakeRunKeys>();
    const QString exe = s("C:\\Program Files\\Tarlex\\tarlex.exe");
    WindowsAutostart autostart(registry, exe);

    EXPECT_EQ(switched(autostart, false), kOff) << "off without a value succeeds";
    EXPECT_EQ(switched(autostart, true), kOn);
    EXPECT_EQ(registry->run.at(s("Tarlex")), s("\"C:\\Program Files\\Tarlex\\tarlex.exe\""));

    registry->approval[s("Tarlex")] = QByteArray("\x03\x00\x00\x00", 4);
    EXPECT_EQ(statusOf(autostart), (AutostartStatus { true, true, AutostartIssue::disabledInSystem }));
    EXPECT_EQ(switched(autostart, true), kOn) << "switching on here lifts the system's switch-off";
    EXPECT_FALSE(registry->approval.contains(s("Tarlex")));
    registry->approval[s("Tarlex")] = QByteArray("\x02", 1);
    EXPECT_EQ(statusOf(autostart), kOn);

    registry->run[s("Tarlex")] = s("\"D:\\old\\tarlex.exe\"");
    autostart.repair();
    EXPECT_EQ(registry->run.at(s("Tarlex")), windowsRunCommand(exe));

    registry->refuseWrites = true;
    registry->run.clear();
    EXPECT_EQ(switched(autostart, true), (AutostartStatus { true, false, AutostartIssue::failed }));
    autostart.repair();
    EXPECT_TRUE(registry->run.empty()) << "repair makes no entry";
}

TEST(WindowsAutostart, RegistryValueBytes)
{
    EXPECT_FALSE(registryStringFromBytes(QByteArray()));
    EXPECT_FALSE(registryStringFromBytes(QByteArray("\x41", 1)));
    EXPECT_EQ(registryStringFromBytes(QByteArray("\x00\x00", 2)), QString()) << "an empty string is a value";
    EXPECT_EQ(registryStringFromBytes(QByteArray("\x41\x00\x42\x00\x00\x00\x00", 7)), s("AB"));
    EXPECT_FALSE(windowsApprovalDisabled(std::nullopt));
    EXPECT_FALSE(windowsApprovalDisabled(QByteArray()));
    EXPECT_TRUE(windowsApprovalDisabled(QByteArray("\x01", 1)));
}

TEST(AndroidAutostart, AnswersOfTheChannel)
{
    using platform::ChannelReply;
    auto channel = std::make_shared<test::FakePlatformChannel>(s("tarlex/autostart"));
    AndroidAutostart autostart(channel);
    EXPECT_EQ(statusOf(autostart), (AutostartStatus {})) << "no handler: not supported";

    channel->replies[s("status")]
        = ChannelReply::of({ { "enabled", true }, { "needsOverlay", true }, { "canDrawOverlays", false } });
    EXPECT_EQ(statusOf(autostart), (AutostartStatus { true, true, AutostartIssue::needsOverlayPermission }));
    channel->replies[s("status")]
        = ChannelReply::of({ { "enabled", true }, { "needsOverlay", true }, { "canDrawOverlays", true } });
    EXPECT_EQ(statusOf(autostart), kOn);
    channel->replies[s("setEnabled")] = ChannelReply::of({ { "enabled", false } });
    EXPECT_EQ(switched(autostart, false), kOff);
    EXPECT_EQ(channel->calls.back().second, (nlohmann::ordered_json { { "on", false } }));
    channel->replies[s("status")] = ChannelReply::error(s("E"), s("x"));
    EXPECT_EQ(statusOf(autostart), (AutostartStatus { true, false, AutostartIssue::failed }));

    bool opened = true;
    autostart.openAppInfo([&opened](bool ok) { opened = ok; });
    EXPECT_FALSE(opened);
    channel->replies[s("openOverlaySettings")] = ChannelReply::of(true);
    autostart.openPermissionSettings([&opened](bool ok) { opened = ok; });
    EXPECT_TRUE(opened);
}

TEST(PlatformAutostart, ChoosesByPlatform)
{
    auto registry = std::make_shared<FakeRunKeys>();
    auto channel = std::make_shared<test::FakePlatformChannel>(s("tarlex/autostart"));
    const AutostartParts parts { .readHome = [] { return s("/Users/a"); },
        .executablePath = [] { return s("/Applications/Tarlex.app/Contents/MacOS/Tarlex"); },
        .registry = registry,
        .channel = channel };
    EXPECT_TRUE(dynamic_cast<MacosAutostart*>(platformAutostart(DevicePlatform::macos, parts).get()));
    EXPECT_TRUE(dynamic_cast<WindowsAutostart*>(platformAutostart(DevicePlatform::windows, parts).get()));
    EXPECT_TRUE(dynamic_cast<AndroidAutostart*>(platformAutostart(DevicePlatform::android, parts).get()));
    for (DevicePlatform other : { DevicePlatform::linux, DevicePlatform::ios, DevicePlatform::web })
        EXPECT_TRUE(dynamic_cast<UnsupportedAutostart*>(platformAutostart(other, parts).get()));
    AutostartParts noHome = parts;
    noHome.readHome = [] { return QString(); };
    EXPECT_TRUE(dynamic_cast<UnsupportedAutostart*>(platformAutostart(DevicePlatform::macos, noHome).get()));

    UnsupportedAutostart unsupported;
    EXPECT_EQ(switched(unsupported, true), (AutostartStatus {}));
    EXPECT_EQ((AutostartStatus { true, false, AutostartIssue::failed }).toString(),
        s("AutostartStatus(supported: true, enabled: false, issue: failed)"));
}

} // namespace
} // namespace autostart_test
} // namespace tarlex::autostart
