// The install flow of the self-updater: from the tap on "update" to the hand-over to the
// platform installer. Each step publishes a state derived from the offer the flow acts on;
// every failure ends in a state with an issue the user can act on, and never loses the offer.

#include "app_state/timer/app_timer.h"
#include "core/errors.h"
#include "core/release/artifact_checksum.h"
#include "core/support/on_worker.h"
#include "platform/updater/update_installer.h"
#include "services/update/update_service_impl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace tarlex {

// The data of one install attempt, shared by the callbacks of its steps and freed with the last of
// them. Offer and package are copies, so the steps keep working on what was tapped while m_state
// changes with every published step.
struct UpdateServiceImpl::Flow {
    UpdateState on;
    UpdatePackage package;
    QString version;
    QString file;
    bool hadEarlierFile = false;
    bool retriedEarlierFile = false;
};

namespace {

// Off the UI thread: a package can be hundreds of megabytes.
template <class Then> void hashFileOnWorker(const QString& path, Then then)
{
    // Nothing thrown while the file is read leaves the worker: a file that can't be opened and a
    // read that fails both reach `then` as nullopt, which the callers treat like a wrong checksum.
    onWorker(
        [path]() -> std::optional<QString> {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return std::nullopt;
            try {
                return sha256Hex(file);
            } catch (...) {
                return std::nullopt;
            }
        },
        std::move(then));
}

} // namespace

// Puts the offer back with a reason to wait. The state is built from `on` and not from m_state, so
// phase and progress of the interrupted step don't carry over, and installNow accepts the result
// again.
void UpdateServiceImpl::waitWith(const UpdateState& on, UpdateIssue issue)
{
    log(QStringLiteral("Update wartet (") + QString::fromLatin1(updateIssueName(issue)) + QStringLiteral(")."));
    UpdateState next = on;
    next.phase = on.mandatory ? UpdatePhase::required : UpdatePhase::available;
    next.issue = issue;
    next.progress.reset();
    publish(next);
}

// Unlike waitWith, this carries an error text and moves an optional offer to `failed`. A mandatory
// one stays `required`, so the demand to update outlasts the failure. installNow can take up both
// again.
void UpdateServiceImpl::failWith(const UpdateState& on, UpdateIssue issue, const QString& message)
{
    log(QStringLiteral("Update abgebrochen (") + QString::fromLatin1(updateIssueName(issue)) + QStringLiteral("): ")
        + message);
    UpdateState next = on;
    next.phase = on.mandatory ? UpdatePhase::required : UpdatePhase::failed;
    next.issue = issue;
    next.error = message;
    next.progress.reset();
    publish(next);
}

// Leaving out `progress` clears the value of the step before: the 1.0 a download ended with is
// gone once `verifying` is published.
void UpdateServiceImpl::publishStep(const UpdateState& on, UpdatePhase phase, std::optional<double> progress)
{
    UpdateState next = on;
    next.phase = phase;
    next.progress = progress;
    next.issue.reset();
    publish(next);
}

// Each way out of the flow has to come through here after its last state: while the flag is set,
// installNow and check return at once. m_savedOffer stays, because onLateOutcome needs it after
// the flow has ended.
void UpdateServiceImpl::endInstall()
{
    m_installing = false;
}

void UpdateServiceImpl::installNow()
{
    if (m_disposed || m_installing)
        return;
    UpdateState on;
    if (m_state.phase == UpdatePhase::available || m_state.phase == UpdatePhase::required) {
        on = m_state;
    } else if (m_state.phase == UpdatePhase::failed && m_state.version && m_savedOffer) {
        // A failed install keeps the offer's version in its state, while checkFailed builds its
        // `failed` state without one. So a failed install is retried from the saved offer, and a
        // failed check has nothing to install.
        on = *m_savedOffer;
    } else {
        return;
    }
    if (m_in.tillBusy && m_in.tillBusy()) {
        waitWith(on, UpdateIssue::busy);
        return;
    }
    // makeOffer publishes an offer even when it found no package for this platform. Such an offer
    // ends here, still visible, before a flow begins.
    if (!m_pendingPackage || !on.version) {
        waitWith(on, UpdateIssue::noPackage);
        return;
    }
    // Set before the first callback is handed out: from here on a second tap returns early, and a
    // check answer that comes in is dropped instead of replacing m_pendingPackage and m_pendingKid
    // under the running flow.
    m_installing = true;
    UpdateState saved = on;
    saved.issue.reset();
    saved.error.reset();
    m_savedOffer = saved;

    auto flow = std::make_shared<Flow>();
    flow->on = on;
    flow->package = *m_pendingPackage;
    flow->version = *on.version;
    try {
        // Any other delivery just opens the link, with no download, checksum or backup. Once it is
        // open, the offer is published again without its issue and can be tapped again.
        if (flow->package.delivery != UpdateDelivery::inApp) {
            m_in.installer->openLink(flow->package.url, guarded([flow](UpdateServiceImpl& self, bool opened) {
                if (opened) {
                    UpdateState next = flow->on;
                    next.issue.reset();
                    self.publish(next);
                } else {
                    self.failWith(
                        flow->on, UpdateIssue::install, QStringLiteral("Link nicht geöffnet: ") + flow->package.url);
                }
                self.endInstall();
            }));
            return;
        }
        installInApp(flow);
    } catch (...) {
        failWith(on, UpdateIssue::install, errorText(std::current_exception()));
        endInstall();
    }
}

