/*
 * Asks the server for the manifest, judges the answer and turns it into the one UpdateState that
 * listeners and the install flow work from. A check first obtains the device's target, then sends
 * the request, and its answer ends in an offer, an up-to-date state or a failure; each of these
 * releases the callers waiting for the check. Callers that arrive during a running check or target
 * load join it instead of starting another. Answers are discarded while an install is under way,
 * so the pending package and its key id stay those of the offer being installed. Callbacks hold
 * the service weakly and do nothing once it is disposed.
 */
#include "services/update/update_service_impl.h"

#include "app_state/timer/app_timer.h"
#include "core/errors.h"
#include "core/release/update_decision.h"
#include "platform/updater/update_installer.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrlQuery>

namespace tarlex {

// Appends to the base path and drops one trailing slash first: "/api/" and "/api" both give
// "/api/v1/version.json", and an empty path gives "/v1/version.json". A query or fragment of the
// base is replaced or removed. Empty build and device are left out, not sent as empty values.
QUrl versionCheckUri(const QUrl& base, const UpdateTarget& target)
{
    QUrl url = base;
    QString path = base.path();
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/v1/version.json"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("platform"), devicePlatformName(target.platform));
    query.addQueryItem(QStringLiteral("channel"), target.channel);
    query.addQueryItem(QStringLiteral("current"), target.version);
    if (!target.build.isEmpty())
        query.addQueryItem(QStringLiteral("build"), target.build);
    if (!target.device.isEmpty())
        query.addQueryItem(QStringLiteral("device"), target.device);
    url.setQuery(query);
    url.setFragment(QString());
    return url;
}

// With an empty `keep` nothing is spared. Entries with other name prefixes are left alone, so
// foreign files in the folder survive.
void cleanUpdatesDirectory(const QString& directory, const QString& keep)
{
    QDir dir(directory);
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString name = entry.fileName();
        if (!keep.isEmpty() && (name == keep || name == keep + QStringLiteral(".part")))
            continue;
        // isDir() follows links, so a link to a folder is sent to the file branch: there the link
        // itself is removed, and the contents of its target are not touched.
        if (entry.isDir() && !entry.isSymLink()) {
            if (name.startsWith(QLatin1String("macos-")) && !QDir(entry.filePath()).removeRecursively())
                throw StateError(QStringLiteral("Ordner nicht gelöscht: ") + entry.filePath());
        } else if (name.startsWith(QLatin1String("Tarlex-")) && !QFile::remove(entry.filePath())) {
            throw StateError(QStringLiteral("Datei nicht gelöscht: ") + entry.filePath());
        }
    }
}

std::shared_ptr<UpdateServiceImpl> UpdateServiceImpl::create(UpdateServiceInputs inputs)
{
    // start() uses weak_from_this(), which is empty until a shared pointer owns the object. Called
    // from the constructor, its callbacks would find no service and do nothing.
    std::shared_ptr<UpdateServiceImpl> service(new UpdateServiceImpl(std::move(inputs)));
    service->start();
    return service;
}

UpdateServiceImpl::UpdateServiceImpl(UpdateServiceInputs inputs)
    : m_in(std::move(inputs))
{
    if (!m_in.log)
        m_in.log = [](const QString& message) { qDebug().noquote() << QStringLiteral("[update] ") + message; };
    m_downloader = std::make_unique<updater::ArtifactDownloader>(m_in.network, m_in.downloadLimits);
}

UpdateServiceImpl::~UpdateServiceImpl()
{
    dispose();
}

void UpdateServiceImpl::start()
{
    if (m_in.installer && m_in.installer->offersLateOutcomes()) {
        // A shared pointer here would form a cycle through m_lateOutcomes and keep the service
        // from being destroyed.
        std::weak_ptr<UpdateServiceImpl> weak = weak_from_this();
        m_lateOutcomes = m_in.installer->onLateOutcome([weak](updater::InstallOutcome outcome) {
            if (const std::shared_ptr<UpdateServiceImpl> self = weak.lock())
                if (const auto* failed = std::get_if<updater::InstallFailed>(&outcome))
                    self->onLateOutcome(*failed);
        });
    }
    withTarget([](std::optional<UpdateTarget>, QString) {}); // a failure here is retried by the first check
}

