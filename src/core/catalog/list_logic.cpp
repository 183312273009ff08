/*
 * Turns stored product data into what a list row shows, and a search text into the start of a new
 * product. Price, expiry mark and stock class are worked out by separate functions that share no
 * state, so they can be asked in any order. createPrefillFor builds on looksLikeBarcode to choose
 * between its two fields. An empty optional means that there is nothing to show or to fill in.
 */
#include "core/catalog/list_logic.h"

#include "core/js_string.h"
#include "core/money/product_price.h"

#include <algorithm>

namespace tarlex {

namespace {

QString rowMarkKindName(RowMarkKind kind)
{
    switch (kind) {
    case RowMarkKind::expired:
        return QStringLiteral("expired");
    case RowMarkKind::soon:
        return QStringLiteral("soon");
    case RowMarkKind::hidden:
        return QStringLiteral("hidden");
    }
    return {};
}

} // namespace

QString RowMark::toString() const
{
    return QStringLiteral("RowMark(%1, days: %2, strong: %3)")
        .arg(rowMarkKindName(kind), days ? QString::number(*days) : QStringLiteral("null"),
            strong ? QStringLiteral("true") : QStringLiteral("false"));
}

std::optional<ListPrice> listPriceOf(const std::vector<StoredPrice>& prices, const QString& currencyCode,
    const std::optional<RateContext>& rate, bool cost)
{
    const std::optional<ResolvedPrice> resolved = resolvePrice(prices, currencyCode, rate);
    if (!resolved)
        return std::nullopt;
    int64_t sell = resolved->amountMinor;
    int64_t costMinor = resolved->costMinor;
    QString currency = currencyCode;
    if (resolved->converted) {
        // A converted result only tells which row it came from; both amounts are read again from
        // that row, so the list shows stored figures.
        const auto own = std::find_if(prices.begin(), prices.end(),
            [&](const StoredPrice& price) { return price.currencyCode == resolved->sourceCurrency; });
        if (own == prices.end())
            return std::nullopt;
        sell = own->amountMinor;
        // A missing cost becomes 0, which the check for less than 1 below turns into no price.
        costMinor = own->costMinor.value_or(0);
        currency = own->currencyCode;
    }
    if (cost) {
        if (costMinor < 1)
            return std::nullopt;
        return ListPrice { costMinor, currency };
    }
    return ListPrice { sell, currency };
}

std::optional<RowMark> rowMarkOf(const std::optional<ExpiryBadge>& badge, bool active)
{
    // A badge outranks the inactive state: an inactive product that has expired is marked expired,
    // not hidden.
    if (!badge) {
        if (active)
            return std::nullopt;
        return RowMark { RowMarkKind::hidden, std::nullopt, false };
    }
    if (badge->kind == ExpiryBadgeKind::expired)
        return RowMark { RowMarkKind::expired, std::nullopt, false };
    return RowMark { RowMarkKind::soon, badge->days, badge->kind == ExpiryBadgeKind::week };
}

RowStockKind rowStockOf(bool active, int64_t minStockMilli, int64_t stockMilli, bool tracked)
{
    if (!tracked)
        return RowStockKind::never;
    // This has to come before the quantity checks, otherwise an inactive product with stock 0
    // would be classed as empty.
    if (!active)
        return RowStockKind::ok;
    if (stockMilli <= 0)
        return RowStockKind::empty;
    // Stock equal to the minimum is still ok: with a minimum of 5000, 5000 gives ok and 4999 gives
    // low.
    if (stockMilli < minStockMilli)
        return RowStockKind::low;
    return RowStockKind::ok;
}

bool looksLikeBarcode(const QString& text)
{
    const QString trimmed = jsTrim(text);
    return trimmed.size() >= 8
        && std::all_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

std::optional<CreatePrefill> createPrefillFor(const QString& searchText)
{
    const QString trimmed = jsTrim(searchText);
    if (trimmed.isEmpty())
        return std::nullopt;
    // 12345678 becomes the barcode, while the seven digits 1234567 fall through to the name.
    if (looksLikeBarcode(trimmed))
        return CreatePrefill { trimmed, std::nullopt };
    return CreatePrefill { std::nullopt, trimmed };
}

} // namespace tarlex
