/*
 * Carries out one sync run: it pushes the waiting outbox packages, pulls pages of changes, and
 * sends a heartbeat when one is due. The steps are chained by callbacks: database jobs go to the
 * SyncWorker, requests to the device API, and each answer starts the next step. State that
 * outlives one callback sits in a shared PushRun or PullRun, whose done callback ends that phase
 * with a SyncReport. Callbacks hold the engine only weakly and lock it before use, so a run whose
 * engine has gone reports that instead of touching its members. afterPush and finishRun merge the
 * phase reports into the one the caller gets.
 */
#include "data/sync/sync_engine.h"

#include "core/errors.h"
#include "core/json_text.h"
#include "data/repositories/device_identity.h"
#include "data/repositories/sync_progress.h"
#include "data/sync/codec.h"
#include "data/sync/push_results.h"
#include "data/sync/sync_schedule.h"

#include <QDebug>

#include <algorithm>

namespace tarlex {

namespace {

using Json = nlohmann::ordered_json;

// The name goes into the "path" of a local failure's detail. The return after the switch covers a
// value outside the enum.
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

// None when the body is not an object or has no "presence"; otherwise tryParse decides.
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

// State of one push phase, shared by the callbacks of all its packages.
struct SyncEngine::PushRun {
    std::optional<QString> actor;
    // The current limit of records per package. It starts at the configured batch size, shrinks
    // while a refused record is being isolated and returns to the full size after that.
    int size = 0;
    // Packages taken so far, empty ones included; counted against maxBatches.
    int batches = 0;
    int64_t pushed = 0;
    int64_t rejected = 0;
    std::vector<PushHead> heads;
    // The highest head any answer of this run reported, not simply the last one.
    std::optional<SyncHead> headAfter;
    std::optional<Presence> presence;
    Done done;
};

// State of one pull phase, shared by the callbacks of all its pages.
struct SyncEngine::PullRun {
    QString cursor;
    // The reference hash sent with each page request. It is replaced when a page brings a new one
    // and otherwise kept.
    std::optional<QString> ref;
    int pages = 0;
    int64_t pulled = 0;
    std::optional<Presence> presence;
    Done done;
};

// The worker is built from m_parts, not from the parameter, which has already been moved from.
// m_parts must therefore be initialised before m_worker.
SyncEngine::SyncEngine(SyncEngineParts parts)
    : m_parts(std::move(parts))
    , m_worker(std::make_unique<SyncWorker>(
          *m_parts.database, *m_parts.outbox, *m_parts.store, m_parts.actor, *m_parts.clock))
{
}

SyncEngine::~SyncEngine() = default;

// Takes an exception that crossed over from a worker job. The pointer must not be null, since
// rethrowing a null one is undefined; callers check for an error first. Anything not derived from
// std::exception is reported as a StateError.
SyncReport SyncEngine::localFailure(
    SyncStep step, std::exception_ptr error, int64_t pushed, int64_t rejected, int64_t pulled)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        return localFailure(step, failure, pushed, rejected, pulled);
    } catch (...) {
        return localFailure(step, StateError(QStringLiteral("unbekannter Fehler")), pushed, rejected, pulled);
    }
}

void SyncEngine::setLastError(const QString& text)
{
    m_parts.kv->syncProgress().lastSyncError().set(text);
}

