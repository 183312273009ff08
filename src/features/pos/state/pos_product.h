#pragma once

// A catalog product as the till sells it: priced in the store's primary currency, with its
// pack levels priced, its offers listed, its unit described and its pharmacy details. The
// till never sells a catalog row directly.

#include "core/catalog/pack.h"
#include "core/catalog/pharmacy.h"
#include "core/catalog/units.h"
#include "core/i18n_field.h"
#include "core/money/currency.h"
#include "core/sale/promotion.h"
#include "data/repositories/catalog_models.h"
#include "features/pos/state/pos_cart.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tarlex::pos {

struct PosProduct {
    QString id {};
    LocalizedText nameI18n {};
    QString unitKey = QStringLiteral("piece");
    int64_t priceMinor = 0; // one base unit
    std::optional<int64_t> costMinor {}; // one base unit
    int64_t stockMilli = 0;
    std::optional<QString> categoryId {};
    bool isDiscountAllowed = true;
    bool foreignPriced = false;
    std::optional<int64_t> taxBp {};
    std::optional<QString> imagePath {};
    bool stockTracked = false;
    std::optional<QString> printStationId {};
    std::optional<PosPack> pack {};
    std::optional<PosPack> mid {}; // only with pack
    QString saleUnit = kSaleUnitBase; // what a plain tap sells: "base", "mid" or "pack"
    bool unitDecimal = false;
    std::optional<QString> unitName {}; // a custom store unit's name
    std::optional<PharmacyAttrs> pharmacy {}; // none when nothing is filled
    std::vector<PromoOffer> pieceOffers {};
    std::vector<PromoOffer> packOffers {};

    // The levels without prices; none at all without a pack.
    Levels levels() const;
    QString tapLevel() const;
    bool asksDecimal() const;
    bool isMeasured() const;
    // The offer to show on the tile at `time`; not compared with the regular price.
    std::optional<PromoOffer> offerAt(int64_t time) const;

    friend bool operator==(const PosProduct&, const PosProduct&) = default;
};

// The till product of a catalog item, or none when no price can be expressed in the
// primary currency. Amounts that do not fit int64 raise a RangeError.
std::optional<PosProduct> posProductFrom(const ProductListItem& item, const QString& primaryCurrency,
    const std::optional<RateContext>& rate, const std::vector<PromotionRule>& rules,
    const std::vector<StoreUnitRef>& storeUnits);

// A price row in another currency with a sell price of at least 1.
bool hasForeignPrice(const ProductListItem& item, const QString& primaryCurrency);

// One store-unit reference naming a custom unit, or nothing without a name.
std::vector<StoreUnitRef> lineUnitCustoms(
    const QString& unitKey, const std::optional<QString>& unitName, bool decimal = false);

// The items of all pages in page order, each key kept at its first occurrence only.
template <class T, class KeyOf> std::vector<T> mergePages(const std::vector<std::vector<T>>& pages, KeyOf keyOf)
{
    std::vector<T> merged {};
    QSet<QString> seen {};
    for (const std::vector<T>& page : pages) {
        for (const T& item : page) {
            const QString key = keyOf(item);
            if (seen.contains(key))
                continue;
            seen.insert(key);
            merged.push_back(item);
        }
    }
    return merged;
}

inline constexpr int64_t kPosProductPageSize = 120;

// A page query that returned a full page may have more behind it.
inline bool hasMorePages(int64_t lastPageRows)
{
    return lastPageRows >= kPosProductPageSize;
}

// One state of the paged product list.
struct PosProductPages {
    PosProductPages() = default;
    PosProductPages(std::vector<std::vector<PosProduct>> pages, bool hasMore, bool loadingMore);

    std::vector<std::vector<PosProduct>> pages {};
    bool hasMore = false;
    bool loadingMore = false;
    std::vector<PosProduct> items {}; // merged once, by product id

    friend bool operator==(const PosProductPages&, const PosProductPages&) = default;
};

// Whether the prescription hint is due: a prescription product not hinted yet in this sale.
bool rxToastDue(const PosProduct& product, const QSet<QString>& hinted);

} // namespace tarlex::pos
