/*
 * Builds the updater through the provider container instead of start(), with overrides for the
 * outer edges: paths, address, device, keys, installer, exit and timers. The inherited service
 * pointer and its state and backup recordings stay empty here, so the tests read from the
 * container or from the updater itself. One test follows an update from a silent check through a
 * refusal while busy to the hand-over, the backup file and the delayed exit. The other counts the
 * requests at the peer as the session changes from offline to cloud.
 */
#include "update_service_fixture.h"

#include "app_state/session/app_session.h"
#include "app_state/timer/app_timer.h"
#include "data/cloud/server_url.h"
#include "data/device/device_info.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "services/update/update_service_wiring.h"

#include <QProcess>

namespace tarlex::update_test {
namespace update_service_wiring_test {
namespace {

// The updater as the application makes it: from the container's database, device, key-value
// store and server address, with the real pre-update backup on a worker.
class UpdateWiring : public UpdateServiceTest {
protected:
    UpdateWiring()
    {
        DeviceInfo device;
        device.platform = DevicePlatform::windows;
        device.appVersion = s("2.3.0");
        device.appBuild = s("230");
        device.fingerprint = s("fp-1");
        // The installer and the timers are shared with the fixture, so the test sees the recorded
        // installs and moves the container's time with advance(). They are converted to their base
        // types because the providers hold those. The device is given as finished data, so nothing
        // has to load it.
        container = std::make_unique<state::ProviderContainer>(std::vector<state::Override> {
            databasePathProvider.overrideWithValue(dir.filePath(s("tarlex.sqlite"))),
            serverBaseUrlProvider.overrideWithValue(peer.url(s("/api"))),
            deviceInfoProvider.overrideWithValue(state::AsyncValue<DeviceInfo>::data(device)),
            manifestKeyAssetProvider.overrideWithValue(test::ManifestSigner::keyAsset({ &signer })),
            updateInstallerProvider.overrideWithValue(std::shared_ptr<updater::UpdateInstaller>(installer)),
            updateExitProvider.overrideWithValue(
                std::function<void(int)>([this](int code) { exitCodes.push_back(code); })),
            app_state::timerFactoryProvider.overrideWithValue(std::shared_ptr<app_state::TimerFactory>(timers)),
        });
    }
    ~UpdateWiring() override
    {
        // The listener goes before the container it listens to, and the container goes while the
        // base fixture's peer, directory and exit recording still exist.
        listening.cancel();
        container.reset();
    }

    std::unique_ptr<state::ProviderContainer> container;
    Subscription listening;
};

TEST_F(UpdateWiring, TheScreensSeeTheUpdaterAndItsHandOver)
{
    serveSigned(offer());
    serveArtifact();
    listening = container->listen(updateServiceImplProvider, [](const auto*, const auto&) {});
    const std::shared_ptr<UpdateServiceImpl> updater = container->read(updateServiceImplProvider);
    // The screens' provider can still give null at first, and installNow() is called through it
    // below.
    ASSERT_TRUE(test::processEventsUntil([this] { return container->read(updateServiceProvider) != nullptr; }));

    bool checked = false;
    updater->check(true, [&checked] { checked = true; });
    ASSERT_TRUE(test::processEventsUntil([&] {
        // The check's callback and the published state are separate events, so both are awaited;
        // the optional may be empty until a state has been published.
        const std::optional<UpdateState> seen = container->read(updateStateProvider);
        return checked && seen && seen->phase == UpdatePhase::available;
    }));
    EXPECT_EQ(container->read(updateStateProvider)->version, s("2.4.0"));
    EXPECT_EQ(container->read(kvRepositoryProvider)->read(QString::fromLatin1(kSupportContactKey)).has_value(), true)
        << "the manifest's support contact is kept";

    // No events run between these steps: the refusal has to be visible as soon as installNow()
    // returns, and the issue has to clear within the call that ends the busy state.
    container->notifier(app_state::posBusyProvider).set(true);
    container->read(updateServiceProvider)->installNow();
    EXPECT_EQ(updater->state().issue, UpdateIssue::busy);
    container->notifier(app_state::posBusyProvider).set(false);
    EXPECT_EQ(updater->state().issue, std::nullopt) << "the busy note goes when the sale ends";

    container->read(updateServiceProvider)->installNow();
    // The longer limit leaves room for a real download and a real database backup; on a timeout
    // the state reached is printed.
    ASSERT_TRUE(test::processEventsUntil([&] { return updater->state().phase == UpdatePhase::handedOver; }, 20000))
        << updater->state().toString().toStdString();
    // Awaited separately because the provider may pass the state on later than the updater reaches
    // it.
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return container->read(updateStateProvider)->phase == UpdatePhase::handedOver; }));
    // Exactly one install also proves that the attempt refused while busy never reached the
    // installer.
    ASSERT_EQ(installer->installs.size(), 1u);
    EXPECT_EQ(installer->installs[0].first, QDir(dir.filePath(s("updates"))).filePath(s("Tarlex-2.4.0-windows.exe")));

