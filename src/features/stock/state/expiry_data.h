#pragma once

// The rows and counts of the expiry screen: every lot with stock and an expiry day, the
// soonest first, each with its product, and how many are expired, due within a week and due
// within a month, on the store's day.

#include "core/state/async_provider.h"
#include "core/stock/fefo.h"
#include "data/db/generated/catalog_tables.g.h"
#include "data/repositories/stock_models.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace tarlex {
class Database;
}

namespace tarlex::stock {

struct ExpiryRow {
    ProductRow product;
    ExpiryEntry entry;
    QString currencyCode; // of the lot's cost
    QString unitKey;
    friend bool operator==(const ExpiryRow&, const ExpiryRow&) = default;
};

struct ExpiryData {
    std::vector<ExpiryRow> rows;
    int expiredCount = 0;
    int weekCount = 0;
    int monthCount = 0;
    friend bool operator==(const ExpiryData&, const ExpiryData&) = default;
};

// The screen's data from the lots, the day and the live products among those the lots name,
// read in one query (none when no lot has a date). A lot of a product that is missing or
// soft-deleted is neither listed nor counted; a lot without a currency takes the store's
// primary one, else "IQD".
ExpiryData expiryDataOf(
    Database& db, const LotsByProduct& lots, const QString& day, const std::optional<QString>& primaryCurrency);

// One reading of the screen's data, shared by whoever holds it: at 200,000 lots a copy is
// the better part of a second.
using SharedExpiryData = std::shared_ptr<const ExpiryData>;

// Lives while a screen watches it; read again on new lots, a new store day, a new store row
// or a product written. The products are read on a worker with a connection of its own.
extern const state::StreamProvider<SharedExpiryData> expiryDataProvider;

// The days-left text of a badge or an expiry row: "expires today" for 0 or less.
template <typename L> QString expiryDaysText(const L& l, int64_t days)
{
    if (days > 0)
        return l.expiryLeft(days);
    return l.expiryToday();
}

} // namespace tarlex::stock
