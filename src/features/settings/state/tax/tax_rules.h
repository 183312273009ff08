#pragma once

// The tax screen's rules without widgets: the worked example, whether the form differs from
// the stored row, and the columns a save writes.

#include "data/db/generated/store_tables.g.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tarlex::store_settings {

struct TaxFormValues {
    bool enabled = false;
    bool inclusive = false;
    QString rateText;
    QString vatText;
};

inline constexpr int kMaxVatNumberLength = 40;
inline constexpr int64_t kTaxExamplePriceMinor = 10'000;

struct TaxExample {
    int64_t priceMinor = 0;
    int64_t taxMinor = 0;
    int64_t totalMinor = 0;

    friend bool operator==(const TaxExample&, const TaxExample&) = default;
};

// The form's first values for a row.
TaxFormValues taxFormValuesOf(const StoreRow& row);
// The rate field's text for a stored rate: empty below 1 basis point.
QString shownTaxRate(int64_t bp);
// One product at 10,000 minor units through the cart rules; none without a rate of at least
// one basis point.
std::optional<TaxExample> taxExample(const QString& rateText, bool inclusive);
// Switching on a store that never used tax (off, rate 0) starts with inclusive prices.
bool preselectInclusive(const StoreRow& initial, bool switchedOn);
bool taxFormDirty(const TaxFormValues& form, const StoreRow& row);
// The columns a valid form writes: tax off writes the switch alone, so that the rate, mode
// and number come back when tax is switched on again. None when tax is on and the rate is
// not valid.
std::optional<StoresCompanion> taxChangeSet(const TaxFormValues& form);

} // namespace tarlex::store_settings
