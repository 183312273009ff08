#include "features/onboarding/flow/setup_store_flow.h"

#include "data/repositories/offline_store.h"
#include "features/onboarding/state/onboarding_state.h"

#include <QLoggingCategory>

namespace tarlex::onboarding {

namespace {

Q_LOGGING_CATEGORY(setupLog, "tarlex.onboarding.setup")

} // namespace

SetupStoreFlow::SetupStoreFlow(OnboardingPorts ports, Hooks hooks)
    : m_ports(std::move(ports))
    , m_hooks(std::move(hooks))
{
    if (m_ports.storeExists())
        m_step = SetupStep::exists;
}

SetupStoreFlow::~SetupStoreFlow()
{
    *m_alive = false;
}

void SetupStoreFlow::setStep(SetupStep step)
{
    m_step = step;
    if (m_hooks.changed)
        m_hooks.changed();
}

void SetupStoreFlow::submitStore(const StoreFormValues& values)
{
    if (m_step != SetupStep::store)
        return;
    m_values = values;
    setStep(SetupStep::owner);
}

bool SetupStoreFlow::submitOwner()
{
    if (m_step != SetupStep::owner)
        return false;
    if (trimmedOwnerName().isEmpty())
        return false;
    setStep(SetupStep::pin);
    return true;
}

void SetupStoreFlow::back()
{
    switch (m_step) {
    case SetupStep::owner:
        setStep(SetupStep::store);
        break;
    case SetupStep::pin:
        setStep(SetupStep::owner);
        break;
    case SetupStep::failed:
        setStep(SetupStep::pin);
        break;
    default:
        break;
    }
}

void SetupStoreFlow::createWithPin(const QString& pin, std::function<void(bool)> done)
{
    if (m_step != SetupStep::pin || m_running || isBuiltInDemoPin(pin)) {
        if (done)
            done(false);
        return;
    }
    m_running = true;
    std::weak_ptr<bool> alive = m_alive;
    m_ports.hashPin(pin, [this, alive, done](std::optional<QString> hash) {
        const auto living = alive.lock();
        if (!living || !*living)
            return;
        m_running = false;
        if (done)
            done(hash.has_value());
        if (!hash)
            return;
        m_pinHash = std::move(hash);
        m_withoutPin = false;
        create();
    });
}

void SetupStoreFlow::createWithoutPin()
{
    if (m_step != SetupStep::pin || m_running)
        return;
    m_pinHash.reset();
    m_withoutPin = true;
    create();
}

void SetupStoreFlow::retry()
{
    if (m_step != SetupStep::failed)
        return;
    create();
}

void SetupStoreFlow::create()
{
    // A second tap while the shop is made, or after, finds the flow busy or past the step.
    if (m_running || (!m_pinHash && !m_withoutPin) || m_step == SetupStep::creating)
        return;
    m_running = true;
    setStep(SetupStep::creating);
    const auto [locale, terminalName]
        = m_hooks.language ? m_hooks.language() : std::pair { QStringLiteral("ar"), QString() };
    OfflineStoreDraft draft;
    draft.name = m_values.name;
    draft.businessType = m_values.businessType;
    draft.country = m_values.country;
    draft.primaryCurrency = m_values.primaryCurrency;
    draft.secondaryCurrency = m_values.secondaryCurrency;
    draft.rateMicros = m_values.rateMicros();
    draft.reservations = m_values.reservations;
    draft.ownerName = trimmedOwnerName();
    draft.pinHash = m_pinHash;
    draft.locale = locale;
    draft.terminalName = terminalName;
    // The session change below may replace the screen that owns this flow: from here on only
    // locals are used until the flow is known to be alive.
    std::weak_ptr<bool> alive = m_alive;
    const OnboardingPorts ports = m_ports;
    const std::function<void()> created = m_hooks.created;
    const auto stillHere = [&alive] {
        const auto living = alive.lock();
        return living && *living;
    };
    std::optional<SetupStep> outcome;
    try {
        const OfflineStoreCreated made = ports.createOfflineStore(draft);
        ports.markGuidePending(QStringLiteral("offline"));
        const std::optional<MemberRow> owner = ports.member(made.memberId);
        if (!owner)
            throw StateError(QStringLiteral("Inhaber nach der Einrichtung nicht gefunden"));
        // The owner is signed in before the session is configured, so that the router never
        // sees a configured device with nobody signed in and sends the set-up to the lock.
        ports.signIn(*owner);
        ports.configureSession(QStringLiteral("offline"), made.storeId);
    } catch (const StoreAlreadyExists&) {
        outcome = SetupStep::exists;
    } catch (const std::exception& error) {
        // The draft holds the PIN hash: only the error is logged.
        qCWarning(setupLog) << "Laden nicht angelegt:" << error.what();
        outcome = SetupStep::failed;
    }
    if (!stillHere())
        return;
    m_running = false;
    if (outcome) {
        setStep(*outcome);
        return;
    }
    if (created)
        created();
}

} // namespace tarlex::onboarding
