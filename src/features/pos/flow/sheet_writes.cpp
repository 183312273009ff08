/*
 * Carries out the till's small writes, a new customer and an exchange rate, through the ports it
 * was built with. Input is checked before a port is called, and a std::exception from a write
 * becomes SheetProblem::failed, so callers branch on the returned value.
 */
#include "features/pos/flow/sheet_writes.h"

#include <exception>
#include <utility>

namespace tarlex::pos {

TillSheetWrites::TillSheetWrites(PosPorts ports)
    : m_ports(std::move(ports))
{
}

NewCustomer TillSheetWrites::addCustomer(const QString& name, const QString& phone)
{
    const QString trimmedName = name.trimmed();
    if (trimmedName.isEmpty())
        return { .customer = std::nullopt, .problem = SheetProblem::nameRequired };
    // A phone of blanks only counts as none, in the draft and in the returned reference alike.
    const QString phoneText = phone.trimmed();
    const std::optional<QString> storedPhone = phoneText.isEmpty() ? std::nullopt : std::optional<QString>(phoneText);
    CustomerDraft draft;
    draft.name = trimmedName;
    draft.phone = storedPhone;
    draft.creditLimitMinor = 0;
    try {
        const QString id = m_ports.saveCustomer(draft);
        // Built from the values just written and the id the port returned, so the customer can be
        // chosen without being read back.
        return { .customer = PosCustomerRef { .id = id, .name = trimmedName, .phone = storedPhone },
            .problem = std::nullopt };
    } catch (const std::exception&) {
        return { .customer = std::nullopt, .problem = SheetProblem::failed };
    }
}

std::optional<SheetProblem> TillSheetWrites::setRate(
    const QString& foreignCurrency, const QString& baseCurrency, int64_t rateMicros)
{
    if (rateMicros <= 0)
        return SheetProblem::rateInvalid;
    try {
        m_ports.setRate(foreignCurrency, baseCurrency, rateMicros, m_ports.userId());
        return std::nullopt;
    } catch (const std::exception&) {
        return SheetProblem::failed;
    }
}

std::optional<MemberRow> TillSheetWrites::rateSetter(const ExchangeRateRow& rate) const
{
    if (!rate.setByUserId)
        return std::nullopt;
    return m_ports.member(*rate.setByUserId);
}

} // namespace tarlex::pos
