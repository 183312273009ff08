#pragma once

// The self-updater: it asks the update server for the signed manifest at start and every six
// hours, publishes what it found as an UpdateState, and on request carries an offered update
// through download, checks, backup and hand-over to the platform installer. Everything runs
// on the UI event loop; the backup runs on a worker.

#include "core/release/manifest_signature.h"
#include "core/release/update_manifest.h"
#include "core/support/support_contact.h"
#include "data/device/device_platform.h"
#include "platform/updater/artifact_downloader.h"
#include "services/update/update_state.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace tarlex::app_state {
class AppTimer;
class TimerFactory;
} // namespace tarlex::app_state

namespace tarlex::updater {
class UpdateInstaller;
struct InstallFailed;
struct InstallHandedOver;
} // namespace tarlex::updater

namespace tarlex {

struct UpdateTarget {
    DevicePlatform platform = DevicePlatform::linux;
    QString version;
    QString build;
    QString device;
    QString channel = QStringLiteral("stable");
};

// <base path>/v1/version.json?platform=&channel=&current=[&build=][&device=].
QUrl versionCheckUri(const QUrl& base, const UpdateTarget& target);

// Deletes the "Tarlex-" files and "macos-" folders of the updates folder, except `keep` and
// its partial file. Throws StateError on the first entry that resists.
void cleanUpdatesDirectory(const QString& directory, const QString& keep);

struct UpdateServiceInputs {
    QUrl baseUrl;
    // Answers the target, or none with the reason.
    std::function<void(std::function<void(std::optional<UpdateTarget>, QString)>)> loadTarget;
    std::shared_ptr<QNetworkAccessManager> network;
    std::shared_ptr<updater::UpdateInstaller> installer;
    std::function<bool()> tillBusy;
    // Whether the service may ask the server on its own (at start and every six hours); a check
    // someone asks for runs regardless. Without it, it may.
    std::function<bool()> automaticChecks;
    std::function<QString()> updatesDirectory;
    // The pre-update backup for the version; answers with the error, or null when written.
    std::function<void(const QString& version, std::function<void(std::exception_ptr)>)> backUp;
    std::function<void(const SupportContact&)> saveSupportContact;
    std::function<void()> closeDatabase;
    std::function<std::optional<QString>()> readLanguage;
    std::function<ManifestKeySet()> loadKeys;
    std::function<QDateTime()> now;
    std::function<void(int)> exit;
    std::shared_ptr<app_state::TimerFactory> timers;
    // Where states go besides the listeners of watch (the state container).
    std::function<void(const UpdateState&)> publish;
    updater::ArtifactDownloader::Limits downloadLimits {};
    std::chrono::milliseconds checkLimit { 20000 };
    // Debug output with "[update] " before the message, unless replaced.
    std::function<void(const QString&)> log;
};

class UpdateServiceImpl final : public UpdateService, public std::enable_shared_from_this<UpdateServiceImpl> {
public:
    static constexpr std::chrono::milliseconds kCheckInterval { 21600 * 1000 };
    static constexpr std::chrono::milliseconds kExitDelay { 1500 };
    static constexpr std::chrono::milliseconds kHandOverWait { 180 * 1000 };

    // Starts loading the target; call start() once it is held by a shared pointer.
    static std::shared_ptr<UpdateServiceImpl> create(UpdateServiceInputs inputs);
    ~UpdateServiceImpl() override;

    void check(bool silent, std::function<void()> done = {}) override;
    void installNow() override;
    void clearIssue() override;
    void dispose();

    const UpdateState& state() const { return m_state; }
    // The current state at once, then every published one, until the subscription ends.
    Subscription watch(std::function<void(const UpdateState&)> listener);
    bool installing() const { return m_installing; }
    const std::optional<UpdatePackage>& pendingPackage() const { return m_pendingPackage; }

private:
    explicit UpdateServiceImpl(UpdateServiceInputs inputs);
    void start();

    struct CheckError {
        QString message;
        bool invalid = false;
    };
    struct Flow;

    void publish(UpdateState next);
    void log(const QString& message) const;
    void withTarget(std::function<void(std::optional<UpdateTarget>, QString)> then);
    void runCheck();
    void onCheckAnswer(const UpdateTarget& target, int status, const QByteArray& body, const QString& networkError);
    void checkFailed(const QString& message, bool invalid);
    void endCheck();
    void makeOffer(const UpdateTarget& target, const UpdateManifest& manifest, const QString& version, bool mandatory,
        const QDateTime& now);
    void cleanAfterUpdate();

    // The install flow (update_install_flow.cpp).
    void waitWith(const UpdateState& on, UpdateIssue issue);
    void failWith(const UpdateState& on, UpdateIssue issue, const QString& message);
    void publishStep(const UpdateState& on, UpdatePhase phase, std::optional<double> progress = std::nullopt);
    void installInApp(std::shared_ptr<Flow> flow);
    void download(std::shared_ptr<Flow> flow);
    void verifyFile(std::shared_ptr<Flow> flow, std::optional<QString> freshSha256);
    void afterVerified(std::shared_ptr<Flow> flow);
    void backUpThenInstall(std::shared_ptr<Flow> flow);
    void handOver(std::shared_ptr<Flow> flow);
    void onInstallOutcome(
        std::shared_ptr<Flow> flow, const updater::InstallFailed* failed, const updater::InstallHandedOver* handedOver);
    void onLateOutcome(const updater::InstallFailed& failed);
    void endInstall();
    void scheduleExit();
    template <class F> auto guarded(F&& f);

    UpdateServiceInputs m_in;
    UpdateState m_state {};
    std::map<int, std::function<void(const UpdateState&)>> m_listeners;
    int m_nextListener = 0;

    bool m_targetLoading = false;
    std::optional<UpdateTarget> m_target;
    std::vector<std::function<void(std::optional<UpdateTarget>, QString)>> m_targetWaiters;

    std::optional<UpdatePackage> m_pendingPackage;
    std::optional<QString> m_pendingKid;

    bool m_checkRunning = false;
    UpdateState m_beforeCheck {};
    bool m_loud = false;
    std::vector<std::function<void()>> m_checkWaiters;
    bool m_timerStarted = false;

    bool m_installing = false;
    std::optional<UpdateState> m_savedOffer;

    std::unique_ptr<app_state::AppTimer> m_checkTimer;
    std::unique_ptr<app_state::AppTimer> m_exitTimer;
    std::unique_ptr<app_state::AppTimer> m_handOverTimer;
    std::unique_ptr<app_state::AppTimer> m_requestTimer;
    Subscription m_lateOutcomes;
    std::unique_ptr<updater::ArtifactDownloader> m_downloader;
    bool m_disposed = false;
};

// Wraps a step so that it runs only while the service lives and is not disposed.
template <class F> auto UpdateServiceImpl::guarded(F&& f)
{
    std::weak_ptr<UpdateServiceImpl> weak = weak_from_this();
    return [weak, f = std::forward<F>(f)](auto&&... args) mutable {
        if (const std::shared_ptr<UpdateServiceImpl> self = weak.lock(); self && !self->m_disposed)
            f(*self, std::forward<decltype(args)>(args)...);
    };
}

} // namespace tarlex
