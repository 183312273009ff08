/*
 * Tells what a new base unit would mean for a product and carries the change out, converting
 * stock, lots and per-unit amounts by one whole factor. The preview only reads; the change works
 * everything out again inside its own transaction and relies on no earlier preview. There the old
 * unit, stock, lots and prices must be read before the product is written, while the factor comes
 * from the row as saved. One old unit makes that many new ones, so amounts per unit are divided by
 * the factor.
 */
#include "data/repositories/catalog_repository.h"

#include "core/money/checked_math.h"
#include "data/db/table_access.h"
#include "data/repositories/stock_movements.h"

#include <QSet>

#include <cmath>

namespace tarlex {

namespace {

// Stored as both the note and the reference type of the conversion's movements, so another text
// would set new rows apart from those already written.
const QString kUnitConversion = QStringLiteral("unitConversion");

// A per-unit amount of the old unit in the new one: c / factor rounded half up, for amounts
// above 0 and a factor above 1; anything else stays.
int64_t convertedPerUnit(int64_t minor, int64_t factor)
{
    if (minor <= 0 || factor <= 1)
        return minor;
    // Doubling both sides keeps the added half whole for odd factors too. An amount of 90 at
    // factor 12 gives (180 + 12) / 24 = 8 for 7.5, and 1000 gives 2012 / 24 = 83. A small amount
    // can become 0: 5 gives 22 / 24.
    return checkedAdd(checkedMul(2, minor), factor) / checkedMul(2, factor);
}

Levels levelsOfRow(const ProductRow& row)
{
    const auto text = [](const std::optional<QString>& value) {
        return value ? RawValue(value->toStdString()) : RawValue(nullptr);
    };
    const auto number
        = [](const std::optional<int64_t>& value) { return value ? RawValue(*value) : RawValue(nullptr); };
    // All six arguments have the same type, so the compiler cannot catch a swap: the middle level
    // goes in as quantity, name key, label, the reverse of the pack's order.
    return storedLevels(text(row.packLabel), text(row.packNameKey), number(row.packQty), number(row.midQty),
        text(row.midNameKey), text(row.midLabel));
}

std::vector<ProductRow> productRow(AppDatabase& app, const QString& productId)
{
    // Gives no row or one, and soft-deleted products are found as well.
    return selectRows(app.db(), app.products(), QStringLiteral("WHERE \"id\" = ? LIMIT 1"), { productId });
}

} // namespace

QString unitChangeKindName(UnitChangeKind kind)
{
    switch (kind) {
    case UnitChangeKind::same:
        return QStringLiteral("UnitChangeKind.same");
    case UnitChangeKind::free:
        return QStringLiteral("UnitChangeKind.free");
    case UnitChangeKind::convert:
        return QStringLiteral("UnitChangeKind.convert");
    case UnitChangeKind::blocked:
        return QStringLiteral("UnitChangeKind.blocked");
    }
    return QString();
}

// The base is initialised before the member, so the message is built while productId still holds
// its text; only then is it moved away.
UnitChangeBlockedException::UnitChangeBlockedException(QString productId)
    : TarlexError(QStringLiteral("UnitChangeBlockedException(") + productId + QLatin1Char(')'))
    , m_productId(std::move(productId))
{
}

UnitChange CatalogRepository::unitChangeFor(const QString& productId, const QString& newUnitKey, const Levels& levels)
{
    const std::vector<ProductRow> rows = productRow(m_context.app(), productId);
    // An unknown product is answered like an unchanged unit, since there is nothing to convert.
    if (rows.empty() || rows.front().unitKey == newUnitKey)
        return { UnitChangeKind::same, 1 };
    const int64_t stock = m_stock.stockMilliOf(productId);
    const std::optional<ProductLots> lots = m_stock.lotsOf(productId);
    // A stock of 0 is not enough to be free: dated lots still call for a factor. The levels used
    // next are the caller's, not the stored ones.
    if (stock == 0 && !(lots && lots->hasDated()))
        return { UnitChangeKind::free, 1 };
    const std::optional<int64_t> factor = unitConversionFactor(rows.front().unitKey, newUnitKey, levels);
    if (!factor)
        return { UnitChangeKind::blocked, 1 };
    return { UnitChangeKind::convert, *factor };
}

QString CatalogRepository::changeUnitWithConversion(const ProductDraft& draft, const ProductSave& save)
{
    if (!draft.id)
        throw ArgumentError(QStringLiteral("d.id"), QString(), QStringLiteral("nur für vorhandene Artikel"));
    requireWrite(save.actingFor, save.run);
    AppDatabase& app = m_context.app();
    return app.db().transaction([&] {
        const QString& id = *draft.id;
        const std::vector<ProductRow> before = productRow(app, id);
        if (before.empty())
            throw StateError(QStringLiteral("Unbekannter Artikel ") + id);
        const QString oldUnit = before.front().unitKey;
        const int64_t stock = m_stock.stockMilliOf(id);
        const std::optional<ProductLots> lots = m_stock.lotsOf(id);
        const std::vector<Lot> lotsWithStock = lots ? lots->withStock() : std::vector<Lot>();
        // Read before the save, which may replace or drop these rows; the cost and price steps
        // below need the amounts of the old unit.
        const std::vector<ProductPriceRow> storedPrices
            = selectRows(app.db(), app.productPrices(), QStringLiteral("WHERE \"product_id\" = ?"), { id });

        // The member and run of the access check are not copied, because that check is done above
        // and writeProduct makes none.
        ProductSave plain;
        plain.prices = save.prices;
        plain.dropOtherCurrencies = save.dropOtherCurrencies;
        plain.barcodes = save.barcodes;
        plain.userId = save.userId;
        const QDateTime now = m_context.now();
        writeProduct(draft, plain, now);
        // The save stands as it is when the unit stayed or there is nothing in stock, and no price
        // or cost is converted then.
        if (oldUnit == draft.unitKey || (stock == 0 && lotsWithStock.empty()))
            return id;

        const ProductRow saved = productRow(app, id).front();
        const std::optional<int64_t> factor = unitConversionFactor(oldUnit, saved.unitKey, levelsOfRow(saved));
        // The product is already written at this point; the exception leaves the transaction and
        // takes that save back with it.
        if (!factor)
            throw UnitChangeBlockedException(id);
        if (*factor == 1)
            return id;

        std::vector<LotRemaining> remaining;
        // Rounding matters because the quantity is a floating-point number: 1.001 * 1000 lands
        // just below 1001, and a bare cast would cut it to 1000.
        for (const Lot& lot : lotsWithStock)
            remaining.push_back({ lot.id, static_cast<int64_t>(std::round(lot.quantity * 1000.0)) });
        // The journal is added to, not rewritten, so the moves carry differences: a stock of 2000
        // at factor 12 has to gain 22000 to become 24000.
        for (const StockMove& move : unitConversionMoves(stock, remaining, *factor))
            insertMovement(m_context,
                { .deltaMilli = move.deltaMilli,
                    .productId = id,
                    .typeKey = QStringLiteral("ADJUSTMENT"),
                    .userId = save.userId,
                    .lotId = move.lotId,
                    .note = kUnitConversion,
                    .refId = id,
                    .refType = kUnitConversion },
                now);

        // Costs follow the unit unless the form set a new one. A price row the form did not
        // carry (another currency it did not show) is still in the old unit, so its selling
        // price is converted too; the rows it carried hold prices of the new unit already.
        QSet<QString> carried;
        // Without prices in the save the set stays empty, and every stored selling price is
        // converted.
        if (save.prices) {
            for (const PriceDraft& price : *save.prices)
                carried.insert(price.currencyCode);
        }
        for (const ProductPriceRow& stored : storedPrices) {
            std::optional<int64_t> givenCost;
            if (save.prices) {
                for (const PriceDraft& price : *save.prices) {
                    if (price.currencyCode == stored.currencyCode && price.costMinor) {
                        givenCost = price.costMinor;
                        break;
                    }
                }
            }
            ProductPricesCompanion row;
            // A form cost equal to the stored one counts as untouched and is converted. With 1200
            // stored and factor 12, a form sending 1200 ends at 100, while one sending 110 keeps
            // 110. Without a stored cost the field stays unset here.
            if (stored.costMinor)
                row.costMinor = givenCost && *givenCost != *stored.costMinor
                    ? givenCost
                    : std::optional<int64_t>(convertedPerUnit(*stored.costMinor, *factor));
            if (!carried.contains(stored.currencyCode))
                row.sellMinor = convertedPerUnit(stored.sellMinor, *factor);
            // A currency the save dropped matches no row any more, so its update changes nothing.
            update(app.db(), app.productPrices(), row, QStringLiteral("\"product_id\" = ? AND \"currency_code\" = ?"),
                { id, stored.currencyCode });
        }

        // Lots without stock are included, unlike in the movements above, so their costs follow
        // the unit too. A lot without a cost is still stamped and marked with the same time.
        for (const StockLotRow& lot : selectRows(app.db(), app.stockLots(),
                 QStringLiteral("WHERE \"product_id\" = ? AND \"deleted_at\" IS NULL"), { id })) {
            StockLotsCompanion row;
            if (lot.costMinor)
                row.costMinor = std::optional<int64_t>(convertedPerUnit(*lot.costMinor, *factor));
            row.updatedAt = std::optional<QDateTime>(now);
            update(app.db(), app.stockLots(), row, QStringLiteral("\"id\" = ?"), { lot.id });
            m_context.mark(SyncKind::stockLots, lot.id, now);
        }
        return id;
    });
}

} // namespace tarlex
