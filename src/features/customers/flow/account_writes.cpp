#include "features/customers/flow/account_writes.h"

#include "app_state/session/app_session.h"
#include "app_state/session/store_context.h"
#include "core/errors.h"
#include "core/rbac/store_features.h"
#include "core/state/provider_container.h"
#include "data/providers/customer_providers.h"
#include "data/providers/customer_repository_provider.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/shift_repository_provider.h"
#include "data/repositories/customer_repository.h"
#include "data/repositories/kv_repository.h"
#include "features/shifts/flow/open_shift_gate.h"
#include "features/shifts/state/shift_access.h"

namespace tarlex::customers {

QString toString(CorrectionMode mode)
{
    return mode == CorrectionMode::opening ? QStringLiteral("CorrectionMode.opening")
                                           : QStringLiteral("CorrectionMode.correction");
}

AccountRights accountRightsOf(state::ProviderContainer& container)
{
    const std::optional<app_state::SessionUser> user = container.read(app_state::currentUserProvider);
    if (!user)
        return {};
    auto can = [&](const char* key) { return container.read(app_state::canProvider(QString::fromLatin1(key))); };
    AccountRights rights;
    rights.pay = can("debt.payment.record");
    rights.give = canGiveToCustomer(user->role, container.read(app_state::storeFeaturesProvider));
    rights.correct = can("store.settings.write");
    rights.edit = can("pos.checkout");
    return rights;
}

CustomerAccountWrites::CustomerAccountWrites(state::ProviderContainer& container)
    : m_container(container)
{
}

std::optional<QString> CustomerAccountWrites::memberId() const
{
    const std::optional<app_state::SessionUser> user = m_container.read(app_state::currentUserProvider);
    if (!user)
        return std::nullopt;
    return user->userId;
}

std::optional<ShiftRow> CustomerAccountWrites::openShift() const
{
    std::optional<QString> terminal = m_container.read(kvRepositoryProvider)->identity().terminalId().get();
    if (terminal && terminal->isEmpty())
        terminal.reset();
    return shifts::openShiftHere(
        *m_container.read(shiftRepositoryProvider), terminal, terminal ? std::nullopt : memberId());
}

bool CustomerAccountWrites::cashNeedsShift() const
{
    return m_container.read(shifts::shiftsEnabledProvider) && !openShift();
}

std::optional<int64_t> CustomerAccountWrites::rateMicros() const
{
    const auto env = m_container.read(customersEnvProvider);
    if (!env.hasValue() || !env.value() || !env.value()->rate)
        return std::nullopt;
    return env.value()->rate->rateMicros;
}

QString CustomerAccountWrites::pay(const QString& customerId, const PaymentRecord& record) const
{
    if (!accountRightsOf(m_container).pay)
        throw StateError(kAccountForbidden);
    LedgerEntryDraft entry;
    entry.amountMinor = -record.amountMinor;
    entry.currencyCode = record.currency;
    entry.customerId = customerId;
    entry.typeKey = QStringLiteral("PAYMENT");
    entry.userId = memberId();
    entry.rateMicros = rateMicros();
    entry.methodKey = record.methodKey;
    if (const std::optional<ShiftRow> shift = openShift()) {
        entry.refType = QStringLiteral("shift");
        entry.refId = shift->id;
    }
    entry.note = record.note;
    return m_container.read(customerRepositoryProvider)->addLedgerEntry(entry);
}

QString CustomerAccountWrites::give(const QString& customerId, const GiveRecord& record) const
{
    if (!accountRightsOf(m_container).give)
        throw StateError(kAccountForbidden);
    std::optional<QString> shiftId;
    if (record.kind == QLatin1String("CASH_OUT")) {
        // Looked up again now: the shift may have been closed while the sheet was open.
        const std::optional<ShiftRow> shift = openShift();
        if (!shift && m_container.read(shifts::shiftsEnabledProvider))
            throw StateError(kNoOpenShift);
        if (shift)
            shiftId = shift->id;
    }
    return m_container.read(customerRepositoryProvider)
        ->giveToCustomer(record.amountMinor, record.currency, customerId, record.kind, record.note, rateMicros(),
            shiftId, memberId());
}

QString CustomerAccountWrites::correct(const QString& customerId, const CorrectionRecord& record) const
{
    if (!accountRightsOf(m_container).correct)
        throw StateError(kAccountForbidden);
    if (record.typeKey != QLatin1String("ADJUSTMENT") && record.typeKey != QLatin1String("OPENING"))
        throw ArgumentError(QStringLiteral("typeKey"), record.typeKey, QStringLiteral("unbekannt"));
    LedgerEntryDraft entry;
    entry.amountMinor = record.amountMinor;
    entry.currencyCode = record.currency;
    entry.customerId = customerId;
    entry.typeKey = record.typeKey;
    entry.userId = memberId();
    entry.rateMicros = rateMicros();
    entry.note = record.note;
    return m_container.read(customerRepositoryProvider)->addLedgerEntry(entry);
}

} // namespace tarlex::customers
