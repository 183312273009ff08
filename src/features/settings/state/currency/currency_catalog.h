#pragma once

// The sixteen currencies a store can add from the currency settings, their names in the five
// languages, and the currencies row a store gets when it switches one on for the first time.

#include "core/i18n_field.h"
#include "core/money/currency.h"
#include "data/db/generated/store_tables.g.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tarlex::store_settings {

struct AddableCurrencies {
    std::vector<Currency> common;
    std::vector<Currency> more;

    friend bool operator==(const AddableCurrencies&, const AddableCurrencies&) = default;
};

// The money core's built-in currency first, then the catalog's own; none for another code.
std::optional<Currency> catalogCurrency(const QString& code);
// "ar", "ckb", "kmr", "en", "de" to the name; empty for an unknown code.
LocalizedText catalogCurrencyNames(const QString& code);
// The name in the language (falling back through the others), else the code itself.
QString catalogCurrencyName(const QString& code, const QString& language);
// The currencies row of a catalog currency, or none for an unknown code.
std::optional<CurrenciesCompanion> catalogCurrencyRow(const QString& code);
// The catalog's currencies the store does not have yet, by group, in the catalog's order.
AddableCurrencies addableCurrencies(const QStringList& storeCodes);

} // namespace tarlex::store_settings