void UpdateServiceImpl::log(const QString& message) const
{
    m_in.log(message);
}

// The one place where m_state changes. After disposal it does nothing, so late steps can't bring a
// state back.
void UpdateServiceImpl::publish(UpdateState next)
{
    if (m_disposed)
        return;
    m_state = std::move(next);
    if (m_in.publish)
        m_in.publish(m_state);
    // A copy, because a listener may subscribe or unsubscribe while it is called, which would
    // change the map under the loop. One removed during the round is still called this once.
    const auto listeners = m_listeners;
    for (const auto& [id, listener] : listeners)
        listener(m_state);
}

Subscription UpdateServiceImpl::watch(std::function<void(const UpdateState&)> listener)
{
    if (m_disposed)
        return {};
    // Called before it is registered, so the listener has the current state before any later one.
    // Ids aren't reused, so ending an old subscription can't remove a newer listener.
    listener(m_state);
    const int id = m_nextListener++;
    m_listeners.emplace(id, std::move(listener));
    std::weak_ptr<UpdateServiceImpl> weak = weak_from_this();
    return Subscription([weak, id] {
        if (const std::shared_ptr<UpdateServiceImpl> self = weak.lock())
            self->m_listeners.erase(id);
    });
}

void UpdateServiceImpl::dispose()
{
    if (m_disposed)
        return;
    // Set before the waiters run: one that calls check() again returns at once instead of starting
    // a request. Wrapped callbacks still under way stop at the same flag.
    m_disposed = true;
    for (auto* timer : { &m_checkTimer, &m_exitTimer, &m_handOverTimer, &m_requestTimer })
        if (*timer)
            (*timer)->stop();
    m_lateOutcomes.cancel();
    m_listeners.clear();
    // Whoever waits for a check is let go.
    const auto waiters = std::exchange(m_checkWaiters, {});
    for (const auto& waiter : waiters)
        if (waiter)
            waiter();
}

// Answers at once when the target is known, otherwise queues the caller behind a single load. If
// the first check comes while start() is still loading, both wait for the same answer. On failure
// all waiters get nullopt with the reason, and the next call loads again.
void UpdateServiceImpl::withTarget(std::function<void(std::optional<UpdateTarget>, QString)> then)
{
    if (m_target) {
        then(m_target, QString());
        return;
    }
    m_targetWaiters.push_back(std::move(then));
    if (m_targetLoading)
        return;
    m_targetLoading = true;
    m_in.loadTarget(guarded([](UpdateServiceImpl& self, std::optional<UpdateTarget> target, QString error) {
        // Cleared before the waiters run, and their list is taken out below, so a waiter that asks
        // again after a failure starts a new load instead of queueing behind one that has ended.
        self.m_targetLoading = false;
        if (target) {
            self.m_target = target; // kept after success; a failure is tried again next time
            if (!self.m_state.currentVersion) {
                UpdateState next = self.m_state;
                next.currentVersion = target->version;
                self.publish(next);
            }
        }
        const auto waiters = std::exchange(self.m_targetWaiters, {});
        for (const auto& waiter : waiters)
            waiter(target, error);
    }));
}

