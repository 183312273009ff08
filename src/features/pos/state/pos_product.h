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
#include <memory>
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
    // What one tap sells for: the offer running at `time` (none: offers are not looked at),
    // else the price of the level a tap sells. Every price the till shows for a product is this.
    int64_t tapPriceAt(std::optional<int64_t> time) const;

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

// One loaded page of till products. A page is made once and never changed, and every holder
// shares it: loading one more page leaves the earlier ones (and every copy of the list)
// untouched, so paging through a large catalogue costs one page at a time.
struct PosProductPage {
    PosProductPage() = default;
    // `rows`: how many catalog rows the page's query gave (none given: as many as products);
    // products it could not price are left out, so a full page may hold fewer products.
    explicit PosProductPage(std::vector<PosProduct> products, std::optional<int64_t> rows = std::nullopt);
    // A page loaded before and let go while it stands far from view: it holds no products,
    // and whoever shows it keeps its place until it is asked for again.
    static PosProductPage parked();

    const std::vector<PosProduct>& products() const;
    int64_t rows() const { return m_rows; }
    bool isParked() const { return m_parked; }
    // Whether both hold the very same page (not only equal products).
    bool sameAs(const PosProductPage& other) const
    {
        return m_products == other.m_products && m_parked == other.m_parked;
    }

    // The same page or equal products: a page made again from equal rows is no change.
    friend bool operator==(const PosProductPage& a, const PosProductPage& b);

private:
    std::shared_ptr<const std::vector<PosProduct>> m_products {};
    int64_t m_rows = 0;
    bool m_parked = false;
};

// One state of the paged product list.
struct PosProductPages {
    PosProductPages() = default;
    PosProductPages(std::vector<PosProductPage> pages, bool hasMore, bool loadingMore);
    // Wraps plain pages (tests and small lists).
    PosProductPages(std::vector<std::vector<PosProduct>> pages, bool hasMore, bool loadingMore);

    std::vector<PosProductPage> pages {};
    bool hasMore = false;
    bool loadingMore = false;

    // The products of all held pages in page order, each id once; made on each call. A
    // parked page adds none.
    std::vector<PosProduct> merged() const;
    // How many products merged() holds.
    size_t count() const;
    // How many results the list has come to: the held products, and a parked page as the full
    // page it was (only the last page asked for can be short, and it is never parked).
    int64_t resultCount() const;
    // The first product with that id, or null; points into a page this value holds.
    const PosProduct* find(const QString& id) const;

    friend bool operator==(const PosProductPages&, const PosProductPages&) = default;
};

// Whether the prescription hint is due: a prescription product not hinted yet in this sale.
bool rxToastDue(const PosProduct& product, const QSet<QString>& hinted);

} // namespace tarlex::pos
