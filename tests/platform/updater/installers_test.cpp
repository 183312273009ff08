/*
 * Drives the macOS, Windows, Android and link-only installers through their callback interface and
 * checks the outcome of each step. FakeProcesses stands in for the process starter: a test sets
 * its results first, calls the installer, then reads which programs were asked for. installed()
 * and readinessOf() turn the callbacks into return values, which works only because the installers
 * answer before the call returns. The macOS tests also run bash for real, to prove the quoting and
 * the swap script on temporary folders. The Android test scripts the replies of a fake channel and
 * feeds status events back through it.
 */
#include "platform/updater/installers/macos_installer.h"

#include "data/device/device_platform.h"
#include "platform/updater/installers/other_installers.h"
#include "platform/updater/process_starter.h"

#include "support/fake_platform_channel.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace tarlex::updater {
namespace installers_test {
namespace {

// Decodes UTF-8, so literals such as "ü" or "·" reach the code under test unchanged.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

struct Call {
    QString program;
    QStringList arguments;
};

// Records what would be started; `unpack` stands in for ditto's work.
class FakeProcesses final : public ProcessStarter {
public:
    // The request is recorded even when startError is set, so a failed start still shows up in
    // detached. An empty result means the program was started; a text is the reason it was not.
    std::optional<QString> startDetached(const QString& program, const QStringList& arguments) override
    {
        detached.push_back({ program, arguments });
        return startError;
    }
    // Answers inside the call. The order matters: unpack has to create its folders before done
    // runs, because the installer looks for the unpacked bundle once it has the result. unpack
    // runs for a failing runResult too.
    void run(const QString& program, const QStringList& arguments, std::function<void(ProcessResult)> done) override
    {
        ran.push_back({ program, arguments });
        if (unpack)
            unpack(arguments);
        done(runResult);
    }