    // The copy made before the update is a sound database.
    const QStringList copies
        = QDir(dir.filePath(s("backups"))).entryList({ s("tarlex-*-vor-2.4.0.sqlite") }, QDir::Files);
    // An ASSERT, since the first entry is used right below.
    ASSERT_EQ(copies.size(), 1);
    QProcess sqlite;
    sqlite.start(s("sqlite3"), { QDir(dir.filePath(s("backups"))).filePath(copies[0]), s("pragma integrity_check") });
    // Where the sqlite3 program cannot be started, the content check is skipped and only the
    // existence of the copy counts.
    if (sqlite.waitForStarted() && sqlite.waitForFinished()) {
        EXPECT_EQ(QString::fromUtf8(sqlite.readAllStandardOutput()), s("ok\n"));
    }

    // The exit hangs on a fake timer, so it comes only when the test moves time on; the comparison
    // requires exactly one exit, with code 0.
    timers->advance(UpdateServiceImpl::kExitDelay);
    EXPECT_EQ(exitCodes, std::vector<int> { 0 });
}

// A device set up for itself alone ("this device only") asks the update server nothing on its
// own, at start or later; a check someone asks for on the about page still goes out, and a
// device of the cloud checks by itself.
TEST_F(UpdateWiring, ADeviceKeptToItselfChecksOnlyWhenAsked)
{
    // No artifact is served, because this test never installs.
    serveSigned(offer());
    listening = container->listen(updateServiceImplProvider, [](const auto*, const auto&) {});
    const std::shared_ptr<UpdateServiceImpl> updater = container->read(updateServiceImplProvider);
    // Set after the updater was made, so the updater has to follow the session's mode as it
    // changes.
    container->notifier(app_state::sessionProvider).configure(s("offline"), s("s1"));

    // Waits for the callback, not for a request: a silent check that sends nothing still has to
    // report that it is done.
    const auto checked = [&](bool silent) {
        bool done = false;
        updater->check(silent, [&done] { done = true; });
        return test::processEventsUntil([&done] { return done; });
    };
    ASSERT_TRUE(checked(true));
    EXPECT_TRUE(peer.requests().empty()) << "the start-up check stays on the device";
    timers->advance(UpdateServiceImpl::kCheckInterval);
    // Gives a request wrongly started by the timer the chance to reach the peer before the count
    // is read.
    test::drainEvents();
    EXPECT_TRUE(peer.requests().empty()) << "no timer asks for it later";

    ASSERT_TRUE(checked(false));
    EXPECT_EQ(peer.requests().size(), 1u) << "the owner asked for it";

    // Joined to the cloud later: the next beat asks by itself, without a restart.
    container->notifier(app_state::sessionProvider).configure(s("cloud"), s("s1"));
    // The total becomes two: one request from the check asked for and one from this interval. The
    // timer therefore has to keep running while the device is offline.
    timers->advance(UpdateServiceImpl::kCheckInterval);
    EXPECT_TRUE(test::processEventsUntil([&] { return peer.requests().size() == 2u; }))
        << peer.requests().size() << " requests";
}

} // namespace
} // namespace update_service_wiring_test
} // namespace tarlex::update_test
