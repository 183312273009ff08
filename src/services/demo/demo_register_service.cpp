/*
 * Keeps one demo known to the cloud service by way of runs, which are chains of callbacks over
 * keys in the key-value store. A run sends a stored forget request, then looks at the app mode and
 * either ends, registers or pings. The stored keys carry the state from run to run, so an attempt
 * broken off is taken up again from them. Callbacks hold the service by weak pointer and do
 * nothing once it is gone. A path through a run has to end in finish(), since m_running would
 * otherwise stay set and later calls to run() would only queue.
 */
#include "services/demo/demo_register_service.h"

#include "core/json_text.h"
#include "core/state/provider_container.h"
#include "data/demo/demo_counters.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "platform/store_rules.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QStringList>
#include <QSysInfo>

namespace tarlex::services {

namespace {

Q_LOGGING_CATEGORY(demoRegisterLog, "tarlex.demo.register")

const QString kAppMode = QStringLiteral("appMode");
// "1" from the start of a registration until its result is stored; while it is set, afterForget()
// registers even if a token exists.
const QString kRegisterPending = QStringLiteral("demo.registerPending");
const QString kContact = QStringLiteral("demo.contact");
const QString kContactAsked = QStringLiteral("demo.contactAsked");
const QString kBusinessType = QStringLiteral("demo.businessType");
const QString kId = QStringLiteral("demo.id");
const QString kToken = QStringLiteral("demo.token");
// Milliseconds as decimal text, taken from nowMillis(). A successful registration sets it too, so
// the first ping is due a full interval after it.
const QString kLastPingAt = QStringLiteral("demo.lastPingAt");
// A JSON object with the members demoId and token. It is a copy of the credentials, so the request
// can still be sent after dropIdentity() has cleared the identity keys.
const QString kForgetPending = QStringLiteral("demo.forgetPending");
const QString kReferralUnknown = QStringLiteral("demo.referralUnknown");

// The comparison is exact and case-sensitive: "de" stays "de", while "DE", "fr" or no stored value
// gives "ar".
QString demoLocale(const std::optional<QString>& stored)
{
    static const QStringList supported { QStringLiteral("ar"), QStringLiteral("ckb"), QStringLiteral("kmr"),
        QStringLiteral("en"), QStringLiteral("de") };
    return stored && supported.contains(*stored) ? *stored : QStringLiteral("ar");
}

// A member that is missing or is not a string gives none, so damaged stored text is handled like
// absent text and get() is not called on the wrong type.
std::optional<QString> textMember(const nlohmann::ordered_json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

bool present(const std::optional<QString>& text)
{
    return text && !text->trimmed().isEmpty();
}

// The service has nothing to delete, or will never take this request.
bool forgetSettled(const DemoResult& result)
{
    if (std::holds_alternative<DemoOk>(result))
        return true;
    // Other errors give false, which leaves the request stored for a later run.
    const DemoApiError error = std::get<DemoApiFailure>(result).error;
    return error == DemoApiError::demoUnknown || error == DemoApiError::validation;
}

} // namespace

bool demoContactStepRejected(const std::vector<DemoApiDetail>& details)
{
    for (const DemoApiDetail& detail : details) {
        // Only the whole first segment counts: " contact.phone" matches, "contacts.phone" and
        // "device.contact" do not. An empty path gives an empty segment and no match.
        if (detail.path.trimmed().split(QLatin1Char('.')).value(0) == u"contact")
            return true;
    }
    return false;
}

DemoRegisterService::DemoRegisterService(std::shared_ptr<KvRepository> kv, std::shared_ptr<DemoApi> api,
    DemoDeviceFactsLoader device, std::shared_ptr<AppClock> clock, bool appStoreRules, DemoCountersReader counters)
    : m_kv(std::move(kv))
    , m_api(std::move(api))
    , m_device(std::move(device))
    , m_counters(std::move(counters))
    , m_clock(std::move(clock))
    , m_appStoreRules(appStoreRules)
{
}

// Both the stored ping time and the time it is compared with come from here. Server time is
// preferred, so that a wrong device clock does not shift the interval once server time is known.
int64_t DemoRegisterService::nowMillis() const
{
    if (m_clock && m_clock->hasServerTime())
        return m_clock->nowMillis();
    return m_clock ? wallMillis(*m_clock) : QDateTime::currentMSecsSinceEpoch();
}

// Needs an instance owned by a shared_ptr: weak_from_this() would otherwise be empty, and the run
// would stop after the forget step with m_running still set. There is no lock around m_running and
// m_waiters, so calls and answers belong on one thread.
void DemoRegisterService::run(std::function<void()> done)
{
    // Queued before the check of m_running, so that a caller joining a run under way is told of
    // its end as well.
    if (done)
        m_waiters.push_back(std::move(done));
    if (m_running)
        return;
    m_running = true;
    std::weak_ptr<DemoRegisterService> weak = weak_from_this();
    sendPendingForget([weak] {
        if (const auto self = weak.lock())
            self->afterForget();
    });
}

void DemoRegisterService::finish()
{
    // Cleared before the waiters are called, so that a waiter may start a new run. The list is
    // moved out first, because such a run adds to m_waiters while the loop is still going.
    m_running = false;
    std::vector<std::function<void()>> waiters = std::move(m_waiters);
    m_waiters.clear();
    for (const std::function<void()>& waiter : waiters)
        waiter();
}

// Goes on with `next` when there is nothing to send, when the stored request is unusable, and
// after the service's answer whatever it was. An unsettled forget therefore does not hold up the
// registration or the ping. Only a failure to read or clear the key ends the run here.
void DemoRegisterService::sendPendingForget(std::function<void()> next)
{
    std::optional<QString> id;
    std::optional<QString> token;
    try {
        const std::optional<QString> pending = m_kv->read(kForgetPending);
        if (!pending) {
            next();
            return;
        }
        if (const std::optional<nlohmann::ordered_json> request = readJsonText(*pending);
            request && request->is_object()) {
            id = textMember(*request, "demoId");
            token = textMember(*request, "token");
        }
        // Also reached when the stored text is no JSON object, since both values then stay empty.
        if (!id || !token) {
            // Nothing that could ever be sent: the request goes.
            m_kv->write(kForgetPending, std::nullopt);
            next();
            return;
        }
    } catch (const std::exception& error) {
        qCWarning(demoRegisterLog) << "Demo-Löschauftrag nicht gelesen:" << error.what();
        finish();
        return;
    }
    std::weak_ptr<DemoRegisterService> weak = weak_from_this();
    m_api->forget(*id, *token, [weak, next](const DemoResult& result) {
        const auto self = weak.lock();
        if (!self)
            return;
        // The key goes only after a settled answer. If removing it fails, the same request is sent
        // again, and the service's demoUnknown answer then settles it.
        if (forgetSettled(result)) {
            try {
                self->m_kv->write(kForgetPending, std::nullopt);
            } catch (const std::exception& error) {
                qCWarning(demoRegisterLog) << "Demo-Löschauftrag nicht entfernt:" << error.what();
            }
        }
        next();
    });
}

void DemoRegisterService::afterForget()
{
    try {
        // An app mode that was never stored also compares unequal to "demo" and ends the run.
        if (m_kv->read(kAppMode) != u"demo") {
            finish();
            return;
        }
        // Either sign is enough: the mark tells of an attempt without a stored result, the missing
        // token of a demo that has no credentials to ping with.
        if (m_kv->read(kRegisterPending) == u"1" || !m_kv->read(kToken)) {
            registerDemo();
            return;
        }
    } catch (const std::exception& error) {
        qCWarning(demoRegisterLog) << "Demo-Anmeldung nicht geprüft:" << error.what();
        finish();
        return;
    }
    pingIfDue();
}

// Continues the current run and ends it itself through finish() on the paths where the service
// still exists. Callers must return straight after it and not call finish() again.
void DemoRegisterService::registerDemo()
{
    DemoContactDraft draft;
    DemoRegisterRequest request;
    try {
        // Set first, so that an attempt broken off is made again.
        m_kv->write(kRegisterPending, QStringLiteral("1"));
        draft = DemoContactDraft::decode(m_kv->read(kContact));
        // Without the app store rules the run waits until the contact step has set its key to "1".
        // With them it waits only if contact details are stored, so an empty contact registers
        // without the step. The pending mark written above stays, and a later run comes back here.
        if (m_kv->read(kContactAsked) != u"1" && (!m_appStoreRules || !draft.contact.isEmpty())) {
            // The contact step comes first.
            finish();
            return;
        }
        request.businessTypeKey = m_kv->read(kBusinessType).value_or(QStringLiteral("SUPERMARKET"));
        request.locale = demoLocale(m_kv->preferences().locale().get());
        request.contact = draft.contact;
        request.sourceKey = draft.sourceKey;
        request.sourceNote = draft.sourceNote;
        request.referralCode = draft.referralCode;
    } catch (const std::exception& error) {
        qCWarning(demoRegisterLog) << "Demo-Anmeldung nicht vorbereitet:" << error.what();
        finish();
        return;
    }
    std::weak_ptr<DemoRegisterService> weak = weak_from_this();
    // The request is finished in the lambda's own copy, because the facts may arrive after this
    // method has returned; hence `mutable`.
    m_device([weak, draft, request](const DemoDeviceFacts& facts) mutable {
        const auto self = weak.lock();
        if (!self)
            return;
        request.device = facts.description;
        self->m_api->registerDemo(request, [weak, draft](const DemoRegisterResult& result) {
            const auto self = weak.lock();
            if (!self)
                return;
            try {
                if (const auto* registered = std::get_if<DemoRegistered>(&result)) {
                    // Id and token are stored before the pending mark is cleared. If one of these
                    // writes fails, the mark is still there and the next run registers again.
                    self->m_kv->write(kId, registered->demoId);
                    self->m_kv->write(kToken, registered->token);
                    self->m_kv->write(kRegisterPending, std::nullopt);
                    self->m_kv->write(kLastPingAt, QString::number(self->nowMillis()));
                    // The code is taken out of the stored draft, so a later registration does not
                    // send it again, and the flag is left for takeReferralUnknownNotice(). Without
                    // a code in the draft there is nothing to tell the user.
                    if (registered->referral == u"unknown" && present(draft.referralCode)) {
                        self->m_kv->write(kContact, draft.withoutReferral().encode());
                        self->m_kv->write(kReferralUnknown, QStringLiteral("1"));
                    }
                } else {
                    const DemoApiFailure& failure = std::get<DemoApiFailure>(result);
                    qCWarning(demoRegisterLog) << "Demo-Anmeldung abgelehnt, Status" << failure.status;
                    // Opens the contact step again. The pending mark stays, so the registration
                    // goes on once the step is marked as done; other failures leave both keys
                    // alone and are repeated as they are.
                    if (failure.error == DemoApiError::validation && demoContactStepRejected(failure.details))
                        self->m_kv->write(kContactAsked, std::nullopt);
                }
            } catch (const std::exception& error) {
                qCWarning(demoRegisterLog) << "Demo-Anmeldung nicht gespeichert:" << error.what();
            }
            self->finish();
        });
    });
}

void DemoRegisterService::pingIfDue()
{
    DemoPingRequest request;
    try {
        const int64_t now = nowMillis();
        bool ok = false;
        const std::optional<QString> lastText = m_kv->read(kLastPingAt);
        // Missing or unreadable text leaves `ok` false, which makes the ping due.
        const qlonglong last = lastText ? lastText->toLongLong(&ok) : 0;
        // A time ahead of now (the clock was set back) makes the ping due at once.
        if (ok && now >= last && now - last < kDemoPingEveryMs) {
            // With a last ping at 1,000,000, a run at 22,599,999 ends here; one at 22,600,000,
            // exactly 6 hours later, pings.
            finish();
            return;
        }
        const std::optional<QString> id = m_kv->read(kId);
        const std::optional<QString> token = m_kv->read(kToken);
        // A ping cannot name its demo without both values, so the run turns into a registration.
        if (!id || !token) {
            registerDemo();
            return;
        }
        request.demoId = *id;
        request.token = *token;
        request.businessTypeKey = m_kv->read(kBusinessType);
        // Read now, on the loop, with indexed counts: a failed read ends the run like any
        // other, and the next run tries again.
        if (m_counters)
            request.counters = m_counters();
    } catch (const std::exception& error) {
        qCWarning(demoRegisterLog) << "Demo-Ping nicht vorbereitet:" << error.what();
        finish();
        return;
    }
    std::weak_ptr<DemoRegisterService> weak = weak_from_this();
    m_device([weak, request](const DemoDeviceFacts& facts) mutable {
        const auto self = weak.lock();
        if (!self)
            return;
        request.appVersion = facts.appVersion;
        request.osVersion = facts.osVersion;
        self->m_api->ping(request, [weak](const DemoResult& result) {
            const auto self = weak.lock();
            if (!self)
                return;
            try {
                // Failures other than demoUnknown leave the last ping time as it was, so the next
                // run finds the ping still due.
                if (std::holds_alternative<DemoOk>(result)) {
                    self->m_kv->write(kLastPingAt, QString::number(self->nowMillis()));
                } else if (std::get<DemoApiFailure>(result).error == DemoApiError::demoUnknown) {
                    // The service no longer knows this demo: register it anew, at once.
                    self->m_kv->write(kToken, std::nullopt);
                    // registerDemo() now owns the end of the run; the return keeps finish() below
                    // from closing it early.
                    self->registerDemo();
                    return;
                }
            } catch (const std::exception& error) {
                qCWarning(demoRegisterLog) << "Demo-Ping nicht gespeichert:" << error.what();
            }
            self->finish();
        });
    });
}

// The order matters outside a transaction: the forget request is stored before the keys it is made
// from are cleared, so a failed write cannot lose the credentials needed for it. Without both id
// and token, no request is written and one already stored stays.
void DemoRegisterService::dropIdentity()
{
    const std::optional<QString> id = m_kv->read(kId);
    const std::optional<QString> token = m_kv->read(kToken);
    if (id && token) {
        // Each inner pair begins with a string, so the library builds an object and not an array;
        // sendPendingForget() reads these two member names back.
        nlohmann::ordered_json request { { "demoId", id->toStdString() }, { "token", token->toStdString() } };
        m_kv->write(kForgetPending, QString::fromStdString(request.dump()));
    }
    for (const QString& key : { kContact, kId, kToken, kRegisterPending, kLastPingAt })
        m_kv->write(key, std::nullopt);
}

void DemoRegisterService::forget()
{
    try {
        dropIdentity();
    } catch (const std::exception& error) {
        qCWarning(demoRegisterLog) << "Demo-Angaben nicht entfernt:" << error.what();
    }
    // Started even if dropping the identity failed, as an earlier forget request may still be
    // stored.
    run();
}

bool DemoRegisterService::takeReferralUnknownNotice()
{
    // Turns away a nested call made while the store is being read or written, so that the notice
    // is not handed out twice.
    if (m_noticeBusy)
        return false;
    m_noticeBusy = true;
    bool due = false;
    try {
        if (m_kv->read(kReferralUnknown) == u"1") {
            // Cleared before `due` is set: if the write fails, the answer is false and the notice
            // stays stored for the next call.
            m_kv->write(kReferralUnknown, std::nullopt);
            due = true;
        }
    } catch (const std::exception& error) {
        qCWarning(demoRegisterLog) << "Hinweis zum Partnercode nicht gelesen:" << error.what();
    }
    m_noticeBusy = false;
    return due;
}

const state::Provider<DemoDeviceFactsLoader> demoDeviceFactsProvider(
    [](state::Ref&) -> DemoDeviceFactsLoader {
        // Answers before it returns, so callers must be ready for `done` to run inside the call.
        return [](std::function<void(const DemoDeviceFacts&)> done) {
            DemoDeviceFacts facts;
            facts.appVersion = QCoreApplication::applicationVersion();
            facts.osVersion = QSysInfo::prettyProductName();
            facts.description = nlohmann::ordered_json { { "platform", QSysInfo::productType().toStdString() },
                { "appVersion", facts.appVersion.toStdString() }, { "osVersion", facts.osVersion.toStdString() } };
            done(facts);
        };
    },
    { .name = "demoDeviceFactsProvider" });

const state::Provider<DemoCountersReader> demoCountersProvider(
    [](state::Ref& ref) -> DemoCountersReader {
        // The database is looked up at each count, not kept from the time this reader was built.
        // The reader holds a bare pointer and must not be used after the container is gone.
        state::ProviderContainer* container = &ref.container();
        return [container] { return countDemoUsage(*container->read(appDatabaseProvider)); };
    },
    { .name = "demoCountersProvider" });

const state::Provider<std::shared_ptr<DemoRegisterService>> demoRegisterServiceProvider(
    [](state::Ref& ref) {
        // Only the API is watched, so a change of it builds a new service; the other parts are
        // read once.
        return std::make_shared<DemoRegisterService>(ref.read(kvRepositoryProvider), ref.watch(demoApiProvider),
            ref.read(demoDeviceFactsProvider), ref.read(appClockProvider), ref.read(platform::appStoreRulesProvider),
            ref.read(demoCountersProvider));
    },
    { .name = "demoRegisterServiceProvider" });

} // namespace tarlex::services
