/*
 * Follows an offered update from the user's tap to the hand-over and the exit of the program. The
 * tests first bring the service to an offer, then run the install and compare the published
 * phases, the files in the updates folder and what the fake installer received. The order is
 * download, verification, backup, install, and each test breaks or disturbs one stage to see which
 * later stages are not reached and what remains of the offer. Partial files, complete files and
 * the offer outlive a failed attempt in different ways, so many tests tap a second time on the
 * same service.
 */
#include "update_service_fixture.h"

namespace tarlex::update_test {
namespace update_install_flow_test {
namespace {

// A missing or unreadable file gives empty bytes, so a comparison with real content fails in the
// test instead of stopping it.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates missing folders and replaces existing content. The assertion needs a void function and
// leaves only this one, so a caller carries on after a failure here.
void put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class InstallFlow : public UpdateServiceTest {
protected:
    // Signs and serves the manifest, starts the service and runs a silent check. Both phases are
    // accepted because an offer above a mandatory minimum arrives as required.
    void offered(const nlohmann::ordered_json& manifest)
    {
        serveSigned(manifest);
        start();
        checkAndWait(true);
        ASSERT_TRUE(service->state().phase == UpdatePhase::available || service->state().phase == UpdatePhase::required)
            << service->state().toString().toStdString();
    }
    void offered() { offered(offer()); }
};

TEST_F(InstallFlow, DownloadsChecksBacksUpHandsOverAndExits)
{
    serveArtifact();
    offered();
    // Leftovers of older attempts go; other files stay.
    put(QDir(updatesDir()).filePath(s("Tarlex-2.2.0-windows.exe.part")), "old");
    put(QDir(updatesDir()).filePath(s("macos-2.2.0/x")), "old");
    put(QDir(updatesDir()).filePath(s("setup.log")), "log");
    // States before this index belong to the check; the phase list and the progress below look
    // only at the install.
    const size_t from = states.size();
    installAndWait();

    EXPECT_EQ(phasesSince(from),
        (std::vector<UpdatePhase> { UpdatePhase::downloading, UpdatePhase::verifying, UpdatePhase::backingUp,
            UpdatePhase::installing, UpdatePhase::handedOver }));
    ASSERT_EQ(installer->installs.size(), 1u);
    EXPECT_EQ(installer->installs[0], (std::pair { packagePath(), s("2.4.0") }));
    EXPECT_EQ(contentOf(packagePath()), artifact);
    EXPECT_EQ(backups, std::vector<QString> { s("2.4.0") });
    EXPECT_FALSE(QFileInfo::exists(QDir(updatesDir()).filePath(s("Tarlex-2.2.0-windows.exe.part"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(updatesDir()).filePath(s("macos-2.2.0"))));
    EXPECT_TRUE(QFileInfo::exists(QDir(updatesDir()).filePath(s("setup.log"))));
    // Progress in whole percents, never backwards.
    double last = -1;
    // Whole percents from 0 to 100 make 101 values, so the limit of 102 leaves room for one
    // repeat. A state per received block of data would soon go past it.
    int progressStates = 0;
    for (size_t i = from; i < states.size(); ++i) {
        if (states[i].phase != UpdatePhase::downloading || !states[i].progress)
            continue;
        ++progressStates;
        EXPECT_GE(*states[i].progress, last);
        last = *states[i].progress;
    }
    EXPECT_LE(progressStates, 102);
    EXPECT_DOUBLE_EQ(last, 1.0);

    // A check that ends now changes nothing.
    checkAndWait(false);
    EXPECT_EQ(service->state().phase, UpdatePhase::handedOver);

    EXPECT_TRUE(exitCodes.empty());
    // The exit waits 1500 ms after the hand-over: at 1499 nothing has happened, and one more
    // millisecond closes the database and exits with code 0.
    timers->advance(std::chrono::milliseconds(1499));
    EXPECT_TRUE(exitCodes.empty());
    timers->advance(std::chrono::milliseconds(1));
    EXPECT_EQ(databaseClosed, 1);
    EXPECT_EQ(exitCodes, std::vector<int> { 0 });
}

// The till is asked more than once. Busy at the tap, the flow ends before any request for the
// file; busy later, it ends before the backup. Both times the offer remains and only the issue
// tells why.
TEST_F(InstallFlow, ABusyTillStopsTheFlowBeforeAnythingIrreversible)
{
    serveArtifact();
    offered();
    busy = true;
    installAndWait();
    EXPECT_EQ(service->state().phase, UpdatePhase::available);
    EXPECT_EQ(service->state().issue, UpdateIssue::busy);
    EXPECT_TRUE(peer.requestsTo("/dl/setup.exe").empty());
    service->clearIssue();
    EXPECT_EQ(service->state().issue, std::nullopt);

    // A sale rung up during the download stops the flow before the backup.
    busy = false;
    duringBackup = nullptr;
    bool startedSale = false;
    // Turns the till busy at the moment verification is published. The question before the
    // download has been passed by then, so a later one has to stop the flow. The flag makes this
    // happen once.
    const Subscription watching = service->watch([&](const UpdateState& state) {
        if (state.phase == UpdatePhase::verifying && !startedSale) {
            startedSale = true;
            busy = true;
        }
    });
    installAndWait();
    EXPECT_EQ(service->state().issue, UpdateIssue::busy);
    EXPECT_TRUE(backups.empty());
    EXPECT_TRUE(installer->installs.empty());
    EXPECT_TRUE(QFileInfo::exists(packagePath())) << "the checked download waits for the next tap";
}

TEST_F(InstallFlow, ABrokenDownloadResumesOnTheNextTap)
{
    // The peer sends 8000 bytes and then falls silent. The flow must give up by itself and keep
    // those bytes in the .part file.
    serveArtifact(test::PeerAnswer { .body = artifact, .stallAfter = 8000 });
    offered();
    installAndWait();
    EXPECT_EQ(service->state().phase, UpdatePhase::failed);
    EXPECT_EQ(service->state().issue, UpdateIssue::download);
    EXPECT_EQ(service->state().error, s("Verbindung eingeschlafen"));
    EXPECT_EQ(contentOf(packagePath() + s(".part")).size(), 8000);

    serveArtifact();
    const size_t from = states.size();
    installAndWait();
    EXPECT_EQ(service->state().phase, UpdatePhase::handedOver) << service->state().toString().toStdString();
    // The last request is the one of the second tap. Its range starts at 8000, the first byte not
    // yet on disk, since byte positions count from 0.
    EXPECT_EQ(peer.requestsTo("/dl/setup.exe").back().headers.at("range"), QByteArray("bytes=8000-"));
    std::optional<double> firstProgress;
    for (size_t i = from; i < states.size() && !firstProgress; ++i)
        if (states[i].phase == UpdatePhase::downloading && states[i].progress && *states[i].progress > 0)
            firstProgress = states[i].progress;
    ASSERT_TRUE(firstProgress);
    // The 8000 saved bytes are about 0.4 of the artifact, so the bar continues from there. A
    // download begun anew would show a much smaller first value.
    EXPECT_NEAR(*firstProgress, 0.4, 0.01) << "the progress starts where the part ends";
    EXPECT_EQ(contentOf(packagePath()), artifact);
}

TEST_F(InstallFlow, ChecksumsAndSignatures)
{
    // A freshly downloaded file that does not match: deleted, nothing installed.
    serveArtifact(test::PeerAnswer { .body = QByteArray(artifact).replace(0, 1, "?"), .ranges = true });
    offered();
    installAndWait();
    // Only the first byte was replaced and the length kept, so a comparison of sizes would pass;
    // the hash has to find it.
    EXPECT_EQ(service->state().issue, UpdateIssue::checksum);
    EXPECT_EQ(service->state().error, s("SHA-256 passt nicht zum Manifest"));
    EXPECT_FALSE(QFileInfo::exists(packagePath()));

    // A damaged complete file of an earlier attempt is fetched again, once.
    put(packagePath(), "damaged");
    serveArtifact();
    // The failed attempt above has already made requests, so the count is taken as a difference.
    // One more means the damaged file was replaced by a single download.
    const size_t before = peer.requestsTo("/dl/setup.exe").size();
    installAndWait();
    EXPECT_EQ(service->state().phase, UpdatePhase::handedOver) << service->state().toString().toStdString();
    EXPECT_EQ(peer.requestsTo("/dl/setup.exe").size(), before + 1);
    // One install for two taps: the mismatching file of the first never reached the installer.
    EXPECT_EQ(installer->installs.size(), 1u);
}

TEST_F(InstallFlow, ABrokenSignatureLeavesNoFile)
{
    serveArtifact();
    nlohmann::ordered_json manifest = offer();
    // A signature by the right signer, but over a checksum that is not the artifact's. The
    // manifest around it is signed afterwards and its own checksum still fits, so the flow gets
    // past both and fails at the file's signature.
    manifest["signatures"]["windows"] = signer.signChecksum(QString(64, QLatin1Char('0'))).toStdString();
    offered(manifest);
    installAndWait();
    EXPECT_EQ(service->state().issue, UpdateIssue::signature);
    EXPECT_EQ(service->state().error, s("Signatur der Datei ungültig"));
    EXPECT_FALSE(QFileInfo::exists(packagePath()));
    EXPECT_TRUE(installer->installs.empty());

    // Without an artifact signature the file installs.
    manifest.erase("signatures");
    // The edited manifest needs a new signature of its own, which offered() provides before it
    // starts the service again.
    offered(manifest);
    installAndWait();
    EXPECT_EQ(service->state().phase, UpdatePhase::handedOver);
}

// The file passes verification and is changed after it, so one check is not enough. The hash has
// to be compared again between backup and install, and the changed file is deleted.
TEST_F(InstallFlow, AFileChangedDuringTheBackupIsRefusedAtInstall)
{
    serveArtifact();
    offered();
    duringBackup = [this] { put(packagePath(), "replaced by someone else"); };
    installAndWait();
    EXPECT_EQ(service->state().issue, UpdateIssue::checksum);
    EXPECT_TRUE(installer->installs.empty());
    EXPECT_FALSE(QFileInfo::exists(packagePath()));
}

TEST_F(InstallFlow, FailuresKeepTheOffer)
{
    nlohmann::ordered_json mandatory = offer();
    // The minimum of 2.4.0 lies above the running 2.3.0, which makes the offer mandatory. Failures
    // must fall back to required here, where an optional offer would return to available.
    mandatory["min_required_version"] = "2.4.0";
    serveArtifact();
    offered(mandatory);
    backupError = std::make_exception_ptr(StateError(s("Sicherung leer: /x")));
    installAndWait();
    EXPECT_EQ(service->state().phase, UpdatePhase::required) << "a mandatory update stays required";
    EXPECT_EQ(service->state().issue, UpdateIssue::backup);
    EXPECT_EQ(service->state().tier(), UpdateTier::required);
    EXPECT_TRUE(installer->installs.empty());

    // Cleared so that the second tap gets past the backup and meets the installer's refusal, whose
    // text is passed on unchanged.
    backupError = nullptr;
    installer->outcome = updater::InstallFailed { UpdateIssue::install, s("Zugriff verweigert") };
    installAndWait();
    EXPECT_EQ(service->state().issue, UpdateIssue::install);
    EXPECT_EQ(service->state().error, s("Zugriff verweigert"));

    // The outcome set above still says failed, yet the issue is now notInApplications. So
    // readiness is asked before the installer runs.
    installer->ready = UpdateIssue::notInApplications;
    installAndWait();
    EXPECT_EQ(service->state().phase, UpdatePhase::required);
    EXPECT_EQ(service->state().issue, UpdateIssue::notInApplications);
}

// A failed download moves an optional offer to the failed phase, but the offer and its tier stay.
// The second tap therefore works without another check in between.
TEST_F(InstallFlow, ARetryAfterAFailureStartsFromTheSavedOffer)
{
    serveArtifact(test::PeerAnswer::json(500, "{}"));
    offered();
    installAndWait();
    ASSERT_EQ(service->state().phase, UpdatePhase::failed);
    EXPECT_EQ(service->state().tier(), UpdateTier::important) << "a failed install keeps its offer's tier";
    serveArtifact();
    installAndWait();
    EXPECT_EQ(service->state().phase, UpdatePhase::handedOver);
}

// Here the hand-over is not the last word, because the system installer may answer later through a
// listener. Its refusal brings the offer back with the issue, while silence brings it back through
// a timeout.
TEST_F(InstallFlow, LateOutcomesOfTheSystemInstaller)
{
    installer->late = true;
    installer->outcome = updater::InstallHandedOver { false };
    serveArtifact();
    offered();
    installAndWait();
    ASSERT_EQ(service->state().phase, UpdatePhase::handedOver);
    EXPECT_TRUE(exitCodes.empty());
    ASSERT_TRUE(installer->lateListener);
    installer->lateListener(updater::InstallFailed { UpdateIssue::cancelled, {} });
    EXPECT_EQ(service->state().phase, UpdatePhase::available);
    EXPECT_EQ(service->state().issue, UpdateIssue::cancelled);

    // No answer at all: the offer comes back after 180 seconds, without an issue.
    installAndWait();
    ASSERT_EQ(service->state().phase, UpdatePhase::handedOver);
    // One second short of the limit nothing may change; the next second reaches 180 and ends the
    // waiting.
    timers->advance(std::chrono::seconds(179));
    EXPECT_EQ(service->state().phase, UpdatePhase::handedOver);
    timers->advance(std::chrono::seconds(1));
    EXPECT_EQ(service->state().phase, UpdatePhase::available);
    EXPECT_EQ(service->state().issue, std::nullopt);
}

TEST_F(InstallFlow, LinksAndMissingPackages)
{
    // macOS with only a disk image: the download page opens and the offer stays.
    nlohmann::ordered_json mac = offer();
    mac["download_urls"] = { { "macos_dmg", "https://tarlex.example/Tarlex.dmg" } };
    serveSigned(mac);
    start(DevicePlatform::macos);
    checkAndWait(true);
    // With just a disk image on offer the delivery is a download by link, so the tap opens the
    // address and does not run the install phases to a hand-over.
    ASSERT_EQ(service->state().delivery, UpdateDelivery::download);
    installAndWait();
    EXPECT_EQ(installer->links, std::vector<QString> { s("https://tarlex.example/Tarlex.dmg") });
    EXPECT_EQ(service->state().phase, UpdatePhase::available);
    EXPECT_EQ(service->state().issue, std::nullopt);
    // The same tap with a link that does not open reports an install issue and names the address
    // in the error.
    installer->linkOpens = false;
    installAndWait();
    EXPECT_EQ(service->state().issue, UpdateIssue::install);
    EXPECT_EQ(service->state().error, s("Link nicht geöffnet: https://tarlex.example/Tarlex.dmg"));

    // An offer without a package for this device.
    serveSigned(offer());
    start(DevicePlatform::android);
    checkAndWait(true);
    installAndWait();
    // The missing package is reported when the user taps install.
    EXPECT_EQ(service->state().issue, UpdateIssue::noPackage);
}

TEST_F(InstallFlow, TheFirstCheckOfTheNewVersionCleansTheUpdatesFolder)
{
    put(QDir(updatesDir()).filePath(s("Tarlex-2.4.0-windows.exe")), "installed");
    put(QDir(updatesDir()).filePath(s("Tarlex-2.5.0-windows.exe.part")), "abandoned");
    put(QDir(updatesDir()).filePath(s("macos-2.4.0/Tarlex.app/x")), "staged");
    put(QDir(updatesDir()).filePath(s("setup.log")), "log");
    serveSigned(offer("2.4.0"));
    start(DevicePlatform::windows, "2.4.0");
    checkAndWait(true);
    EXPECT_EQ(service->state().phase, UpdatePhase::upToDate);
    // Lists the whole folder, so any leftover fails the test, including an emptied macos-2.4.0
    // directory.
    EXPECT_EQ(QDir(updatesDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList { s("setup.log") });
}

} // namespace
} // namespace update_install_flow_test
} // namespace tarlex::update_test
