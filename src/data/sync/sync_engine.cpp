#include "data/sync/sync_engine.h"

#include "core/errors.h"
#include "data/sync/codec.h"
#include "data/sync/push_results.h"
#include "data/sync/sync_schedule.h"

#include <QDebug>

#include <algorithm>

namespace tarlex {

namespace {

using Json = nlohmann::ordered_json;

QString stepName(SyncStep step)
{
    switch (step) {
    case SyncStep::push:
        return QStringLiteral("push");
    case SyncStep::pull:
        return QStringLiteral("pull");
    case SyncStep::apply:
        return QStringLiteral("apply");
    case SyncStep::heartbeat:
        return QStringLiteral("heartbeat");
    }
    return {};
}

// The engine went away (its provider was rebuilt) while a request travelled: the run ends
// without touching the store it no longer owns.
SyncReport engineGone()
{
    SyncReport report;
    report.failure = DeviceApiException(DeviceApiErrorKind::unexpected, 0, QStringLiteral("local_error"));
    return report;
}

std::optional<Presence> presenceIn(const Json& body)
{
    const auto found = body.is_object() ? body.find("presence") : body.end();
    if (!body.is_object() || found == body.end())
        return std::nullopt;
    return Presence::tryParse(*found);
}

std::optional<SyncHead> headIn(const Json& body, const char* key)
{
    const auto found = body.find(key);
    if (found == body.end())
        return std::nullopt;
    return syncHeadOf(*found);
}

} // namespace

struct SyncEngine::PushRun {
    std::optional<QString> actor;
    int size = 0;
    int batches = 0;
    int64_t pushed = 0;
    int64_t rejected = 0;
    std::vector<PushHead> heads;
    std::optional<SyncHead> headAfter;
    std::optional<Presence> presence;
    Done done;
};

struct SyncEngine::PullRun {
    QString cursor;
    std::optional<QString> ref;
    int pages = 0;
    int64_t pulled = 0;
    std::optional<Presence> presence;
    Done done;
};

SyncEngine::SyncEngine(SyncEngineParts parts)
    : m_parts(std::move(parts))
{
}

void SyncEngine::setLastError(const QString& text)
{
    m_parts.kv->lastSyncError().set(text);
}

SyncReport SyncEngine::localFailure(
    SyncStep step, const std::exception& error, int64_t pushed, int64_t rejected, int64_t pulled)
{
    try {
        setLastError(QStringLiteral("local_error"));
    } catch (const std::exception& again) {
        qWarning() << "Sync-Fehler nicht gespeichert:" << again.what();
    }
    Json detail = Json::object();
    detail["path"] = stepName(step).toStdString();
    detail["message"] = std::string(error.what());
    SyncReport report;
    report.failure = DeviceApiException(
        DeviceApiErrorKind::unexpected, 0, QStringLiteral("local_error"), std::nullopt, { std::move(detail) });
    report.step = step;
    report.pushed = pushed;
    report.rejected = rejected;
    report.pulled = pulled;
    return report;
}

// -- run ------------------------------------------------------------------------------------

void SyncEngine::run(const std::optional<QString>& actorUserId, bool forceHeartbeat, SyncHead knownHead,
    PullPolicy policy, SyncHead pulledHead, Done done)
{
    std::optional<QString> secret;
    try {
        secret = m_parts.kv->deviceSecret().get();
    } catch (const std::exception& error) {
        done(localFailure(SyncStep::push, error, 0, 0));
        return;
    }
    if (!secret) {
        SyncReport report;
        report.failure = DeviceApiException(DeviceApiErrorKind::notRegistered);
        done(report);
        return;
    }
    std::weak_ptr<SyncEngine> weak = weak_from_this();
    pushAll(
        actorUserId, [weak, actorUserId, forceHeartbeat, knownHead, policy, pulledHead, done](const SyncReport& push) {
            const std::shared_ptr<SyncEngine> self = weak.lock();
            if (!self) {
                done(engineGone());
                return;
            }
            self->afterPush(actorUserId, forceHeartbeat, knownHead, policy, pulledHead, push, done);
        });
}

void SyncEngine::afterPush(const std::optional<QString>&, bool forceHeartbeat, SyncHead knownHead, PullPolicy policy,
    SyncHead pulledHead, const SyncReport& push, Done done)
{
    std::weak_ptr<SyncEngine> weak = weak_from_this();
    if (push.ok()) {
        const bool wanted
            = policy == PullPolicy::always || schedule::pullAfterPush(push.pushHeads, knownHead, pulledHead);
        if (!wanted) {
            finishRun(push, SyncReport(), true, forceHeartbeat, std::move(done));
            return;
        }
        pullAll([weak, push, forceHeartbeat, done](const SyncReport& pull) {
            const std::shared_ptr<SyncEngine> self = weak.lock();
            if (!self) {
                done(engineGone());
                return;
            }
            if (!pull.ok()) {
                SyncReport report;
                report.failure = pull.failure;
                report.step = pull.step;
                report.pushed = push.pushed;
                report.rejected = push.rejected;
                report.headAfter = push.headAfter;
                report.pushHeads = push.pushHeads;
                report.pulled = pull.pulled;
                report.presence = pull.presence ? pull.presence : push.presence;
                done(report);
                return;
            }
            self->finishRun(push, pull, false, forceHeartbeat, done);
        });
        return;
    }
    const DeviceApiErrorKind kind = push.failure->kind();
    if (kind != DeviceApiErrorKind::server && kind != DeviceApiErrorKind::unexpected) {
        done(push);
        return;
    }
    pullAll([push, done](const SyncReport& pull) {
        SyncReport report = push;
        if (pull.failure && pull.failure->kind() == DeviceApiErrorKind::revoked) {
            report.failure = pull.failure;
            report.step = pull.step;
        }
        report.pulled = pull.pulled;
        report.presence = pull.presence ? pull.presence : push.presence;
        done(report);
    });
}

void SyncEngine::finishRun(
    const SyncReport& push, const SyncReport& pull, bool pullSkipped, bool forceHeartbeat, Done done)
{
    auto complete = [this, push, pull, pullSkipped](bool heartbeatOk, const std::optional<Presence>& beat) {
        SyncReport report;
        report.pushed = push.pushed;
        report.rejected = push.rejected;
        report.headAfter = push.headAfter;
        report.pushHeads = push.pushHeads;
        report.pulled = pull.pulled;
        report.pullCapped = pull.pullCapped;
        report.pullSkipped = pullSkipped;
        report.heartbeatOk = heartbeatOk;
        report.presence = beat ? beat : (pull.presence ? pull.presence : push.presence);
        try {
            if (report.pushed > 0 || report.pulled > 0)
                m_parts.outbox->retryMissingRefs();
            m_parts.kv->lastSyncAt().set(m_parts.clock->now());
            m_parts.kv->lastSyncError().set(std::nullopt);
        } catch (const std::exception& error) {
            return localFailure(SyncStep::apply, error, report.pushed, report.rejected, report.pulled);
        }
        return report;
    };
    bool due = forceHeartbeat;
    if (!due)
        due = heartbeatDue();
    if (!due) {
        done(complete(false, std::nullopt));
        return;
    }
    std::weak_ptr<SyncEngine> weak = weak_from_this();
    heartbeat([weak, push, pull, complete, done](
                  const std::optional<DeviceApiException>& failure, const std::optional<Presence>& presence) {
        if (!weak.lock()) {
            done(engineGone());
            return;
        }
        if (failure && failure->kind() == DeviceApiErrorKind::revoked) {
            SyncReport report;
            report.failure = failure;
            report.step = SyncStep::heartbeat;
            report.pushed = push.pushed;
            report.rejected = push.rejected;
            report.headAfter = push.headAfter;
            report.pushHeads = push.pushHeads;
            report.pulled = pull.pulled;
            done(report);
            return;
        }
        done(complete(!failure, failure ? std::nullopt : presence));
    });
}

// -- push -----------------------------------------------------------------------------------

void SyncEngine::pushAll(const std::optional<QString>& actorUserId, Done done)
{
    auto run = std::make_shared<PushRun>();
    run->actor = actorUserId;
    run->size = m_parts.limits.batchSize;
    run->done = std::move(done);
    pushNext(std::move(run));
}

void SyncEngine::pushEnd(std::shared_ptr<PushRun> run, std::optional<DeviceApiException> failure)
{
    SyncReport report;
    report.failure = std::move(failure);
    if (report.failure)
        report.step = SyncStep::push;
    report.pushed = run->pushed;
    report.rejected = run->rejected;
    report.presence = run->presence;
    report.headAfter = run->headAfter;
    report.pushHeads = run->heads;
    const Done done = std::move(run->done);
    done(report);
}

void SyncEngine::pushNext(std::shared_ptr<PushRun> run)
{
    // Empty packages settle at once; the loop stays flat instead of recursing through them.
    while (true) {
        if (run->batches >= m_parts.limits.maxBatches) {
            pushEnd(run);
            return;
        }
        ++run->batches;
        std::optional<PushPackage> package;
        try {
            package = m_parts.store->nextPush(run->actor, run->size);
            if (package && package->entityCount == 0) {
                m_parts.database->db().transaction([&] { m_parts.outbox->ack(package->batchId, {}); });
                continue;
            }
        } catch (const std::exception& error) {
            const Done done = std::move(run->done);
            done(localFailure(SyncStep::push, error, run->pushed, run->rejected));
            return;
        }
        if (!package) {
            pushEnd(run);
            return;
        }
        DeviceSendOptions options;
        options.body = package->body;
        const DeviceHeaders headers { { QByteArrayLiteral("idempotency-key"), package->batchId.toUtf8() } };
        std::weak_ptr<SyncEngine> weak = weak_from_this();
        m_parts.api->send("POST", QStringLiteral("/api/v1/sync/push"), headers, options,
            [weak, run, sent = PushPackage { package->batchId, {}, package->entityCount }](
                const DeviceApiResult& result) {
                const std::shared_ptr<SyncEngine> self = weak.lock();
                if (!self) {
                    run->done(engineGone());
                    return;
                }
                self->pushAnswered(run, sent, result);
            });
        return;
    }
}

void SyncEngine::pushFailed(std::shared_ptr<PushRun> run, const PushPackage& package, const DeviceApiException& failure)
{
    try {
        if (failure.kind() == DeviceApiErrorKind::validation && !failure.isAuthTransport()) {
            setLastError(failure.error().value_or(QStringLiteral("validation")));
            Database& db = m_parts.database->db();
            if (package.entityCount <= 1) {
                run->rejected += db.transaction([&] { return m_parts.outbox->rejectBatch(package.batchId); });
                run->size = m_parts.limits.batchSize;
            } else {
                db.transaction([&] { m_parts.outbox->releaseBatch(package.batchId); });
                run->size = std::max<int>(1, static_cast<int>(package.entityCount / 2));
            }
            pushNext(run);
            return;
        }
        const QString label = failure.label();
        m_parts.outbox->recordFailure(package.batchId, label);
        setLastError(label);
        const bool serverSide
            = failure.kind() == DeviceApiErrorKind::server || failure.kind() == DeviceApiErrorKind::unexpected;
        if (serverSide && package.entityCount > 1
            && m_parts.outbox->batchAttempts(package.batchId) >= m_parts.limits.splitAfterAttempts) {
            // The next run sends a smaller package under a new key: a batch that keeps failing
            // at the server may hold one record the server cannot take.
            m_parts.database->db().transaction([&] { m_parts.outbox->releaseBatch(package.batchId); });
            m_parts.store->nextPush(run->actor, std::max<int>(1, static_cast<int>(package.entityCount / 2)));
        }
    } catch (const std::exception& error) {
        const Done done = std::move(run->done);
        done(localFailure(SyncStep::push, error, run->pushed, run->rejected));
        return;
    }
    pushEnd(run, failure);
}

void SyncEngine::pushAnswered(std::shared_ptr<PushRun> run, const PushPackage& package, const DeviceApiResult& result)
{
    if (const auto* failure = std::get_if<DeviceApiException>(&result)) {
        pushFailed(std::move(run), package, *failure);
        return;
    }
    const Json& body = std::get<Json>(result);
    PushHead head;
    head.before = headIn(body, "headBefore");
    head.after = headIn(body, "headAfter");
    const auto adjusted = body.find("adjusted");
    head.adjusted = adjusted != body.end() && adjusted->is_boolean() && adjusted->get<bool>();
    run->heads.push_back(head);
    if (head.after && (!run->headAfter || *head.after > *run->headAfter))
        run->headAfter = head.after;
    if (std::optional<Presence> presence = presenceIn(body))
        run->presence = presence;
    AckSummary summary;
    try {
        const auto results = body.find("results");
        const PushResults parsed = results == body.end() ? PushResults() : PushKindResult::parseAll(*results);
        summary = m_parts.database->db().transaction([&] { return m_parts.outbox->ack(package.batchId, parsed); });
    } catch (const std::exception& error) {
        const Done done = std::move(run->done);
        done(localFailure(SyncStep::push, error, run->pushed, run->rejected));
        return;
    }
    run->pushed += summary.accepted;
    run->rejected += summary.rejected;
    if (summary.accepted == 0 && summary.rejected == 0 && summary.retried > 0) {
        pushEnd(run);
        return;
    }
    pushNext(std::move(run));
}

// -- pull -----------------------------------------------------------------------------------

void SyncEngine::pullAll(Done done)
{
    auto run = std::make_shared<PullRun>();
    std::weak_ptr<SyncEngine> weak = weak_from_this();
    run->done = [weak, done = std::move(done)](const SyncReport& report) {
        if (const std::shared_ptr<SyncEngine> self = weak.lock())
            self->m_parts.store->endPull();
        done(report);
    };
    try {
        m_parts.store->beginPull();
        run->cursor = m_parts.kv->pullCursor();
        if (run->cursor != u"0")
            run->ref = m_parts.kv->refHash().get();
    } catch (const std::exception& error) {
        const Done finish = std::move(run->done);
        finish(localFailure(SyncStep::apply, error, 0, 0));
        return;
    }
    pullPage(std::move(run));
}

void SyncEngine::pullEnd(std::shared_ptr<PullRun> run, SyncReport report)
{
    const Done done = std::move(run->done);
    done(report);
}

void SyncEngine::pullPage(std::shared_ptr<PullRun> run)
{
    DeviceSendOptions options;
    options.query[QStringLiteral("since")] = run->cursor;
    options.query[QStringLiteral("limit")] = QString::number(m_parts.limits.pageSize);
    if (run->ref)
        options.query[QStringLiteral("ref")] = *run->ref;
    std::weak_ptr<SyncEngine> weak = weak_from_this();
    m_parts.api->send(
        "GET", QStringLiteral("/api/v1/sync/pull"), {}, options, [weak, run](const DeviceApiResult& result) {
            const std::shared_ptr<SyncEngine> self = weak.lock();
            if (!self) {
                run->done(engineGone());
                return;
            }
            if (const auto* failure = std::get_if<DeviceApiException>(&result)) {
                SyncReport report;
                try {
                    self->setLastError(failure->label());
                } catch (const std::exception& error) {
                    self->pullEnd(run, self->localFailure(SyncStep::apply, error, 0, 0, run->pulled));
                    return;
                }
                report.failure = *failure;
                report.step = SyncStep::pull;
                report.pulled = run->pulled;
                report.presence = run->presence;
                self->pullEnd(run, report);
                return;
            }
            const Json& page = std::get<Json>(result);
            PullApplied applied;
            try {
                applied = self->m_parts.store->applyPull(page);
            } catch (const std::exception& error) {
                qWarning() << "Abrufseite nicht angewendet:" << error.what();
                self->pullEnd(run, self->localFailure(SyncStep::apply, error, 0, 0, run->pulled));
                return;
            }
            ++run->pages;
            if (std::optional<Presence> presence = presenceIn(page))
                run->presence = presence;
            run->pulled += applied.applied;
            SyncReport report;
            report.pulled = run->pulled;
            report.presence = run->presence;
            if (!applied.hasMore || applied.nextSince == run->cursor) {
                self->pullEnd(run, report);
                return;
            }
            if (run->pages >= self->m_parts.limits.maxPages) {
                report.pullCapped = true;
                self->pullEnd(run, report);
                return;
            }
            if (applied.refHash)
                run->ref = applied.refHash;
            run->cursor = applied.nextSince;
            self->pullPage(run);
        });
}

// -- heartbeat ------------------------------------------------------------------------------

bool SyncEngine::heartbeatDue()
{
    std::optional<QString> text;
    try {
        text = m_parts.kv->read(QString::fromLatin1(kLastHeartbeatAtKey));
    } catch (const std::exception&) {
        return true;
    }
    if (!text)
        return true;
    std::optional<QDateTime> at;
    try {
        at = codec::dateOrNullFromJson(Json(text->toStdString()));
    } catch (const std::exception&) {
        return true;
    }
    if (!at || !at->isValid())
        return true;
    const int64_t age = m_parts.clock->nowMillis() - at->toMSecsSinceEpoch();
    return age < 0 || age >= m_parts.limits.heartbeatEvery.count();
}

void SyncEngine::heartbeat(HeartbeatDone done)
{
    HeartbeatRequest request;
    const HeartbeatSources& sources = m_parts.sources;
    try {
        if (sources.versionInfo) {
            const DeviceVersions versions = sources.versionInfo();
            request.appVersion = versions.appVersion;
            request.osVersion = versions.osVersion;
        }
    } catch (const std::exception&) {
    }
    try {
        request.stats = m_parts.telemetry->statsDue();
    } catch (const std::exception& error) {
        qWarning() << "Nutzungszahlen nicht gelesen:" << error.what();
    }
    try {
        request.activity = m_parts.telemetry->pendingActivity();
    } catch (const std::exception& error) {
        qWarning() << "Aktivitäten nicht gelesen:" << error.what();
    }
    try {
        if (sources.hardwareId)
            request.hwid = sources.hardwareId();
        if (sources.hardwareIdSource)
            request.hwidSource = sources.hardwareIdSource();
    } catch (const std::exception&) {
    }
    const bool statsSent = request.stats.has_value();
    std::weak_ptr<SyncEngine> weak = weak_from_this();
    m_parts.api->heartbeat(request, [weak, statsSent, done = std::move(done)](const DeviceApiResult& result) {
        if (const auto* failure = std::get_if<DeviceApiException>(&result)) {
            done(*failure, std::nullopt);
            return;
        }
        const std::shared_ptr<SyncEngine> self = weak.lock();
        if (!self) {
            done(engineGone().failure, std::nullopt);
            return;
        }
        const Json& body = std::get<Json>(result);
        try {
            self->m_parts.telemetry->delivered(activityAckOf(body), statsSent);
        } catch (const std::exception& error) {
            qWarning() << "Telemetrie nicht bestätigt:" << error.what();
        }
        try {
            self->m_parts.kv->write(QString::fromLatin1(kLastHeartbeatAtKey), codec::iso(self->m_parts.clock->now()));
        } catch (const std::exception& error) {
            qWarning() << "Herzschlag nicht vermerkt:" << error.what();
        }
        done(std::nullopt, presenceIn(body));
    });
}

} // namespace tarlex
