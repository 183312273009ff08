#pragma once

// The currency settings' writes: a secondary currency switched on (with the catalogue's row
// of it) or off (refused while products, credit limits or open balances still use it), and a
// new exchange rate set by the signed-in member. In cloud mode a change asks for a sync cycle.

#include "features/settings/state/settings_ports.h"

namespace tarlex::store_settings {

struct CurrencySwitch {
    bool cloud = false;
    // Whether the store's currencies changed (false when it already had that state).
    bool changed = false;
    // Where the currency is still in use, which refused switching it off.
    std::optional<CurrencyUsage> inUse;
    // Switched on without a current rate to the primary currency.
    bool needsRate = false;
};

class CurrencyFlow {
public:
    explicit CurrencyFlow(SettingsPorts ports);

    bool cloud() const { return m_ports.cloudMode(); }
    // Failures pass on.
    CurrencyUsage usage(const QString& code) const { return m_ports.currencyUsage(code); }
    // A refusal for a currency in use is answered in `inUse`; other failures pass on.
    CurrencySwitch switchOff(const QString& code) const;
    // Failures pass on.
    CurrencySwitch switchOn(const QString& code, const QString& primaryCode) const;
    // The rate of `baseCode` in `quoteCode`, in millionths; failures pass on.
    void setRate(const QString& baseCode, const QString& quoteCode, int64_t rateMicros) const;

private:
    SettingsPorts m_ports;
};

} // namespace tarlex::store_settings