// Turns a failure on the device into a report that keeps the counts reached so far. The stored
// text is just "local_error"; the step and the exception's message go into the report's detail.
SyncReport SyncEngine::localFailure(
    SyncStep step, const std::exception& error, int64_t pushed, int64_t rejected, int64_t pulled)
{
    // The error being reported may come from the same database that this write needs. A second
    // failure is therefore only logged, so that the caller still gets its report.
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
    // The secret is read before anything else: a device without one ends as notRegistered with no
    // request sent and no package taken.
    std::optional<QString> secret;
    try {
        secret = m_parts.kv->identity().deviceSecret().get();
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
    // The callback owns a copy of done but only a weak hold on the engine, so the caller hears of
    // the end even when the engine is destroyed in between.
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
        // With PullPolicy::always the heads do not matter. Otherwise schedule::pullAfterPush
        // compares those seen during the push with the known and the pulled one.
        const bool wanted
            = policy == PullPolicy::always || schedule::pullAfterPush(push.pushHeads, knownHead, pulledHead);
        if (!wanted) {
            // An empty pull report stands in for the skipped pull; the flag true is what marks it
            // as skipped in the final report.
            finishRun(push, SyncReport(), true, forceHeartbeat, std::move(done));
            return;
        }
        pullAll([weak, push, forceHeartbeat, done](const SyncReport& pull) {
            const std::shared_ptr<SyncEngine> self = weak.lock();
            if (!self) {
                done(engineGone());
                return;
            }
            // The push has succeeded, so its counts and heads are kept next to the pull's failure.
            // The run ends here without a heartbeat and without a new last sync time.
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
    // After a failed push the pull is still tried, but only for server and unexpected errors. Any
    // other kind ends the run with the push report.
    const DeviceApiErrorKind kind = push.failure->kind();
    if (kind != DeviceApiErrorKind::server && kind != DeviceApiErrorKind::unexpected) {
        done(push);
        return;
    }
    // The push failure stays the run's result even when this pull succeeds. Only a revoked device
    // replaces it; other pull failures do not appear in the report, though the pulled count does.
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
    std::weak_ptr<SyncEngine> weak = weak_from_this();
    // The common end of a run, reached with or without a heartbeat. Everything it needs is
    // captured by value, because it may run long after finishRun has returned.
    auto complete = [weak, push, pull, pullSkipped, done](bool heartbeatOk, const std::optional<Presence>& beat) {
        const std::shared_ptr<SyncEngine> self = weak.lock();
        if (!self) {
            done(engineGone());
            return;
        }
        SyncReport report;
        report.pushed = push.pushed;
        report.rejected = push.rejected;
        report.headAfter = push.headAfter;
        report.pushHeads = push.pushHeads;
        report.pulled = pull.pulled;
        report.pullCapped = pull.pullCapped;
        report.pullSkipped = pullSkipped;
        report.heartbeatOk = heartbeatOk;
        // The latest answer wins: the heartbeat's presence, then the pull's, then the push's.
        report.presence = beat ? beat : (pull.presence ? pull.presence : push.presence);
        // The last step, taking an error from the worker job or null. Only when both progress
        // values are stored does the run count as done; otherwise it is reported as a failure of
        // the apply step.
        auto settle = [weak, report, done](std::exception_ptr error) {
            const std::shared_ptr<SyncEngine> again = weak.lock();
            if (!again) {
                done(engineGone());
                return;
            }
            if (error) {
                done(again->localFailure(SyncStep::apply, error, report.pushed, report.rejected, report.pulled));
                return;
            }
            try {
                again->m_parts.kv->syncProgress().lastSyncAt().set(again->m_parts.clock->now());
                again->m_parts.kv->syncProgress().lastSyncError().set(std::nullopt);
            } catch (const std::exception& failure) {
                done(again->localFailure(SyncStep::apply, failure, report.pushed, report.rejected, report.pulled));
                return;
            }
            done(report);
        };
        // Without any record pushed or pulled the retry job is left out, and the run settles at
        // once.
        if (report.pushed == 0 && report.pulled == 0) {
            settle(nullptr);
            return;
        }
        self->m_worker->run([](SyncSide& side) { side.outbox.retryMissingRefs(); },
            [settle](SyncJobResult<bool> retried) { settle(retried.error); });
    };
    // A forced heartbeat does not even look at the stored time.
    bool due = forceHeartbeat;
    if (!due)
        due = heartbeatDue();
    if (!due) {
        complete(false, std::nullopt);
        return;
    }
    heartbeat([weak, push, pull, complete, done](
                  const std::optional<DeviceApiException>& failure, const std::optional<Presence>& presence) {
        if (!weak.lock()) {
            done(engineGone());
            return;
        }
        // Revocation is the one heartbeat failure that fails the run, and it does so before the
        // last sync time is set. After any other failure the run completes with heartbeatOk false.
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
        // The presence is passed on only from a heartbeat that succeeded, so an older one from
        // pull or push can take its place.
        complete(!failure, failure ? std::nullopt : presence);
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

// Ends the push phase with whatever was reached. Without a failure it is a success, also when the
// batch limit stopped it.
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
    // Moved out before the call, so the run no longer holds the callback while it executes. A run
    // must be ended only once, as its done is used up afterwards.
    const Done done = std::move(run->done);
    done(report);
}

namespace {

// The next package to send, after the empty ones met on the way were settled.
struct NextPackage {
    std::optional<PushPackage> package;
    int batches = 0; // packages taken, the empty ones included
    bool capped = false;
};

} // namespace

// Takes the next package and sends it. Together with send and pushAnswered it forms the push loop,
// which goes on until nothing is left, the limit is reached or a step fails.
void SyncEngine::pushNext(std::shared_ptr<PushRun> run)
{
    // The packages this job may still take. With maxBatches 10 and 8 already taken the room is 2:
    // after two empty packages the third round returns as capped.
    const int room = m_parts.limits.maxBatches - run->batches;
    const std::optional<QString> actor = run->actor;
    const int size = run->size;
    std::weak_ptr<SyncEngine> weak = weak_from_this();
    m_worker->run(
        [room, actor, size](SyncSide& side) {
            // Empty packages settle at once; the loop stays flat instead of recursing through them.
            NextPackage next;
            while (true) {
                if (next.batches >= room) {
                    next.capped = true;
                    return next;
                }
                ++next.batches;
                // No package means nothing is left to send; the job then returns with the package
                // unset, and the callback ends the push.
                next.package = side.store.nextPush(actor, size);
                if (next.package && next.package->entityCount == 0) {
                    const QString batchId = next.package->batchId;
                    // There is nothing to send, so the batch is acknowledged here with no results
                    // and the loop looks at the next one.
                    side.app.db().transaction([&] { side.outbox.ack(batchId, {}); });
                    next.package.reset();
                    continue;
                }
                return next;
            }
        },
        [weak, run](SyncJobResult<NextPackage> next) {
            const std::shared_ptr<SyncEngine> self = weak.lock();
            if (!self) {
                run->done(engineGone());
                return;
            }
            if (!next.ok()) {
                const Done done = std::move(run->done);
                done(self->localFailure(SyncStep::push, next.error, run->pushed, run->rejected));
                return;
            }
            // The empty packages are added too, so maxBatches bounds the whole run and not just
            // the requests.
            run->batches += next.value->batches;
            if (next.value->capped || !next.value->package) {
                self->pushEnd(run);
                return;
            }
            self->send(run, std::move(*next.value->package));
        });
}

// Sends one package. The answer comes back through pushAnswered, while a request that could not be
// started ends the run here.
void SyncEngine::send(std::shared_ptr<PushRun> run, PushPackage package)
{
    DeviceSendOptions options;
    options.body = std::move(package.body);
    // The batch id doubles as the idempotency key, so sending the same batch again carries the
    // same key.
    const DeviceHeaders headers { { QByteArrayLiteral("idempotency-key"), package.batchId.toUtf8() } };
    std::weak_ptr<SyncEngine> weak = weak_from_this();
    // Tells apart two origins of an exception: send itself failing before any answer, or the
    // answer callback throwing inside send. In the second case the run is already being handled,
    // and ending it here would call done twice.
    auto answered = std::make_shared<bool>(false);
    try {
        // The body has been moved into the options, so the callback keeps only the batch id and
        // the record count.
        m_parts.api->send("POST", QStringLiteral("/api/v1/sync/push"), headers, options,
            [weak, run, answered, sent = PushPackage { package.batchId, {}, package.entityCount }](
                const DeviceApiResult& result) {
                *answered = true;
                const std::shared_ptr<SyncEngine> self = weak.lock();
                if (!self) {
                    run->done(engineGone());
                    return;
                }
                self->pushAnswered(run, sent, result);
            });
    } catch (const std::exception& error) {
        // The request never left (its secret could not be read): the run ends here, as it
        // would never hear of it again.
        if (*answered)
            throw;
        const Done done = std::move(run->done);
        done(localFailure(SyncStep::push, error, run->pushed, run->rejected));
    }
}

// Handles a refused or failed package in one of two ways: validation errors are narrowed down
// within this run, all others are recorded and end it.
void SyncEngine::pushFailed(std::shared_ptr<PushRun> run, const PushPackage& package, const DeviceApiException& failure)
{
    std::weak_ptr<SyncEngine> weak = weak_from_this();
    const QString batchId = package.batchId;
    const int64_t count = package.entityCount;
    // Validation errors that isAuthTransport claims are left out: splitting the package is only
    // for refused records.
    if (failure.kind() == DeviceApiErrorKind::validation && !failure.isAuthTransport()) {
        try {
            setLastError(failure.error().value_or(QStringLiteral("validation")));
        } catch (const std::exception& error) {
            const Done done = std::move(run->done);
            done(localFailure(SyncStep::push, error, run->pushed, run->rejected));
            return;
        }
        // Halved until the refused record stands alone, then that one is rejected.
        m_worker->run(
            [batchId, count](SyncSide& side) -> int64_t {
                Database& db = side.app.db();
                // A package of one record has nothing left to split, so it is rejected. A larger
                // one is released, and its records can be packed again in a smaller package.
                if (count <= 1)
                    return db.transaction([&] { return side.outbox.rejectBatch(batchId); });
                db.transaction([&] { side.outbox.releaseBatch(batchId); });
                return 0;
            },
            [weak, run, count](SyncJobResult<int64_t> settled) {
                const std::shared_ptr<SyncEngine> self = weak.lock();
                if (!self) {
                    run->done(engineGone());
                    return;
                }
                if (!settled.ok()) {
                    const Done done = std::move(run->done);
                    done(self->localFailure(SyncStep::push, settled.error, run->pushed, run->rejected));
                    return;
                }
                // A refused package of 100 is followed by limits of 50, 25, 12, 6, 3 and 1 for as
                // long as each is refused. A half that is accepted lets the loop go on at the
                // reduced size.
                if (count <= 1) {
                    run->rejected += *settled.value;
                    // The refused record is out of the way, so the following packages may be full
                    // again.
                    run->size = self->m_parts.limits.batchSize;
                } else {
                    // Halves the count actually sent, not the limit: with a limit of 50 and only 8
                    // records in the package, the next limit is 4.
                    run->size = std::max<int>(1, static_cast<int>(count / 2));
                }
                self->pushNext(run);
            });
        return;
    }
    const QString label = failure.label();
    try {
        setLastError(label);
    } catch (const std::exception& error) {
        const Done done = std::move(run->done);
        done(localFailure(SyncStep::push, error, run->pushed, run->rejected));
        return;
    }
    // Only these kinds may lead to a split. Other failures are recorded on the batch, but its
    // records stay together.
    const bool serverSide
        = failure.kind() == DeviceApiErrorKind::server || failure.kind() == DeviceApiErrorKind::unexpected;
    const int splitAfter = m_parts.limits.splitAfterAttempts;
    const std::optional<QString> actor = run->actor;
    m_worker->run(
        [batchId, count, label, serverSide, splitAfter, actor](SyncSide& side) {
            side.outbox.recordFailure(batchId, label);
            // The failure just recorded comes before this check. A package of one record is never
            // split here, however often it fails.
            if (serverSide && count > 1 && side.outbox.batchAttempts(batchId) >= splitAfter) {
                // The next run sends a smaller package under a new key: a batch that keeps failing
                // at the server may hold one record the server cannot take.
                side.app.db().transaction([&] { side.outbox.releaseBatch(batchId); });
                // The package returned is not sent in this run. A batch of 40 records leads to a
                // package of at most 20.
                side.store.nextPush(actor, std::max<int>(1, static_cast<int>(count / 2)));
            }
        },
        [weak, run, failure](SyncJobResult<bool> recorded) {
            const std::shared_ptr<SyncEngine> self = weak.lock();
            if (!self) {
                run->done(engineGone());
                return;
            }
            if (!recorded.ok()) {
                const Done done = std::move(run->done);
                done(self->localFailure(SyncStep::push, recorded.error, run->pushed, run->rejected));
                return;
            }
            // Even after a split the run ends with the original failure, so a failing server is
            // not asked again straight away.
            self->pushEnd(run, failure);
        });
}

// Takes in the answer to one package: heads and presence go into the run, then the results are
// acknowledged on the worker before the next package is taken.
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
    // Only a JSON true counts; a missing key or another type means not adjusted.
    head.adjusted = adjusted != body.end() && adjusted->is_boolean() && adjusted->get<bool>();
    run->heads.push_back(head);
    // Kept as a maximum, so an answer with a lower head does not move it back.
    if (head.after && (!run->headAfter || *head.after > *run->headAfter))
        run->headAfter = head.after;
    if (std::optional<Presence> presence = presenceIn(body))
        run->presence = presence;
    const auto found = body.find("results");
    // A missing "results" is treated like null and gives empty PushResults to acknowledge with.
    Json results = found == body.end() ? Json() : *found;
    const QString batchId = package.batchId;
    const std::optional<SyncHead> before = head.before;
    std::weak_ptr<SyncEngine> weak = weak_from_this();
    // Parsing happens inside the job, so results that cannot be read arrive as an error of the job
    // and end the push. The acknowledgement is one transaction: it takes effect whole or not at
    // all.
    m_worker->run(
        [batchId, before, results = std::move(results)](SyncSide& side) {
            const PushResults parsed = results.is_null() ? PushResults() : PushKindResult::parseAll(results);
            return side.app.db().transaction([&] { return side.outbox.ack(batchId, parsed, before); });
        },
        [weak, run](SyncJobResult<AckSummary> acked) {
            const std::shared_ptr<SyncEngine> self = weak.lock();
            if (!self) {
                run->done(engineGone());
                return;
            }
            if (!acked.ok()) {
                const Done done = std::move(run->done);
                done(self->localFailure(SyncStep::push, acked.error, run->pushed, run->rejected));
                return;
            }
            const AckSummary& summary = *acked.value;
            run->pushed += summary.accepted;
            run->rejected += summary.rejected;
            // Nothing was settled and records are only waiting for another try. Going on could
            // send the same records again until maxBatches is used up, so the push ends without a
            // failure. With 3 accepted and 2 retried it goes on.
            if (summary.accepted == 0 && summary.rejected == 0 && summary.retried > 0) {
                self->pushEnd(run);
                return;
            }
            self->pushNext(run);
        });
}

// -- pull -----------------------------------------------------------------------------------

void SyncEngine::pullAll(Done done)
{
    auto run = std::make_shared<PullRun>();
    std::weak_ptr<SyncEngine> weak = weak_from_this();
    // Wraps the caller's callback so that each way of ending the pull also queues endPull, the
    // counterpart of beginPull below. It does not wait for that job before passing on the report.
    run->done = [weak, done = std::move(done)](const SyncReport& report) {
        // After the run's last page in the worker's order: nothing more waits for it.
        if (const std::shared_ptr<SyncEngine> self = weak.lock())
            self->m_worker->run([](SyncSide& side) { side.store.endPull(); }, [](SyncJobResult<bool>) {});
        done(report);
    };
    m_worker->run([](SyncSide& side) { side.store.beginPull(); },
        [weak, run](SyncJobResult<bool> begun) {
            const std::shared_ptr<SyncEngine> self = weak.lock();
            if (!self) {
                run->done(engineGone());
                return;
            }
            try {
                // Rethrown so that a failed beginPull and a failed read of the progress values
                // share one handler.
                if (!begun.ok())
                    std::rethrow_exception(begun.error);
                run->cursor = self->m_parts.kv->syncProgress().pullCursor();
                // With the cursor at "0" the stored reference hash is not sent, so the first
                // request goes without a "ref".
                if (run->cursor != u"0")
                    run->ref = self->m_parts.kv->syncProgress().refHash().get();
            } catch (const std::exception& error) {
                self->pullEnd(run, self->localFailure(SyncStep::apply, error, 0, 0));
                return;
            }
            self->pullPage(run);
        });
}

// Each pull that ends while the engine is alive comes through here. As in pushEnd, the callback is
// moved out of the run, so it can be called only once.
void SyncEngine::pullEnd(std::shared_ptr<PullRun> run, SyncReport report)
{
    const Done done = std::move(run->done);
    done(report);
}

// Requests one page from the run's cursor. pageApplied calls it again with a moved cursor until
// the pull ends.
void SyncEngine::pullPage(std::shared_ptr<PullRun> run)
{
    DeviceSendOptions options;
    options.query[QStringLiteral("since")] = run->cursor;
    options.query[QStringLiteral("limit")] = QString::number(m_parts.limits.pageSize);
    if (run->ref)
        options.query[QStringLiteral("ref")] = *run->ref;
    // A page is large: it is read on the worker, beside applying it, not on the UI thread.
    options.deferBody = true;
    // Serves the same purpose as in send: an exception after the answer arrived must not end the
    // run a second time.
    auto answered = std::make_shared<bool>(false);
    try {
        sendPullRequest(run, options, answered);
    } catch (const std::exception& error) {
        if (*answered)
            throw;
        pullEnd(run, localFailure(SyncStep::pull, error, 0, 0, run->pulled));
    }
}

// Sends the page request and routes its answer: transport errors and other statuses go to
// pullFailed, a page with status 200 to the worker and from there to pageApplied.
void SyncEngine::sendPullRequest(
    std::shared_ptr<PullRun> run, const DeviceSendOptions& options, std::shared_ptr<bool> answered)
{
    std::weak_ptr<SyncEngine> weak = weak_from_this();
    m_parts.api->sendRaw("GET", QStringLiteral("/api/v1/sync/pull"), {}, options,
        [weak, run, answered](const std::variant<DeviceRawAnswer, DeviceApiException>& answer) {
            *answered = true;
            const std::shared_ptr<SyncEngine> self = weak.lock();
            if (!self) {
                run->done(engineGone());
                return;
            }
            if (const auto* failure = std::get_if<DeviceApiException>(&answer)) {
                self->pullFailed(run, *failure);
                return;
            }
            const DeviceRawAnswer& raw = std::get<DeviceRawAnswer>(answer);
            const auto retryAfter = raw.headers.find(QByteArrayLiteral("retry-after"));
            // Copied out of the answer, because the worker job uses it after this callback has
            // returned.
            const std::optional<QByteArray> retryHeader
                = retryAfter == raw.headers.end() ? std::nullopt : std::optional<QByteArray>(retryAfter->second);
            if (raw.status != 200) {
                // Whatever the interpretation says, a status other than 200 is a failure: if it
                // yields no exception, an unexpected one with that status is used.
                const DeviceApiResult judged = interpretDeviceAnswer(raw.status, raw.body, retryHeader);
                if (const auto* failure = std::get_if<DeviceApiException>(&judged))
                    self->pullFailed(run, *failure);
                else
                    self->pullFailed(run, DeviceApiException(DeviceApiErrorKind::unexpected, raw.status));
                return;
            }
            // Reading, judging and applying a page are one job. Only the small PulledPage comes
            // back to the callback, not the page itself.
            self->m_worker->run(
                [text = raw.text, retryHeader](SyncSide& side) {
                    PulledPage pulled;
                    std::optional<Json> body = readJsonText(text);
                    // Unreadable text and JSON that is not an object are treated alike:
                    // interpretDeviceAnswer gets no body and judges that.
                    if (body && !body->is_object())
                        body.reset();
                    DeviceApiResult judged = interpretDeviceAnswer(200, body, retryHeader);
                    if (auto* failure = std::get_if<DeviceApiException>(&judged)) {
                        pulled.failure = std::move(*failure);
                        return pulled;
                    }
                    const Json& page = std::get<Json>(judged);
                    pulled.presence = presenceIn(page);
                    // Only this one key is wrapped in an object of its own for measureAnswer,
                    // which needs it together with the times of sending and receipt.
                    if (const auto serverTime = page.find("serverTime"); serverTime != page.end())
                        pulled.serverTime = Json { { "serverTime", *serverTime } };
                    pulled.applied = side.store.applyPull(page);
                    return pulled;
                },
                [weak, run, sentAt = raw.sentAt, receivedAt = raw.receivedAt](SyncJobResult<PulledPage> result) {
                    const std::shared_ptr<SyncEngine> again = weak.lock();
                    if (!again) {
                        run->done(engineGone());
                        return;
                    }
                    // Repacks the job's result for pageApplied, which expects either an error or
                    // the applied counts. If the job threw, there is no value and only the error
                    // is carried over.
                    SyncJobResult<PullApplied> applied;
                    applied.error = result.error;
                    if (result.value) {
                        PulledPage& pulled = *result.value;
                        if (pulled.serverTime) {
                            // Best effort: a failure to keep the offset (a database lock that
                            // outlasted its wait) must not leave the run without an end.
                            try {
                                again->m_parts.api->measureAnswer(pulled.serverTime, sentAt, receivedAt);
                            } catch (const std::exception& error) {
                                qWarning() << "Zeitabstand zum Dienst nicht vermerkt:" << error.what();
                            }
                        }
                        if (pulled.failure) {
                            // A failure found in the body is handled like one of the request, so
                            // its label is stored as the last error.
                            again->pullFailed(run, *pulled.failure);
                            return;
                        }
                        // A page without presence leaves the one from an earlier page in place.
                        if (pulled.presence)
                            run->presence = pulled.presence;
                        applied.value = std::move(pulled.applied);
                    }
                    again->pageApplied(run, std::move(applied));
                });
        });
}

// Stores the failure's label and ends the pull. The report still counts the pages applied before.
// If the label cannot be stored, the local failure is reported instead of this one.
void SyncEngine::pullFailed(std::shared_ptr<PullRun> run, const DeviceApiException& failure)
{
    SyncReport report;
    try {
        setLastError(failure.label());
    } catch (const std::exception& error) {
        pullEnd(run, localFailure(SyncStep::apply, error, 0, 0, run->pulled));
        return;
    }
    report.failure = failure;
    report.step = SyncStep::pull;
    report.pulled = run->pulled;
    report.presence = run->presence;
    pullEnd(run, report);
}

// Decides after each page whether to stop or to ask for the next one.
void SyncEngine::pageApplied(std::shared_ptr<PullRun> run, SyncJobResult<PullApplied> result)
{
    if (!result.ok()) {
        SyncReport failed;
        try {
            std::rethrow_exception(result.error);
        } catch (const std::exception& error) {
            qWarning() << "Abrufseite nicht angewendet:" << error.what();
            failed = localFailure(SyncStep::apply, error, 0, 0, run->pulled);
        } catch (...) {
            failed = localFailure(SyncStep::apply, StateError(QStringLiteral("unbekannter Fehler")), 0, 0, run->pulled);
        }
        pullEnd(run, failed);
        return;
    }
    const PullApplied& applied = *result.value;
    ++run->pages;
    run->pulled += applied.applied;
    SyncReport report;
    report.pulled = run->pulled;
    report.presence = run->presence;
    // A cursor that does not move also ends the pull: if the request was for "120" and the page
    // answers with "120" and more to come, the next request would fetch the same page again.
    if (!applied.hasMore || applied.nextSince == run->cursor) {
        pullEnd(run, report);
        return;
    }
    // Checked only once it is known that more is waiting. With maxPages 5, a fifth page that is
    // also the last ends normally, while one with more to come ends as capped, which is not a
    // failure.
    if (run->pages >= m_parts.limits.maxPages) {
        report.pullCapped = true;
        pullEnd(run, report);
        return;
    }
    if (applied.refHash)
        run->ref = applied.refHash;
    // The cursor has to move before pullPage reads it for the next request.
    run->cursor = applied.nextSince;
    pullPage(run);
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
    // A negative age means the stored time lies ahead of the clock, for example after the clock
    // was set back; without that check no heartbeat would go out until the clock caught up. With
    // an interval of 60000 ms, an age of 59999 is not due and 60000 is.
    return age < 0 || age >= m_parts.limits.heartbeatEvery.count();
}

void SyncEngine::heartbeat(HeartbeatDone done)
{
    bool due = false;
    try {
        // If this cannot be read, due stays false and the heartbeat goes out without usage counts.
        due = m_parts.telemetry->statsAreDue();
    } catch (const std::exception& error) {
        qWarning() << "Nutzungszahlen nicht gelesen:" << error.what();
    }
    if (!due) {
        sendHeartbeat(std::nullopt, std::move(done));
        return;
    }
    // The counts read whole tables: they are taken on the worker's connection so that a large
    // shop's heartbeat never holds the till.
    const QDateTime now = m_parts.clock->now();
    std::weak_ptr<SyncEngine> weak = weak_from_this();
    // The callback is mutable so that done and the counts can be moved on to sendHeartbeat.
    m_worker->run([now](SyncSide& side) { return collectUsageStats(side.app, now); },
        [weak, done = std::move(done)](SyncJobResult<std::optional<HeartbeatStats>> counted) mutable {
            const std::shared_ptr<SyncEngine> self = weak.lock();
            if (!self) {
                done(engineGone().failure, std::nullopt);
                return;
            }
            std::optional<HeartbeatStats> stats;
            // A failed count is only logged; the heartbeat is then sent without stats.
            if (counted.ok()) {
                stats = std::move(*counted.value);
            } else {
                try {
                    std::rethrow_exception(counted.error);
                } catch (const std::exception& error) {
                    qWarning() << "Nutzungszahlen nicht gelesen:" << error.what();
                } catch (...) {
                }
            }
            self->sendHeartbeat(std::move(stats), std::move(done));
        });
}

// Gathers the request and sends it. Each source is read in its own try block, so one that fails
// leaves its fields unset and does not keep the others or the heartbeat back.
void SyncEngine::sendHeartbeat(std::optional<HeartbeatStats> stats, HeartbeatDone done)
{
    HeartbeatRequest request;
    const HeartbeatSources& sources = m_parts.sources;
    try {
        // The sources are optional callbacks, and calling an empty std::function would throw, so
        // each is tested first.
        if (sources.versionInfo) {
            const DeviceVersions versions = sources.versionInfo();
            request.appVersion = versions.appVersion;
            request.osVersion = versions.osVersion;
        }
    } catch (const std::exception&) {
    }
    request.stats = std::move(stats);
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
    // Noted now, because the answer arrives later and telemetry must then be told whether this
    // request carried the counts.
    const bool statsSent = request.stats.has_value();
    std::weak_ptr<SyncEngine> weak = weak_from_this();
    m_parts.api->heartbeat(request, [weak, statsSent, done = std::move(done)](const DeviceApiResult& result) {
        // Needs nothing from the engine, so it comes before the lock. Neither telemetry nor the
        // heartbeat time is touched, so the next run finds the heartbeat as due as before.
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
            // Confirmed only after a successful answer, with what the body acknowledges. An error
            // here is logged and does not turn the delivered heartbeat into a failed one.
            self->m_parts.telemetry->delivered(activityAckOf(body), statsSent);
        } catch (const std::exception& error) {
            qWarning() << "Telemetrie nicht bestätigt:" << error.what();
        }
        try {
            // This is the time heartbeatDue compares with. If it cannot be stored the old one
            // stays, and the next run may send a heartbeat again.
            self->m_parts.kv->write(QString::fromLatin1(kLastHeartbeatAtKey), codec::iso(self->m_parts.clock->now()));
        } catch (const std::exception& error) {
            qWarning() << "Herzschlag nicht vermerkt:" << error.what();
        }
        done(std::nullopt, presenceIn(body));
    });
}

} // namespace tarlex
