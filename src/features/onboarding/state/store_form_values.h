#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace tarlex::onboarding {

// What the store form hands on: the shop's name, trade, country, currencies and rate.
struct StoreFormValues {
    QString name;
    QString businessType;
    QString country;
    QString primaryCurrency;
    std::optional<QString> secondaryCurrency;
    // As typed; empty without a second currency.
    QString rate;
    bool reservations = false;

    // An empty name, a supermarket in Iraq, dinar and dollar at the suggested rate.
    static StoreFormValues initial();
    std::optional<int64_t> rateMicros() const;

    bool operator==(const StoreFormValues&) const = default;
};

} // namespace tarlex::onboarding
