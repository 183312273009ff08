/*
 * Writes store currencies and exchange rates through the ports and asks for a sync cycle
 * afterwards. Each switch reads the mode once, so the write and the nudge act on the same answer,
 * and a switch that changed nothing asks for no sync.
 */
#include "features/settings/flow/currency/currency_flow.h"

#include "features/settings/state/currency/currency_catalog.h"

#include <utility>

namespace tarlex::store_settings {

CurrencyFlow::CurrencyFlow(SettingsPorts ports)
    : m_ports(std::move(ports))
{
}

CurrencySwitch CurrencyFlow::switchOff(const QString& code) const
{
    CurrencySwitch result;
    result.cloud = cloud();
    try {
        result.changed = m_ports.setStoreCurrencyActive(code, false, std::nullopt, result.cloud);
    } catch (const CurrencyInUseException& inUse) {
        result.inUse = inUse.usage();
        return result;
    }
    if (result.changed && result.cloud)
        m_ports.nudgeSync();
    return result;
}

CurrencySwitch CurrencyFlow::switchOn(const QString& code, const QString& primaryCode) const
{
    CurrencySwitch result;
    result.cloud = cloud();
    result.changed = m_ports.setStoreCurrencyActive(code, true, catalogCurrencyRow(code), result.cloud);
    if (result.changed && result.cloud)
        m_ports.nudgeSync();
    // Checked even when the currency was already on, so switching it on again still reports a
    // missing rate.
    result.needsRate = !m_ports.hasCurrentRate(code, primaryCode);
    return result;
}

void CurrencyFlow::setRate(const QString& baseCode, const QString& quoteCode, int64_t rateMicros) const
{
    m_ports.setRate(baseCode, quoteCode, rateMicros, m_ports.userId());
    m_ports.nudgeSync();
}

} // namespace tarlex::store_settings
