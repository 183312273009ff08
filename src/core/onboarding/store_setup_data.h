#pragma once

// The built-in data a new shop is set up from: the countries offered with their time zone and
// currencies, the currency names, the rate suggested for a currency pair, the exchange-rate
// reader of the set-up form and the receipt footer a new store starts with.

#include "core/i18n_field.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex {

struct CountryOption {
    QString code;
    LocalizedText names; // "ar", "ckb", "kmr", "en", "de"
    QString timeZone;

    QString name(const QString& locale) const;
    // The country's main currency; "USD" for a country without one.
    QString primaryCurrency() const;
    // The usual second currency, or none.
    std::optional<QString> secondaryCurrency() const;
};

// IQ, JO, EG, TR, AE, SA, DE, AT, US.
const std::vector<CountryOption>& countryOptions();
// The row of that code, or the IQ row.
const CountryOption& countryByCode(const QString& code);
// The countries as a chooser lists them: IQ first, the rest by their name in the language,
// in plain character order.
std::vector<const CountryOption*> countriesForChooser(const QString& locale);

// The built-in currency codes in their fixed order.
const std::vector<QString>& currencyCodes();
// The localized name of a currency; empty for a code without one.
LocalizedText currencyNames(const QString& code);
// "IQD · Iraqi Dinar", or the bare code when it has no name.
QString currencyLabel(const QString& code, const QString& locale);
// "1530" for IQD with USD; none for any other pair.
std::optional<QString> suggestedRate(const QString& primary, const std::optional<QString>& secondary);

// An exchange rate as typed (Arabic-Indic digits, either decimal mark, thousands separators)
// in millionths; none for an empty, unreadable or non-positive text and for one too large
// to hold.
std::optional<int64_t> parseRateMicros(const QString& text);

// The receipt footer a new store starts with, per language.
const LocalizedText& newStoreReceiptFooter();

} // namespace tarlex