void UpdateServiceImpl::check(bool silent, std::function<void()> done)
{
    if (m_disposed || m_installing || isInstallingPhase(m_state.phase)) {
        if (done)
            done();
        return;
    }
    // The repeating timer begins with the first check that gets this far, not with create(), and
    // is made once. Its beats are silent, so automaticChecks is asked anew at each.
    if (!m_timerStarted && m_in.timers) {
        m_timerStarted = true;
        m_checkTimer = m_in.timers->createTimer();
        m_checkTimer->start(kCheckInterval, true, guarded([](UpdateServiceImpl& self) { self.check(true); }));
    }
    // A device kept to itself sends nothing on its own. The timer still runs: a device that joins
    // the cloud later checks on its next beat without a restart.
    if (silent && m_in.automaticChecks && !m_in.automaticChecks()) {
        if (done)
            done();
        return;
    }
    // The state to fall back on if the check fails. It is taken at the start of a check and not by
    // callers who join, since by then m_state may already say `checking`.
    if (!m_checkRunning)
        m_beforeCheck = m_state;
    if (!silent) {
        // A loud caller joining a silent check makes the whole check loud, so its failure is
        // shown. A silent one joining a loud check doesn't quieten it.
        m_loud = true;
        if (m_state.phase != UpdatePhase::checking) {
            UpdateState next = m_state;
            next.phase = UpdatePhase::checking;
            next.issue.reset();
            publish(next);
        }
    }
    m_checkWaiters.push_back(std::move(done));
    if (m_checkRunning)
        return; // joins the running check
    m_checkRunning = true;
    runCheck();
}

// Must come after the result is published, so waiters find the final state. The flags are reset
// and the list is emptied before they run, so a waiter may start the next check right away.
void UpdateServiceImpl::endCheck()
{
    m_checkRunning = false;
    m_loud = false;
    if (m_requestTimer)
        m_requestTimer->stop();
    const auto waiters = std::exchange(m_checkWaiters, {});
    for (const auto& waiter : waiters)
        if (waiter)
            waiter();
}

void UpdateServiceImpl::runCheck()
{
    withTarget(guarded([](UpdateServiceImpl& self, std::optional<UpdateTarget> target, QString error) {
        if (!target) {
            self.checkFailed(error.isEmpty() ? QStringLiteral("Gerät unbekannt") : error, false);
            return;
        }
        QNetworkRequest request(versionCheckUri(self.m_in.baseUrl, *target));
        request.setRawHeader("accept", "application/json");
        // The address rule of the cloud clients holds for redirects too: never down to http.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        // The timer's callback can outlive the reply, which is deleted after it has finished; the
        // QPointer then reads null instead of dangling.
        QPointer<QNetworkReply> reply = self.m_in.network->get(request);
        auto timedOut = std::make_shared<bool>(false);
        if (self.m_in.timers) {
            self.m_requestTimer = self.m_in.timers->createTimer();
            self.m_requestTimer->start(self.m_in.checkLimit, false, [reply, timedOut] {
                if (reply && !reply->isFinished()) {
                    *timedOut = true;
                    // abort() makes the reply emit finished, and the handler below tells a timeout
                    // from other network errors by the flag alone, so it has to be set first.
                    reply->abort();
                }
            });
        }
        const UpdateTarget asked = *target;
        QObject::connect(reply.data(), &QNetworkReply::finished, reply.data(),
            [weak = self.weak_from_this(), reply, asked, timedOut] {
                // Comes before the check of the service, so the reply is freed even when nobody is
                // left to take the answer.
                reply->deleteLater();
                const std::shared_ptr<UpdateServiceImpl> alive = weak.lock();
                if (!alive || alive->m_disposed)
                    return;
                if (*timedOut) {
                    alive->checkFailed(QStringLiteral("Zeitüberschreitung nach ")
                            + QString::number(alive->m_in.checkLimit.count() / 1000) + QStringLiteral(" s"),
                        false);
                    return;
                }
                const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                // Qt reports HTTP errors such as 404 as reply errors too. With a status present
                // the server did answer, so that case goes on as "HTTP 404"; the network error
                // text is for requests that got no status at all.
                const bool failed = reply->error() != QNetworkReply::NoError && status == 0;
                alive->onCheckAnswer(
                    asked, status, failed ? QByteArray() : reply->readAll(), failed ? reply->errorString() : QString());
            });
    }));
}