void UpdateServiceImpl::installInApp(std::shared_ptr<Flow> flow)
{
    m_in.installer->readiness(guarded([flow](UpdateServiceImpl& self, std::optional<UpdateIssue> blocked) {
        if (blocked) {
            self.waitWith(flow->on, *blocked);
            self.endInstall();
            return;
        }
        // The readiness answer may come after installNow has returned, where the catch there no
        // longer covers it. Without this one, an exception would leave m_installing set.
        try {
            const QString directory = self.m_in.updatesDirectory();
            if (!QDir().mkpath(directory))
                throw StateError(QStringLiteral("Ordner nicht angelegt: ") + directory);
            const QString name = flow->package.fileName(flow->version);
            // Leftovers that can't be deleted don't stop the install: the error is logged and the
            // flow goes on. The file of this version is spared, so an earlier download can be used
            // again.
            try {
                cleanUpdatesDirectory(directory, name);
            } catch (const std::exception& error) {
                self.log(QStringLiteral("Aufräumen: ") + QString::fromUtf8(error.what()));
            }
            flow->file = QDir(directory).filePath(name);
            flow->hadEarlierFile = QFileInfo::exists(flow->file);
            if (flow->hadEarlierFile) {
                self.publishStep(flow->on, UpdatePhase::verifying);
                self.verifyFile(flow, std::nullopt);
            } else {
                self.download(flow);
            }
        } catch (...) {
            self.failWith(flow->on, UpdateIssue::install, errorText(std::current_exception()));
            self.endInstall();
        }
    }));
}

void UpdateServiceImpl::download(std::shared_ptr<Flow> flow)
{
    publishStep(flow->on, UpdatePhase::downloading, 0.0);
    auto progress = guarded([flow](UpdateServiceImpl& self, int64_t received, std::optional<int64_t> total) {
        // Whole percents only: a fast download would otherwise repaint the screens per chunk.
        if (total && *total > 0) {
            // With 0.50 published, 0.505 is skipped and 0.512 goes out. The clamp keeps the value
            // at 1.0 if more arrives than announced, and 1.0 itself passes the filter below, so
            // the bar reaches its end even from 0.995.
            const double fraction = std::clamp(static_cast<double>(received) / static_cast<double>(*total), 0.0, 1.0);
            if (self.m_state.progress && fraction - *self.m_state.progress < 0.01 && fraction < 1.0)
                return;
            self.publishStep(flow->on, UpdatePhase::downloading, fraction);
        } else if (self.m_state.progress) {
            // The total is unknown: the progress is cleared once, and as m_state then has none,
            // the following chunks publish nothing.
            self.publishStep(flow->on, UpdatePhase::downloading, std::nullopt);
        }
    });
    m_downloader->fetch(QUrl(flow->package.url), flow->file, progress,
        guarded([flow](UpdateServiceImpl& self, std::optional<updater::DownloadedArtifact> artifact,
                    std::exception_ptr error) {
            if (!artifact) {
                self.failWith(flow->on, UpdateIssue::download, errorText(error));
                self.endInstall();
                return;
            }
            self.publishStep(flow->on, UpdatePhase::verifying);
            self.verifyFile(flow, artifact->sha256);
        }));
}

// Takes the hash computed during a download, or nullopt for a file found on disk, which is then
// hashed on a worker. A mismatch deletes the file. A found file leads to one download, whose own
// hash comes back here as fresh, so a second mismatch ends the flow instead of looping.
void UpdateServiceImpl::verifyFile(std::shared_ptr<Flow> flow, std::optional<QString> freshSha256)
{
    const bool fresh = freshSha256.has_value();
    auto judge = guarded([flow, fresh](UpdateServiceImpl& self, std::optional<QString> actual) {
        if (actual && sameSha256(*actual, flow->package.sha256.value_or(QString()))) {
            self.afterVerified(flow);
            return;
        }
        QFile::remove(flow->file);
        if (fresh || flow->retriedEarlierFile) {
            self.failWith(flow->on, UpdateIssue::checksum, QStringLiteral("SHA-256 passt nicht zum Manifest"));
            self.endInstall();
            return;
        }
        // A damaged file of an earlier attempt: fetched afresh, once.
        flow->retriedEarlierFile = true;
        self.download(flow);
    });
    if (freshSha256)
        judge(freshSha256);
    else
        hashFileOnWorker(flow->file, std::move(judge));
}

