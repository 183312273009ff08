/*
 * Gathers one product row's facts from the list item and whichever page-wide reads have arrived.
 * Later facts build on earlier ones: the category's name needs the context, the mark needs the
 * expiry badge, and the offer needs the currency and rate. A missing source leaves its facts unset
 * instead of failing.
 */
#include "features/products/list/state/product_row_facts.h"

#include "core/i18n_field.h"

namespace tarlex::product_list {

std::vector<StoredPrice> storedPricesOfItem(const ProductListItem& item)
{
    std::vector<StoredPrice> stored;
    stored.reserve(item.prices.size());
    for (const ProductPriceRow& price : item.prices)
        stored.push_back({ price.currencyCode, price.sellMinor, price.costMinor });
    return stored;
}

std::optional<PharmacyAttrs> rowPharmacy(const ProductListItem& item)
{
    const PharmacyAttrs attrs = readPharmacyAttrs(item.product.attributes);
    // An empty result lets the row tell "no medicine facts" from a set of unset fields.
    if (!attrs.activeIngredient && !attrs.strength && !attrs.dosageForm && !attrs.prescription && !attrs.fridge
        && !attrs.location)
        return std::nullopt;
    return attrs;
}

ProductRowFacts productRowFacts(const ProductListItem& item, const ProductRowSources& sources)
{
    ProductRowFacts facts;
    facts.item = item;
    facts.name = pickI18n(item.product.nameI18n, sources.language);
    if (sources.context) {
        facts.category = sources.context->category(item.product.categoryId);
        facts.currency = sources.context->store.primaryCurrencyCode;
        facts.rate = sources.context->rate;
    }
    if (facts.category)
        facts.categoryName = pickI18n(facts.category->nameI18n, sources.language);
    // A product without an entry in the lots gets no expiry badge.
    if (sources.lots) {
        const auto found = sources.lots->find(item.product.id);
        if (found != sources.lots->end())
            facts.expiry = ExpiryBadge::of(found->second.lots, sources.storeDay);
    }
    facts.mark = rowMarkOf(facts.expiry, item.product.isActive);
    // Without a context the currency is empty, so no offer is worked out even when rules are
    // there. An offer is stored even beside a mark; leaving out its badge is up to the drawing.
    if (sources.rules && !facts.currency.isEmpty()) {
        const auto rules = sources.rules->constFind(item.product.id);
        if (rules != sources.rules->constEnd() && !rules->empty())
            facts.offer = listOfferOf(storedPricesOfItem(item), facts.currency, facts.rate, *rules, sources.nowMs);
    }
    facts.pharmacy = rowPharmacy(item);
    return facts;
}

} // namespace tarlex::product_list