void UpdateServiceImpl::onCheckAnswer(
    const UpdateTarget& target, int status, const QByteArray& body, const QString& networkError)
{
    if (!networkError.isEmpty()) {
        checkFailed(networkError, false);
        return;
    }
    if (status != 200) {
        checkFailed(QStringLiteral("HTTP ") + QString::number(status), false);
        return;
    }
    const QString platform = devicePlatformName(target.platform);
    const UpdateCheck result = evaluateManifest(QString::fromUtf8(body), target.version, platform, m_in.loadKeys());
    if (!result.manifest) {
        checkFailed(QStringLiteral("kein Manifest"), false);
        return;
    }
    // An install began while the request was under way. The answer is dropped, but the waiters are
    // still released.
    if (m_installing || isInstallingPhase(m_state.phase)) {
        endCheck();
        return;
    }
    const QDateTime now = m_in.now();
    const UpdateManifest& manifest = *result.manifest;
    const bool verified = result.trust == ManifestTrust::verified;
    // An unverified manifest that names no version for this app offers nothing, so it isn't shown
    // as a failure. An offer from before the check is kept with a new check time; otherwise the
    // installed version counts as up to date.
    if (!verified && !manifest.latestVersion && manifest.isForThisApp()) {
        log(QStringLiteral("Manifest ohne Angebot (") + manifestTrustName(*result.trust) + QStringLiteral(")."));
        if (m_beforeCheck.phase == UpdatePhase::available || m_beforeCheck.phase == UpdatePhase::required) {
            UpdateState kept = m_beforeCheck;
            kept.lastCheckedAt = now;
            publish(kept);
        } else {
            UpdateState upToDate;
            upToDate.phase = UpdatePhase::upToDate;
            upToDate.currentVersion = target.version;
            upToDate.version = target.version;
            upToDate.lastCheckedAt = now;
            publish(upToDate);
        }
        endCheck();
        return;
    }
    // The support contact and offers are taken from a verified manifest alone. A contact that
    // can't be saved is logged and doesn't hold up the update decision.
    if (verified) {
        if (manifest.support) {
            try {
                m_in.saveSupportContact(*manifest.support);
            } catch (const std::exception& error) {
                log(QStringLiteral("Support-Kontakt nicht gespeichert: ") + QString::fromUtf8(error.what()));
            }
        }
        switch (result.decision.kind) {
        case UpdateDecision::Kind::none: {
            // Without this, the package of an offer since withdrawn would stay pending. The folder
            // is then cleaned with nothing to keep.
            m_pendingPackage.reset();
            cleanAfterUpdate();
            UpdateState upToDate;
            upToDate.phase = UpdatePhase::upToDate;
            upToDate.currentVersion = target.version;
            upToDate.version = manifest.latestVersion.value_or(target.version);
            upToDate.lastCheckedAt = now;
            publish(upToDate);
            break;
        }
        case UpdateDecision::Kind::optional:
        case UpdateDecision::Kind::mandatory:
            makeOffer(target, manifest, *result.decision.version,
                result.decision.kind == UpdateDecision::Kind::mandatory, now);
            break;
        }
        endCheck();
        return;
    }
    QString message
        = QStringLiteral("Manifest nicht vertrauenswürdig (") + manifestTrustName(*result.trust) + QLatin1Char(')');
    if (manifest.unsignedReason)
        message += QStringLiteral(": ") + *manifest.unsignedReason;
    checkFailed(message, true);
}