void UpdateServiceImpl::afterVerified(std::shared_ptr<Flow> flow)
{
    // m_pendingKid still belongs to this flow's package, since makeOffer sets the two together and
    // isn't reached while an install runs.
    const ArtifactTrust trust = verifyArtifactSignature(
        m_pendingKid, flow->package.sha256.value_or(QString()), flow->package.signature, m_in.loadKeys());
    if (trust == ArtifactTrust::invalid) {
        QFile::remove(flow->file);
        failWith(flow->on, UpdateIssue::signature, QStringLiteral("Signatur der Datei ungültig"));
        endInstall();
        return;
    }
    // The download may have taken minutes since installNow asked. The verified file stays on disk,
    // so the next attempt for this version can start with checking it instead of fetching it.
    if (m_in.tillBusy && m_in.tillBusy()) {
        waitWith(flow->on, UpdateIssue::busy);
        endInstall();
        return;
    }
    backUpThenInstall(flow);
}

// A failed backup ends the flow, so the installer isn't reached without one. The till is asked
// again afterwards because a sale may have begun while the backup was written.
void UpdateServiceImpl::backUpThenInstall(std::shared_ptr<Flow> flow)
{
    publishStep(flow->on, UpdatePhase::backingUp);
    m_in.backUp(flow->version, guarded([flow](UpdateServiceImpl& self, std::exception_ptr error) {
        if (error) {
            self.failWith(flow->on, UpdateIssue::backup, errorText(error));
            self.endInstall();
            return;
        }
        if (self.m_in.tillBusy && self.m_in.tillBusy()) {
            self.waitWith(flow->on, UpdateIssue::busy);
            self.endInstall();
            return;
        }
        self.handOver(flow);
    }));
}

void UpdateServiceImpl::handOver(std::shared_ptr<Flow> flow)
{
    // The file lay in a folder the user can write while the backup ran: it is proven once more
    // right before the installer gets it.
    hashFileOnWorker(flow->file, guarded([flow](UpdateServiceImpl& self, std::optional<QString> actual) {
        if (!actual || !sameSha256(*actual, flow->package.sha256.value_or(QString()))) {
            QFile::remove(flow->file);
            self.failWith(flow->on, UpdateIssue::checksum, QStringLiteral("SHA-256 passt nicht zum Manifest"));
            self.endInstall();
            return;
        }
        self.publishStep(flow->on, UpdatePhase::installing);
        self.m_in.installer->install(
            flow->file, flow->version, self.guarded([flow](UpdateServiceImpl& inner, updater::InstallOutcome outcome) {
                inner.onInstallOutcome(flow, std::get_if<updater::InstallFailed>(&outcome),
                    std::get_if<updater::InstallHandedOver>(&outcome));
            }));
    }));
}

// At most one of the pointers is set. Both point into the outcome held by the calling callback, so
// they must not be kept for the timers below.
void UpdateServiceImpl::onInstallOutcome(
    std::shared_ptr<Flow> flow, const updater::InstallFailed* failed, const updater::InstallHandedOver* handedOver)
{
    if (failed) {
        failWith(flow->on, failed->issue, failed->message);
        endInstall();
        return;
    }
    publishStep(flow->on, UpdatePhase::handedOver);
    if (handedOver && handedOver->exitApp) {
        scheduleExit();
    } else if (m_in.timers) {
        if (m_handOverTimer)
            m_handOverTimer->stop();
        m_handOverTimer = m_in.timers->createTimer();
        // No final result may ever come, so after 180 s the offer returns and can be tapped again.
        // The phase is compared first because a late failure or another state may have replaced
        // `handedOver` by then.
        const UpdateState on = flow->on;
        m_handOverTimer->start(kHandOverWait, false, guarded([on](UpdateServiceImpl& self) {
            if (self.m_state.phase == UpdatePhase::handedOver) {
                UpdateState back = on;
                back.issue.reset();
                back.progress.reset();
                self.publish(back);
            }
        }));
    }
    endInstall();
}

// Handles a failure the installer reports after the hand-over, when the flow has ended; hence the
// saved offer. A report in any other phase is ignored. Cancelling isn't an error, so the offer
// just waits.
void UpdateServiceImpl::onLateOutcome(const updater::InstallFailed& failed)
{
    if (m_disposed || !m_savedOffer || m_state.phase != UpdatePhase::handedOver)
        return;
    if (m_handOverTimer)
        m_handOverTimer->stop();
    if (failed.issue == UpdateIssue::cancelled)
        waitWith(*m_savedOffer, UpdateIssue::cancelled);
    else
        failWith(*m_savedOffer, failed.issue, failed.message);
}

void UpdateServiceImpl::scheduleExit()
{
    if (!m_in.timers)
        return;
    if (m_exitTimer)
        m_exitTimer->stop();
    // The delay of 1.5 s leaves the `handedOver` state on screen for a moment. The database is
    // closed before the exit, and a std::exception from closing it is logged without keeping the
    // app open.
    m_exitTimer = m_in.timers->createTimer();
    m_exitTimer->start(kExitDelay, false, guarded([](UpdateServiceImpl& self) {
        try {
            if (self.m_in.closeDatabase)
                self.m_in.closeDatabase();
        } catch (const std::exception& error) {
            self.log(QStringLiteral("Schließen vor dem Beenden: ") + QString::fromUtf8(error.what()));
        }
        self.m_in.exit(0);
    }));
}

} // namespace tarlex
