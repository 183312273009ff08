#pragma once

// The card of the store's currencies: one row per currency with its code, name and switch
// (or badges for a member who may not write), the note why a currency cannot be switched
// off yet, and the notes on the till and on sync.

#include "data/repositories/currency_models.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace tarlex::store_settings {

struct CurrencyListCardOptions {
    std::vector<StoreCurrencyInfo> currencies {};
    bool mayWrite = false;
    bool cloud = false;
    bool compact = false;
    std::function<void()> onAdd {};
    std::function<void(const QString& code, bool on)> onSwitch {};
    QHash<QString, CurrencyUsage> usageNotes {};
    QSet<QString> busyCodes {};
};

// The code of the primary currency: the first entry marked primary, else the first entry.
const StoreCurrencyInfo* primaryCurrencyOf(const std::vector<StoreCurrencyInfo>& currencies);
// The secondary currencies that are on, in list order.
std::vector<const StoreCurrencyInfo*> secondaryOnOf(const std::vector<StoreCurrencyInfo>& currencies);

QWidget* makeCurrencyListCard(CurrencyListCardOptions options, QWidget* parent);
// "currency-in-use-<code>": why the currency cannot be switched off, with the counts.
QWidget* makeCurrencyInUseNote(const QString& code, const CurrencyUsage& usage, QWidget* parent);

} // namespace tarlex::store_settings