    // Both lists grow over the whole life of the fake, so the tests check their sizes after the
    // first install only.
    std::vector<Call> detached;
    std::vector<Call> ran;
    std::optional<QString> startError;
    // Exit code and error text. The default is success; { 1, "bad zip" } comes out of the macOS
    // installer as the detail "ditto: bad zip".
    ProcessResult runResult { 0, {} };
    std::function<void(const QStringList&)> unpack;
};

// The callback writes to a local by reference, so the answer has to arrive before install()
// returns.
InstallOutcome installed(UpdateInstaller& installer, const QString& file, const QString& version)
{
    std::optional<InstallOutcome> outcome;
    installer.install(file, version, [&outcome](InstallOutcome o) { outcome = o; });
    // EXPECT and not ASSERT: ASSERT returns without a value and does not compile in a function
    // that returns one. The fallback below keeps the test running after a missing answer.
    EXPECT_TRUE(outcome);
    return outcome.value_or(InstallFailed { UpdateIssue::install, s("no answer") });
}

// An empty result means ready. The start value therefore has to be an issue, and one that no check
// below expects; otherwise a silent installer would pass as ready.
std::optional<UpdateIssue> readinessOf(UpdateInstaller& installer)
{
    std::optional<UpdateIssue> issue = UpdateIssue::checkFailed; // stays only without an answer
    installer.readiness([&issue](std::optional<UpdateIssue> answer) { issue = answer; });
    return issue;
}

// The bundle is what stands in front of /Contents/MacOS/<name>, and it has to be an absolute path
// ending in a named .app. With nested bundles the inner one counts: My.app/Inner.app is kept
// whole, not cut at My.app.
TEST(MacosInstaller, BundlePaths)
{
    struct Case {
        const char* executable;
        std::optional<QString> bundle;
    };
    // The /Volumes and AppTranslocation rows are well-formed bundles that are refused for their
    // place. macOS mounts disk images under /Volumes and runs quarantined apps from a translocated
    // read-only copy, so a swap there would not reach the installed app.
    const std::vector<Case> cases {
        { "/Applications/Tarlex.app/Contents/MacOS/Tarlex", s("/Applications/Tarlex.app") },
        { "/Users/a/Apps/My.app/Inner.app/Contents/MacOS/Tarlex", s("/Users/a/Apps/My.app/Inner.app") },
        { "/Volumes/Tarlex/Tarlex.app/Contents/MacOS/Tarlex", std::nullopt },
        { "/private/var/folders/x/AppTranslocation/ABC/d/Tarlex.app/Contents/MacOS/Tarlex", std::nullopt },
        { ".app/Contents/MacOS/Tarlex", std::nullopt },
        { "relative/Tarlex.app/Contents/MacOS/Tarlex", std::nullopt },
        { "/usr/bin/tarlex", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.executable);
        EXPECT_EQ(macosBundlePath(s(c.executable)), c.bundle);
    }
}

TEST(MacosInstaller, ReadinessNeedsAWritableFolderBesideTheBundle)
{
    QTemporaryDir dir;
    // The path is captured by value, since the installer keeps the function after this lambda's
    // parameter is gone.
    auto installerAt = [](const QString& executable) {
        return MacosInstaller(InstallerParts { .executablePath = [executable] { return executable; } });
    };
    // Only the temporary folder exists here, not Tarlex.app itself, so the check must look at the
    // folder around the bundle.
    MacosInstaller writable = installerAt(dir.filePath(s("Tarlex.app/Contents/MacOS/Tarlex")));
    EXPECT_EQ(readinessOf(writable), std::nullopt);
    // Testing for write access must not leave its probe file beside the bundle.
    EXPECT_FALSE(QFile::exists(dir.filePath(s(".tarlex-update-probe"))));
    // A folder that does not exist gives the same issue as a disk image, so the user gets one
    // answer for both.
    MacosInstaller missingFolder = installerAt(s("/nonexistent-folder/Tarlex.app/Contents/MacOS/Tarlex"));
    EXPECT_EQ(readinessOf(missingFolder), UpdateIssue::notInApplications);
    MacosInstaller fromDiskImage = installerAt(s("/Volumes/Tarlex/Tarlex.app/Contents/MacOS/Tarlex"));
    EXPECT_EQ(readinessOf(fromDiskImage), UpdateIssue::notInApplications);
}

// Follows one update from start to end: clear the staging folder macos-<version> beside the zip,
// let ditto unpack into it, find the .app there, write the swap script beside the zip and start it
// detached. The failures after that reuse the same installer and the same staging folder.
TEST(MacosInstaller, UnpacksWritesTheSwapScriptAndHandsOver)
{
    QTemporaryDir dir;
    const QString updates = dir.filePath(s("updates"));
    QDir().mkpath(updates);
    const QString zip = QDir(updates).filePath(s("Tarlex-2.4.0-macos.zip"));
    auto processes = std::make_shared<FakeProcesses>();
    // Path and process id are injected because both end up in the script. With fixed values the
    // expected text can be built exactly.
    MacosInstaller installer(
        InstallerParts { .executablePath = [] { return s("/Applications/Tarlex.app/Contents/MacOS/Tarlex"); },
            .processId = [] { return qint64(4242); },
            .processes = processes });

    // Leftovers of an earlier attempt in the staging folder are cleared first.
    QDir().mkpath(QDir(updates).filePath(s("macos-2.4.0/Old.app/Contents/MacOS")));
    // Argument 3 is the destination in "-x -k zip staging". The __MACOSX folder, which zips made
    // on a Mac can carry, lies beside the app and must not be mistaken for it.
    processes->unpack = [](const QStringList& arguments) {
        QDir().mkpath(QDir(arguments.at(3)).filePath(s("Tarlex.app/Contents/MacOS")));
        QDir().mkpath(QDir(arguments.at(3)).filePath(s("__MACOSX")));
    };
    // The flag is true here and for the Windows setup, but false for Android.
    EXPECT_EQ(installed(installer, zip, s("2.4.0")), InstallOutcome(InstallHandedOver { true }));
    const QString staging = QDir(updates).filePath(s("macos-2.4.0"));
    ASSERT_EQ(processes->ran.size(), 1u);
    EXPECT_EQ(processes->ran[0].program, s("/usr/bin/ditto"));
    EXPECT_EQ(processes->ran[0].arguments, (QStringList { s("-x"), s("-k"), zip, staging }));
    // Without the clearing, Old.app would still lie at the top of the staging folder and could be
    // picked as the new bundle.
    EXPECT_FALSE(QFileInfo::exists(QDir(staging).filePath(s("Old.app"))));
    const QString script = QDir(updates).filePath(s("tarlex-update.sh"));
    ASSERT_EQ(processes->detached.size(), 1u);
    EXPECT_EQ(processes->detached[0].program, s("/bin/bash"));
    // The script is an argument of bash, so the file needs no execute permission.
    EXPECT_EQ(processes->detached[0].arguments, QStringList { script });
    QFile written(script);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The builder takes the log, the new bundle, the process id, the staging folder and the
    // target, in this order. Four of the five are plain strings, so the compiler does not notice a
    // swap; this comparison does.
    EXPECT_EQ(QString::fromUtf8(written.readAll()),
        buildMacosSwapScript(QDir(updates).filePath(s("macos-update.log")), QDir(staging).filePath(s("Tarlex.app")),
            4242, staging, s("/Applications/Tarlex.app")));

    // ditto fails; the application lies one folder deeper than the top; the script cannot start.
    processes->runResult = { 1, s("bad zip") };
    // The unpack function set above still creates Tarlex.app in this round, so the exit code alone
    // has to decide, even when a bundle is there.
    EXPECT_EQ(installed(installer, zip, s("2.4.0")),
        InstallOutcome(InstallFailed { UpdateIssue::install, s("ditto: bad zip") }));
    processes->runResult = { 0, {} };
    // Only the top level of the staging folder is searched. The case also depends on the clearing:
    // the Tarlex.app of the previous round would otherwise still be found and the install would go
    // on.
    processes->unpack = [](const QStringList& arguments) {
        QDir().mkpath(QDir(arguments.at(3)).filePath(s("Tarlex/Tarlex.app/Contents/MacOS")));
    };
    EXPECT_EQ(installed(installer, zip, s("2.4.0")),
        InstallOutcome(InstallFailed { UpdateIssue::install, s("keine .app im ZIP") }));
    // A bundle at the top again, so that this round gets as far as starting the script.
    processes->unpack = [](const QStringList& arguments) {
        QDir().mkpath(QDir(arguments.at(3)).filePath(s("Tarlex.app/Contents/MacOS")));
    };
    // The text of a failed start becomes the detail as it is, without a prefix like the one
    // ditto's errors get.
    processes->startError = s("bash missing");
    EXPECT_EQ(installed(installer, zip, s("2.4.0")),
        InstallOutcome(InstallFailed { UpdateIssue::install, s("bash missing") }));

    // readiness() is not called before this, so install() has to check the location on its own.
    MacosInstaller outside(InstallerParts { .executablePath = [] { return s("/opt/tarlex/tarlex"); } });
    EXPECT_EQ(
        installed(outside, zip, s("2.4.0")), InstallOutcome(InstallFailed { UpdateIssue::notInApplications, {} }));
}

TEST(MacosInstaller, QuotedPathsSurviveTheShell)
{
    // Single quotes in a shell know no escape. The quoted text is closed, a backslash-escaped
    // quote is added and a new quoted text begins: it's becomes 'it'\''s'.
    EXPECT_EQ(shellQuote(s("it's")), s("'it'\\''s'"));
    // Holds what a shell would act on: both kinds of quotes, a variable, a command in backticks, a
    // semicolon, a backslash and spaces, plus a character outside ASCII.
    const QString awkward = s("/tmp/Tarlex's \"shop\" $HOME `id` ;rm -rf x; \\n ü");
    QProcess bash;
    // printf %s prints the value without a newline and without reading its backslashes, and "$X"
    // in double quotes is not split at spaces. The output can thus be compared byte for byte.
    bash.start(s("/bin/bash"), { s("-c"), s("X=") + shellQuote(awkward) + s("; printf %s \"$X\"") });
    ASSERT_TRUE(bash.waitForFinished());
    EXPECT_EQ(QString::fromUtf8(bash.readAllStandardOutput()), awkward);

    // One letter per path shows which argument lands in which variable.
    const QString script = buildMacosSwapScript(s("/l"), s("/n"), 7, s("/s"), s("/t"));
    EXPECT_TRUE(script.startsWith(s("#!/bin/bash\n# TARLEX · Selbst-Update auf dem Mac (von der App erzeugt).\n")));
    // OLD is built from $TARGET by the script itself, so it stands in double quotes, where
    // variables are expanded. The given paths stand in single quotes, where they are not.
    EXPECT_TRUE(
        script.contains(s("\nPID=7\nNEW='/n'\nTARGET='/t'\nSTAGING='/s'\nLOG='/l'\nOLD=\"$TARGET.vor-update\"\n")));
    EXPECT_TRUE(script.endsWith(s("echo \"$(date '+%F %T') fertig\"\n")));
    // Counts the newlines of the whole script, so a line added to it or removed from it has to be
    // matched here.
    EXPECT_EQ(script.count(QLatin1Char('\n')), 39);
}

TEST(MacosInstaller, TheSwapScriptPutsTheOldBundleBackWhenCopyingFails)
{
    // On this machine /usr/bin/ditto does not exist, so the copy fails: the script must move
    // the old bundle back, under paths full of shell meta-characters.
    if (QFileInfo::exists(s("/usr/bin/ditto")))
        GTEST_SKIP() << "a real ditto would install";
    QTemporaryDir dir;
    const QDir root(dir.path());
    // Unquoted, this path would be split at its spaces, and $x and `id` would be replaced.
    const QString target = root.filePath(s("Apps $x 'q' `id`/Tarlex.app"));
    const QString fresh = root.filePath(s("up dates/macos-2.4.0/Tarlex.app"));
    const QString staging = root.filePath(s("up dates/macos-2.4.0"));
    const QString log = root.filePath(s("up dates/macos-update.log"));
    QDir().mkpath(target + s("/Contents/MacOS"));
    // Both bundles exist as folders, so the missing copy tool is the only thing that can fail.
    QDir().mkpath(fresh + s("/Contents/MacOS"));
    // The new bundle has no such file, so finding it later proves that the old bundle is back and
    // not a copy of the new one.
    QFile marker(target + s("/Contents/MacOS/old"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    const QString scriptPath = root.filePath(s("up dates/tarlex-update.sh"));
    QFile script(scriptPath);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // A process id above the kernel's default limit names no process: the wait ends at once.
    script.write(buildMacosSwapScript(log, fresh, 4194305, staging, target).toUtf8());
    // Closing writes out the buffer; bash would otherwise read an empty or cut-off script.
    script.close();

    QProcess bash;
    bash.start(s("/bin/bash"), { scriptPath });
    // The limit of 20 seconds makes a script that hangs in its wait fail the test.
    ASSERT_TRUE(bash.waitForFinished(20000));
    EXPECT_TRUE(QFileInfo::exists(target + s("/Contents/MacOS/old"))) << "the old bundle is back in place";
    // The old bundle is set aside under this name during the copy. If it were still there, it
    // would have been copied back instead of moved.
    EXPECT_FALSE(QFileInfo::exists(target + s(".vor-update")));
    EXPECT_FALSE(QFileInfo::exists(staging)) << "the staging folder is removed";
    // The log lies beside the staging folder, not in it, and so outlives its removal.
    QFile written(log);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(written.readAll());
    EXPECT_TRUE(text.contains(s("Kopieren gescheitert - alte App zurueck"))) << text.toStdString();
    // The closing line is written after a failed copy as well: the script runs through to its end.
    EXPECT_TRUE(text.contains(s(" fertig")));
}

TEST(WindowsInstaller, StartsTheSetupSilently)
{
    QTemporaryDir dir;
    auto processes = std::make_shared<FakeProcesses>();
    WindowsInstaller installer(processes);
    const QString setup = dir.filePath(s("Tarlex-2.4.0-windows.exe"));
    EXPECT_EQ(installed(installer, setup, s("2.4.0")), InstallOutcome(InstallHandedOver { true }));
    ASSERT_EQ(processes->detached.size(), 1u);
    EXPECT_EQ(processes->detached[0].program, setup);
    // The log is placed beside the setup file. Its path gets native separators because the setup
    // program reads it from its command line.
    EXPECT_EQ(processes->detached[0].arguments,
        (QStringList { s("/VERYSILENT"), s("/SUPPRESSMSGBOXES"), s("/NORESTART"), s("/CLOSEAPPLICATIONS"),
            s("/LOG=") + QDir::toNativeSeparators(dir.filePath(s("setup.log"))) }));
    processes->startError = s("Zugriff verweigert");
    EXPECT_EQ(installed(installer, setup, s("2.4.0")),
        InstallOutcome(InstallFailed { UpdateIssue::install, s("Zugriff verweigert") }));
    // startError is still set here, so readiness does not depend on whether a program can be
    // started.
    EXPECT_EQ(readinessOf(installer), std::nullopt);
}

TEST(AndroidInstaller, TalksToTheSystemInstaller)
{
    using platform::ChannelReply;
    auto channel = std::make_shared<test::FakePlatformChannel>(s("tarlex/updater"));
    AndroidInstaller installer(channel);

    // No reply is set yet for canInstall, and that counts as an install problem, not as a missing
    // permission.
    EXPECT_EQ(readinessOf(installer), UpdateIssue::install) << "no platform side";
    channel->replies[s("canInstall")] = ChannelReply::of(true);
    EXPECT_EQ(readinessOf(installer), std::nullopt);
    channel->replies[s("canInstall")] = ChannelReply::of(false);
    // Cleared so that the count below covers this one check: the question itself and then the
    // request to open the settings.
    channel->calls.clear();
    EXPECT_EQ(readinessOf(installer), UpdateIssue::needsPermission);
    ASSERT_EQ(channel->calls.size(), 2u);
    EXPECT_EQ(channel->calls[1].first, s("openInstallSettings"));
    // An error reply is treated like a refused permission, unlike no reply at all above.
    channel->replies[s("canInstall")] = ChannelReply::error(s("E"), s("boom"));
    EXPECT_EQ(readinessOf(installer), UpdateIssue::needsPermission);

    struct Case {
        const char* name;
        std::optional<ChannelReply> reply;
        InstallOutcome outcome;
    };
    // A reply of false and an error both end as install failures but keep their source in the
    // detail: "installApk: false" for the first, code and message joined as "IO: no file" for the
    // second.
    const std::vector<Case> cases {
        { "handed over", ChannelReply::of(true), InstallHandedOver { false } },
        { "refused", ChannelReply::of(false), InstallFailed { UpdateIssue::install, s("installApk: false") } },
        { "platform error", ChannelReply::error(s("IO"), s("no file")),
            InstallFailed { UpdateIssue::install, s("IO: no file") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        channel->replies[s("installApk")] = *c.reply;
        EXPECT_EQ(installed(installer, s("/data/Tarlex-2.4.0-android.apk"), s("2.4.0")), c.outcome);
    }
    // The path is the only argument sent; the version given to install() stays on this side.
    EXPECT_EQ(channel->calls.back().second, (nlohmann::ordered_json { { "path", "/data/Tarlex-2.4.0-android.apk" } }));

    // The system reports the end of an install after the hand-over, so those results come through
    // a subscription and not through install()'s callback.
    std::vector<InstallOutcome> late;
    Subscription listening = installer.onLateOutcome([&late](InstallOutcome o) { late.push_back(o); });
    channel->fromPlatform(s("installStatus"), { { "status", 3 } });
    // Status 0 yields no outcome, which is why four events leave three entries in the list.
    channel->fromPlatform(s("installStatus"), { { "status", 0 } });
    // An event without a status is still reported, with -99 in its place: "status -99: x".
    channel->fromPlatform(s("installStatus"), { { "message", "x" } });
    channel->fromPlatform(s("installStatus"), { { "status", 7 }, { "message", "Speicher voll" } });
    ASSERT_EQ(late.size(), 3u);
    EXPECT_EQ(late[0], InstallOutcome(InstallFailed { UpdateIssue::cancelled, {} }));
    EXPECT_EQ(late[1], InstallOutcome(InstallFailed { UpdateIssue::install, s("status -99: x") }));
    EXPECT_EQ(late[2], InstallOutcome(InstallFailed { UpdateIssue::install, s("status 7: Speicher voll") }));
    // After cancel() the next event must not reach the list, so its size stays at 3.
    listening.cancel();
    channel->fromPlatform(s("installStatus"), { { "status", 3 } });
    EXPECT_EQ(late.size(), 3u);
}

TEST(LinkInstaller, OnlyOpensLinks)
{
    std::vector<std::pair<QString, bool>> opened;
    // Accepts https links only, so a test can provoke both answers by its choice of link.
    auto opener = [&opened](const QString& url, bool sameTab) {
        opened.emplace_back(url, sameTab);
        return url.startsWith(s("https"));
    };
    // Three platforms share the link installer; only the web one asks for the same tab.
    for (const auto& [platform, sameTab] : { std::pair { DevicePlatform::web, true },
             std::pair { DevicePlatform::linux, false }, std::pair { DevicePlatform::ios, false } }) {
        std::unique_ptr<UpdateInstaller> installer = installerFor(platform, InstallerParts { .openLink = opener });
        EXPECT_EQ(installed(*installer, s("/x"), s("1")),
            InstallOutcome(InstallFailed { UpdateIssue::noPackage, s("nur Link") }));
        // Starts as the opposite of the expected answer, so a callback that is not called fails
        // the test. The refusing case below does the same with true.
        bool answer = false;
        installer->openLink(s("https://tarlex.example/download"), [&answer](bool ok) { answer = ok; });
        EXPECT_TRUE(answer);
        EXPECT_EQ(opened.back().second, sameTab);
    }
    LinkInstaller refusing(opener, false);
    bool answer = true;
    refusing.openLink(s("ftp://x"), [&answer](bool ok) { answer = ok; });
    EXPECT_FALSE(answer);
}

} // namespace
} // namespace installers_test
} // namespace tarlex::updater
