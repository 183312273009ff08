#pragma once

// The sheet that lists the catalog's currencies a store can still add, in two groups, and
// hands back the tapped code.

#include "features/settings/state/currency/currency_catalog.h"

#include <functional>
#include <optional>

class QWidget;

namespace tarlex::store_settings {

// `done` gets the chosen code, or none when the sheet was dismissed.
void showAddCurrencySheet(
    const QWidget* context, const AddableCurrencies& addable, std::function<void(std::optional<QString>)> done);

// The sheet's content: the hint and one tile ("add-currency-<code>") per currency.
QWidget* makeAddCurrencyList(
    const AddableCurrencies& addable, std::function<void(const QString&)> onPick, QWidget* parent);

} // namespace tarlex::store_settings
