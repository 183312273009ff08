/*
 * Turns a catalog item into a product the till can sell, and holds the loaded products in pages.
 * posProductFrom resolves the base price first, then the pack, its offers and the middle level,
 * because each later step depends on what the earlier ones could price. The tap methods then
 * choose among those levels by the product's sale unit. Pages share their products through a
 * pointer to a constant vector, and the list methods walk them in page order and count a repeated
 * id once.
 */
#include "features/pos/state/pos_product.h"

#include "core/catalog/measure.h"
#include "core/money/checked_math.h"
#include "core/money/product_price.h"

namespace tarlex::pos {

namespace {

std::vector<StoredPrice> basePrices(const ProductListItem& item)
{
    std::vector<StoredPrice> prices;
    prices.reserve(item.prices.size());
    for (const ProductPriceRow& row : item.prices)
        prices.push_back(StoredPrice { row.currencyCode, row.sellMinor, row.costMinor });
    return prices;
}

// The price rows of one level: its own price when at least 1, else quantity × sell price.
std::vector<StoredPrice> levelPrices(const ProductListItem& item, int64_t qty, bool middle)
{
    std::vector<PackStoredPrice> rows;
    rows.reserve(item.prices.size());
    for (const ProductPriceRow& row : item.prices)
        rows.push_back(PackStoredPrice {
            row.currencyCode, row.sellMinor, row.costMinor, middle ? row.midSellMinor : row.packSellMinor });
    return packPriceList(rows, qty);
}

// The base cost: the primary row's even when it has none; else the first other cost that
// converts.
std::optional<int64_t> knownCost(
    const ProductListItem& item, const QString& primaryCurrency, const std::optional<RateContext>& rate)
{
    // The primary row settles the answer even when its cost is missing: with no cost there and 500
    // in another currency the result is none, not a converted 500.
    for (const ProductPriceRow& row : item.prices) {
        if (row.currencyCode == primaryCurrency)
            return row.costMinor;
    }
    for (const ProductPriceRow& row : item.prices) {
        if (!row.costMinor)
            continue;
        // A cost that cannot be converted does not end the search; the next row is tried.
        if (std::optional<int64_t> converted = convertBetween(*row.costMinor, row.currencyCode, primaryCurrency, rate))
            return converted;
    }
    return std::nullopt;
}

// An unknown cost stays unknown instead of becoming 0. A pack of 12 at a cost of 250 gives 3000.
std::optional<int64_t> timesCost(int64_t qty, const std::optional<int64_t>& cost)
{
    return cost ? std::optional<int64_t>(checkedMul(qty, *cost)) : std::nullopt;
}

// A text that is present but empty counts as not filled, while either flag is enough by itself.
bool productPharmacyFilled(const PharmacyAttrs& attrs)
{
    const auto filled = [](const std::optional<QString>& text) { return text && !text->isEmpty(); };
    return filled(attrs.activeIngredient) || filled(attrs.strength) || filled(attrs.dosageForm)
        || filled(attrs.location) || attrs.prescription || attrs.fridge;
}

// Keeps an absent text apart from an empty one: absent becomes null, empty stays a string.
RawValue rawText(const std::optional<QString>& text)
{
    return text ? RawValue(text->toStdString()) : RawValue(nullptr);
}

RawValue rawInt(const std::optional<int64_t>& number)
{
    return number ? RawValue(*number) : RawValue(nullptr);
}

} // namespace

Levels PosProduct::levels() const
{
    return levelsOf(pack, mid);
}

// Names a level only when the product has it, and the middle one only together with a pack;
// anything else falls back to base. Callers may therefore dereference the pack or the middle level
// that this returns.
QString PosProduct::tapLevel() const
{
    if (pack && saleUnit == kSaleUnitPack)
        return kSaleUnitPack;
    if (pack && mid && saleUnit == kSaleUnitMid)
        return kSaleUnitMid;
    return kSaleUnitBase;
}

bool PosProduct::asksDecimal() const
{
    return unitDecimal && !tarlex::isMeasured(unitKey);
}

bool PosProduct::isMeasured() const
{
    return tarlex::isMeasured(unitKey);
}

std::optional<PromoOffer> PosProduct::offerAt(int64_t time) const
{
    const QString level = tapLevel();
    // The middle level has no offer list of its own, and must not borrow the piece or pack offers,
    // whose prices are for other quantities.
    if (level == kSaleUnitMid)
        return std::nullopt;
    return pickOffer(level == kSaleUnitPack ? packOffers : pieceOffers, time);
}

int64_t PosProduct::tapPriceAt(std::optional<int64_t> time) const
{
    // With a pack at 5000 and a running pack offer of 4500, a tap sells for 4500; without a time,
    // or with no offer running, for 5000.
    if (time && (!pieceOffers.empty() || !packOffers.empty())) {
        if (const std::optional<PromoOffer> offer = offerAt(*time))
            return offer->priceMinor;
    }
    const QString level = tapLevel();
    if (level == kSaleUnitPack)
        return pack->priceMinor;
    if (level == kSaleUnitMid)
        return mid->priceMinor;
    return priceMinor;
}

bool hasForeignPrice(const ProductListItem& item, const QString& primaryCurrency)
{
    for (const ProductPriceRow& row : item.prices) {
        if (row.currencyCode != primaryCurrency && row.sellMinor >= 1)
            return true;
    }
    return false;
}

std::optional<PosProduct> posProductFrom(const ProductListItem& item, const QString& primaryCurrency,
    const std::optional<RateContext>& rate, const std::vector<PromotionRule>& rules,
    const std::vector<StoreUnitRef>& storeUnits)
{
    const ProductRow& row = item.product;
    const std::vector<StoredPrice> prices = basePrices(item);
    const std::optional<ResolvedPrice> base = resolvePrice(prices, primaryCurrency, rate);
    // Without a base price there is no product at all, even if a pack price could be resolved.
    if (!base)
        return std::nullopt;
    const std::optional<int64_t> cost = knownCost(item, primaryCurrency, rate);

    PosProduct product;
    product.id = row.id;
    product.nameI18n = row.nameI18n;
    product.unitKey = row.unitKey;
    product.priceMinor = base->amountMinor;
    product.costMinor = cost;
    product.stockMilli = item.stockMilli;
    product.categoryId = row.categoryId;
    product.isDiscountAllowed = row.isDiscountAllowed;
    product.foreignPriced = hasForeignPrice(item, primaryCurrency);
    product.taxBp = row.taxBp;
    product.imagePath = row.imagePath;
    product.stockTracked = row.stockTracked;
    product.printStationId = row.printStationId;

    const Levels levels = storedLevels(rawText(row.packLabel), rawText(row.packNameKey), rawInt(row.packQty),
        rawInt(row.midQty), rawText(row.midNameKey), rawText(row.midLabel));
    // Declared outside the block because the pack offers below are worked out from the same rows.
    std::vector<StoredPrice> packPrices;
    if (levels.pack) {
        packPrices = levelPrices(item, levels.pack->qty, false);
        // A pack whose price cannot be resolved is left out, although the stored levels have it.
        if (std::optional<ResolvedPrice> packPrice = resolvePrice(packPrices, primaryCurrency, rate)) {
            product.pack = PosPack { levels.pack->qty, levels.pack->nameKey, levels.pack->label, packPrice->amountMinor,
                timesCost(levels.pack->qty, cost) };
        }
    }
    if (!rules.empty()) {
        product.pieceOffers = promoOffers(prices, primaryCurrency, rate, rules);
        if (product.pack)
            product.packOffers = promoOffers(packPrices, primaryCurrency, rate, rules, product.pack->qty);
    }
    // Tests the priced pack, not the stored one, so an unpriced pack also drops the middle level
    // and the rule that it exists only with a pack holds.
    if (product.pack && levels.mid) {
        const std::vector<StoredPrice> midPrices = levelPrices(item, levels.mid->qty, true);
        if (std::optional<ResolvedPrice> midPrice = resolvePrice(midPrices, primaryCurrency, rate)) {
            product.mid = PosPack { levels.mid->qty, levels.mid->nameKey, levels.mid->label, midPrice->amountMinor,
                timesCost(levels.mid->qty, cost) };
        }
    }

    const PharmacyAttrs pharmacy = readPharmacyAttrs(row.attributes);
    if (productPharmacyFilled(pharmacy))
        product.pharmacy = pharmacy;

    const UnitDef unit = unitDef(row.unitKey, storeUnits);
    product.unitDecimal = unit.decimal;
    if (unit.kind == UnitKind::custom)
        product.unitName = unit.name;
    // Must follow the pricing of both levels, since it is told which of them the product really
    // has.
    product.saleUnit = normalizeSaleUnit(
        RawValue(row.defaultSaleUnit.toStdString()), product.pack.has_value(), product.mid.has_value());
    return product;
}

std::vector<StoreUnitRef> lineUnitCustoms(const QString& unitKey, const std::optional<QString>& unitName, bool decimal)
{
    if (!unitName)
        return {};
    StoreUnitRef ref;
    ref.id = unitKey;
    ref.name = unitName;
    ref.allowsDecimal = decimal;
    ref.isActive = true;
    return { ref };
}

// The row count is taken before the body moves the products away. With 120 rows of which 3 had no
// price, the page holds 117 products but still reports 120, so it counts as full.
PosProductPage::PosProductPage(std::vector<PosProduct> products, std::optional<int64_t> rows)
    : m_rows(rows.value_or(int64_t(products.size())))
{
    m_products = std::make_shared<const std::vector<PosProduct>>(std::move(products));
}

// Has no products and 0 rows, like a default page; only the flag tells the two apart.
PosProductPage PosProductPage::parked()
{
    PosProductPage page;
    page.m_parked = true;
    return page;
}

// The shared empty vector lets a page without products return a valid reference too.
const std::vector<PosProduct>& PosProductPage::products() const
{
    static const std::vector<PosProduct> none;
    return m_products ? *m_products : none;
}

// The pointer check comes first and spares comparing products one by one. Rows count as well,
// because two pages with equal products but 120 and 119 rows differ in whether more may follow.
bool operator==(const PosProductPage& a, const PosProductPage& b)
{
    return a.sameAs(b) || (a.isParked() == b.isParked() && a.rows() == b.rows() && a.products() == b.products());
}

PosProductPages::PosProductPages(std::vector<PosProductPage> pagesIn, bool more, bool loading)
    : pages(std::move(pagesIn))
    , hasMore(more)
    , loadingMore(loading)
{
}

PosProductPages::PosProductPages(std::vector<std::vector<PosProduct>> plain, bool more, bool loading)
    : hasMore(more)
    , loadingMore(loading)
{
    pages.reserve(plain.size());
    for (std::vector<PosProduct>& page : plain)
        pages.emplace_back(std::move(page));
}

// Pages are read by offset, so a product can turn up in two of them when the rows shift between
// reads. Pages A, B and B, C give A, B, C, with B as the earlier page has it.
std::vector<PosProduct> PosProductPages::merged() const
{
    std::vector<PosProduct> all {};
    QSet<QString> seen {};
    for (const PosProductPage& page : pages) {
        for (const PosProduct& product : page.products()) {
            if (seen.contains(product.id))
                continue;
            seen.insert(product.id);
            all.push_back(product);
        }
    }
    return all;
}

// Must skip duplicates by the same rule as merged(), but collects ids only and copies no products.
size_t PosProductPages::count() const
{
    QSet<QString> seen {};
    for (const PosProductPage& page : pages) {
        for (const PosProduct& product : page.products())
            seen.insert(product.id);
    }
    return size_t(seen.size());
}

// With 117 distinct products held and one parked page the result is 237.
int64_t PosProductPages::resultCount() const
{
    const auto parked
        = std::count_if(pages.begin(), pages.end(), [](const PosProductPage& page) { return page.isParked(); });
    return int64_t(count()) + int64_t(parked) * kPosProductPageSize;
}

// Finds the same occurrence that merged() keeps. The pointer stays valid only while some holder
// still shares that page.
const PosProduct* PosProductPages::find(const QString& id) const
{
    for (const PosProductPage& page : pages) {
        for (const PosProduct& product : page.products()) {
            if (product.id == id)
                return &product;
        }
    }
    return nullptr;
}

// Only answers the question; the caller has to add the id to `hinted`, or the hint stays due.
bool rxToastDue(const PosProduct& product, const QSet<QString>& hinted)
{
    return product.pharmacy && product.pharmacy->prescription && !hinted.contains(product.id);
}

} // namespace tarlex::pos