// Returns to the state before the check, which also undoes `checking`. Publishing comes before
// endCheck, which clears m_loud and runs the waiters.
void UpdateServiceImpl::checkFailed(const QString& message, bool invalid)
{
    log(QStringLiteral("Prüfung gescheitert: ") + message);
    if (!m_installing && !isInstallingPhase(m_state.phase)) {
        const UpdateIssue issue = invalid ? UpdateIssue::checkInvalid : UpdateIssue::checkFailed;
        UpdateState base = m_beforeCheck;
        // The target may have been loaded during this very check, after m_beforeCheck was saved;
        // without this line the version would vanish from the state again.
        base.currentVersion = m_state.currentVersion;
        if (base.phase == UpdatePhase::available || base.phase == UpdatePhase::required) {
            base.error = message;
            // A silent check leaves just the error text on the offer; the issue is added when
            // someone asked for the check. The pending package isn't touched, so the offer can
            // still be installed.
            if (m_loud)
                base.issue = issue;
            publish(base); // the offer stays usable
        } else if (m_loud) {
            UpdateState failed;
            failed.phase = UpdatePhase::failed;
            failed.currentVersion = base.currentVersion;
            failed.error = message;
            failed.lastCheckedAt = base.lastCheckedAt;
            failed.issue = issue;
            publish(failed);
        } else {
            base.error = message;
            publish(base);
        }
    }
    endCheck();
}

void UpdateServiceImpl::makeOffer(const UpdateTarget& target, const UpdateManifest& manifest, const QString& version,
    bool mandatory, const QDateTime& now)
{
    const QString platform = devicePlatformName(target.platform);
    // If the version decided on is 1.4.0 and the device runs 1.4.0, the comparison gives 0 and no
    // package is chosen. The offer is still published, and installNow then answers with noPackage.
    const bool newer = compareVersions(version, target.version) > 0;
    std::optional<UpdatePackage> package = newer ? selectUpdatePackage(manifest, platform) : std::nullopt;
    if (!package) {
        if (newer)
            log(QStringLiteral("Keine Datei für ") + platform + QStringLiteral(" im Manifest ") + version
                + QLatin1Char('.'));
        else
            log(QStringLiteral("Mindestversion über der neuesten (") + version + QStringLiteral(" ≤ ") + target.version
                + QStringLiteral(") — nichts zu installieren."));
    }
    // Replaced together, even by nothing, so a package of an earlier offer can't be installed
    // under the new version or checked against another manifest's key id.
    m_pendingPackage = package;
    m_pendingKid = manifest.kid;

    std::optional<QString> notes;
    if (!manifest.releaseNotes.empty()) {
        std::optional<QString> language;
        // The language just picks the notes: if reading it fails or gives none, Arabic is used and
        // the offer goes out all the same.
        try {
            language = m_in.readLanguage ? m_in.readLanguage() : std::nullopt;
        } catch (...) {
            language.reset();
        }
        notes = pickI18n(manifest.releaseNotes, language.value_or(QStringLiteral("ar")));
    }
    UpdateState offer;
    offer.phase = mandatory ? UpdatePhase::required : UpdatePhase::available;
    offer.currentVersion = target.version;
    offer.version = version;
    offer.notes = notes;
    offer.lastCheckedAt = now;
    offer.mandatory = mandatory;
    offer.notesByLocale = manifest.releaseNotes;
    offer.delivery = package ? package->delivery : UpdateDelivery::inApp;
    offer.important = manifest.isImportant();
    offer.deadline = mandatory ? manifest.requiredBy : std::nullopt;
    offer.packageForPlatform = package.has_value();
    publish(offer);
}

// Skipped during an install, whose file lies in the same folder. A folder that doesn't exist yet
// is no error, and a failed deletion is logged without affecting the check.
void UpdateServiceImpl::cleanAfterUpdate()
{
    if (m_installing || !m_in.updatesDirectory)
        return;
    try {
        const QString directory = m_in.updatesDirectory();
        if (QFileInfo(directory).isDir())
            cleanUpdatesDirectory(directory, QString());
    } catch (const std::exception& error) {
        log(QStringLiteral("Aufräumen nach dem Update: ") + QString::fromUtf8(error.what()));
    }
}

// Clears `busy` alone. An unset issue compares unequal too, so nothing is published then, and
// other issues stay until another state replaces them.
void UpdateServiceImpl::clearIssue()
{
    if (m_disposed || m_state.issue != UpdateIssue::busy)
        return;
    UpdateState next = m_state;
    next.issue.reset();
    publish(next);
}

} // namespace tarlex
