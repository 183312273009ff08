/*
 * Saves, ends and deletes promotions and reads them back as views or watched queries. Each write
 * first checks the "promotion.write" right, then does its reads, checks and changes in one
 * transaction, so that a refusal thrown halfway leaves nothing half written, and marks every
 * promotion or code row it changes with the same instant that it stamps on it. Deleting only
 * stamps the row, and the views leave such rows out. Whether a promotion was used is not stored on
 * it but worked out from orders and codes; that answer both blocks deletion and fills the used
 * flag of the views. The watched queries run these same reads again, so their table lists must
 * name whatever the reads depend on.
 */
#include "data/repositories/promotion_repository.h"

#include "core/ids.h"
#include "data/db/promotion_store.h"
#include "data/db/table_access.h"

#include <algorithm>
#include <map>

namespace tarlex {

namespace {

constexpr SyncKind kPromotionKind = SyncKind::promotions;

// Keeps the first of each id in the order given: a, b, a becomes a, b. The search is linear for
// each id, which suits the short lists of a draft.
std::vector<QString> withoutRepeats(const std::vector<QString>& ids)
{
    std::vector<QString> out;
    for (const QString& id : ids) {
        if (std::find(out.begin(), out.end(), id) == out.end())
            out.push_back(id);
    }
    return out;
}

std::vector<SqlValue> sqlValues(const std::vector<QString>& texts)
{
    return std::vector<SqlValue>(texts.begin(), texts.end());
}

} // namespace

PromotionRepository::PromotionRepository(AppDatabase& database, AppClock* clock, const SessionActor* session)
    : m_ctx(database, clock, session)
    , m_app(database)
{
}

// Throws kForbidden unless the session's actor holds the right. The writing methods call it before
// they open their transaction; the reading methods do not ask.
void PromotionRepository::require() const
{
    if (checkAccess(m_app, m_ctx.sessionActor(), QStringLiteral("promotion.write")) != Access::allowed)
        throw PromotionException(kForbidden);
}

// Creates or changes a promotion and returns its id. A draft whose id is not stored yet is
// inserted under that id, so a caller may choose the id beforehand. Every check throws its own
// message key, and the first one that fails is the one reported.
QString PromotionRepository::save(const PromotionDraft& draft)
{
    require();
    const std::vector<QString> productIds = withoutRepeats(draft.productIds);
    Database& db = m_app.db();
    return db.transaction([&] {
        std::optional<PromotionRow> stored;
        if (draft.id) {
            // Deleted rows are found here too, on purpose of the check further down that refuses
            // to save over them.
            std::vector<PromotionRow> rows
                = selectRows(db, m_app.promotions(), QStringLiteral("WHERE \"id\" = ? LIMIT 1"), { *draft.id });
            if (!rows.empty())
                stored = std::move(rows.front());
        }
        // A stored promotion never turns from offer into coupon or back.
        const bool coupon = stored ? stored->requiresCode : draft.requiresCode;
        // Only a coupon can apply to the whole invoice. An offer that asks for "invoice" is stored
        // as "items", and therefore needs products like any other.
        const QString target = coupon && draft.targetKey == QLatin1String("invoice") ? QStringLiteral("invoice")
                                                                                     : QStringLiteral("items");
        if (target == QLatin1String("items") && productIds.empty())
            throw PromotionException(QStringLiteral("promoNoProducts"));
        // A minimum total and a usage limit belong to coupons alone; for an offer they are dropped
        // without an error, so they are checked only after this.
        const std::optional<int64_t> minTotal = coupon ? draft.minTotalMinor : std::nullopt;
        const std::optional<int64_t> usageLimit = coupon ? draft.usageLimit : std::nullopt;
        if (minTotal && *minTotal < 1)
            throw PromotionException(QStringLiteral("amountPositive"));
        if (usageLimit && *usageLimit < 1)
            throw PromotionException(QStringLiteral("couponLimitInvalid"));
        const StoreRow store = requireStore(m_app);

        // The branches below set either the percentage or the amount, never both, and an amount
        // always gets its currency with it.
        std::optional<int64_t> percentBp;
        std::optional<int64_t> amountMinor;
        std::optional<QString> currencyCode;
        const bool amountKind = draft.kindKey == QLatin1String("amount");
        // A coupon's amount is in the store's primary currency whatever its products are priced
        // in, so it skips the search for a common currency below.
        if (coupon && amountKind) {
            if (!draft.amountMinor || *draft.amountMinor < 1)
                throw PromotionException(QStringLiteral("amountPositive"));
            amountMinor = draft.amountMinor;
            currencyCode = store.primaryCurrencyCode;
        } else if (draft.kindKey == QLatin1String("percent")) {
            if (!draft.percent || *draft.percent < 1 || *draft.percent > 90)
                throw PromotionException(QStringLiteral("promoPercentInvalid"));
            // Whole percents are stored in hundredths of a percent: 15 becomes 1500, and the
            // highest allowed, 90, becomes 9000.
            percentBp = *draft.percent * 100;
        } else if (!amountKind) {
            throw PromotionException(QStringLiteral("promoInvalid"));
        } else {
            // Only offers of a fixed amount get here. Their target is "items", so the product list
            // was already found not to be empty and the loop below is sure to settle a currency or
            // throw.
            if (!draft.amountMinor || *draft.amountMinor < 1)
                throw PromotionException(QStringLiteral("amountPositive"));
            // The products' one common currency: each one's primary-currency price, else its
            // first price, else none.
            std::map<QString, std::vector<QString>> pricesOf;
            // The ids are distinct, so all prices of one product come from a single slice, and the
            // order by rowid makes "first price" the same one on every run.
            for (const std::vector<QString>& slice : chunked(productIds)) {
                for (const ProductPriceRow& price : selectRows(db, m_app.productPrices(),
                         QStringLiteral("WHERE \"product_id\" IN ") + sqlPlaceholders(slice.size())
                             + QStringLiteral(" ORDER BY rowid"),
                         sqlValues(slice)))
                    pricesOf[price.productId].push_back(price.currencyCode);
            }
            std::optional<QString> common;
            for (const QString& productId : productIds) {
                const std::vector<QString>& codes = pricesOf[productId];
                std::optional<QString> own;
                if (std::find(codes.begin(), codes.end(), store.primaryCurrencyCode) != codes.end())
                    own = store.primaryCurrencyCode;
                else if (!codes.empty())
                    own = codes.front();
                // With EUR as primary currency, a product priced in USD and EUR counts as EUR and
                // one priced only in USD as USD; together they are refused. A product without any
                // price is refused with the same message.
                if (!own || (common && *common != *own))
                    throw PromotionException(QStringLiteral("promoCurrencyMixed"));
                common = own;
            }
            amountMinor = draft.amountMinor;
            currencyCode = common;
        }
        // A percentage coupon has no currency of its own, but its minimum total is an amount and
        // needs one.
        if (coupon && minTotal && !currencyCode)
            currencyCode = store.primaryCurrencyCode;

        const QDateTime now = m_ctx.now();
        const QString id = draft.id.value_or(newId(m_ctx.clock()));
        // Without this check the write below, which clears the deletion stamp, would bring a
        // deleted promotion back.
        if (stored && stored->deletedAt)
            throw PromotionException(QStringLiteral("promoMissing"));
        // An omitted start keeps the stored one, and a new promotion then starts now. The end must
        // lie after that resolved start; an end equal to it is refused.
        const QDateTime start = draft.startsAt ? *draft.startsAt : stored ? stored->startsAt : now;
        if (draft.endsAt && *draft.endsAt <= start)
            throw PromotionException(QStringLiteral("promoEndBeforeStart"));

        PromotionsCompanion row
            = PromotionsCompanion::insert(id, store.id, draft.kindKey, start, stored ? stored->createdAt : now, now);
        row.name = blankToNull(draft.name);
        row.percentBp = percentBp;
        row.amountMinor = amountMinor;
        row.currencyCode = currencyCode;
        row.endsAt = draft.endsAt;
        // Carried over from the stored row, so that editing a promotion that was ended does not
        // start it again.
        row.endedAt = stored ? stored->endedAt : std::nullopt;
        row.requiresCode = coupon;
        row.targetKey = target;
        row.minTotalMinor = minTotal;
        row.usageLimit = usageLimit;
        // The creator stays the one who first saved it, not the one who edits it.
        row.createdByUserId = stored ? stored->createdByUserId : m_ctx.session().userId();
        row.deletedAt = std::optional<QDateTime>();
        insert(db, m_app.promotions(), row, InsertMode::insertOrUpdate);
        // Runs in the same transaction as the row, so the promotion and its product list change
        // together.
        replacePromotionItems(m_app, id, productIds);
        m_ctx.mark(kPromotionKind, id, now);
        return id;
    });
}

void PromotionRepository::end(const QString& promotionId)
{
    require();
    m_app.db().transaction([&] {
        const QDateTime now = m_ctx.now();
        PromotionsCompanion change;
        change.endedAt = std::optional<QDateTime>(now);
        change.updatedAt = now;
        // The condition does the checking: an unknown, deleted or already ended promotion changes
        // no row and is reported as missing, so ending twice never moves the first end time.
        if (update(m_app.db(), m_app.promotions(), change,
                QStringLiteral("\"id\" = ? AND \"deleted_at\" IS NULL AND \"ended_at\" IS NULL"), { promotionId })
            == 0)
            throw PromotionException(QStringLiteral("promoMissing"));
        m_ctx.mark(kPromotionKind, promotionId, now);
    });
}

void PromotionRepository::deletePromotion(const QString& promotionId)
{
    require();
    m_app.db().transaction([&] {
        // Checked in the deleting transaction: a sale committed between a check outside and
        // this write would otherwise lose the promotion it used.
        if (!usedIds({ promotionId }).isEmpty())
            throw PromotionException(QStringLiteral("promoUsed"));
        const QDateTime now = m_ctx.now();
        PromotionsCompanion change;
        change.deletedAt = std::optional<QDateTime>(now);
        change.updatedAt = now;
        if (update(m_app.db(), m_app.promotions(), change, QStringLiteral("\"id\" = ? AND \"deleted_at\" IS NULL"),
                { promotionId })
            == 0)
            throw PromotionException(QStringLiteral("promoMissing"));
        m_ctx.mark(kPromotionKind, promotionId, now);
        // The promotion's remaining codes are deleted with it, one by one, because each needs a
        // mark under its own id. Codes deleted earlier are passed over and keep their older stamp.
        for (const PromotionCodeRow& code :
            selectRows(m_app.db(), m_app.promotionCodes(),
                QStringLiteral("WHERE \"promotion_id\" = ? AND \"deleted_at\" IS NULL ORDER BY \"created_at\", \"id\""),
                { promotionId })) {
            PromotionCodesCompanion gone;
            gone.deletedAt = std::optional<QDateTime>(now);
            gone.updatedAt = now;
            update(m_app.db(), m_app.promotionCodes(), gone, QStringLiteral("\"id\" = ?"), { code.id });
            m_ctx.mark(SyncKind::promotionCodes, code.id, now);
        }
    });
}

// Returns those of the given ids that were used, by any of three signs: an order item names the
// promotion, one of its codes has a use counted, or an order names one of its codes. Deleted codes
// are looked at as well, so a use stays known after its code is gone.
QSet<QString> PromotionRepository::usedIds(const std::vector<QString>& ids)
{
    QSet<QString> used;
    if (ids.empty())
        return used;
    Database& db = m_app.db();
    for (const std::vector<QString>& slice : chunked(ids)) {
        // A null column never matches IN, so each value read here is text and std::get finds the
        // type it expects.
        for (const ResultRow& row :
            db.select(QStringLiteral("SELECT DISTINCT \"promotion_id\" FROM \"order_items\" WHERE \"promotion_id\" IN ")
                    + sqlPlaceholders(slice.size()),
                sqlValues(slice)))
            used.insert(std::get<QString>(row.values().at(0)));
        const std::vector<PromotionCodeRow> codes = selectRows(db, m_app.promotionCodes(),
            QStringLiteral("WHERE \"promotion_id\" IN ") + sqlPlaceholders(slice.size()), sqlValues(slice));
        std::vector<QString> codeIds;
        QHash<QString, QString> promotionOfCode;
        for (const PromotionCodeRow& code : codes) {
            if (code.usedCount >= 1)
                used.insert(code.promotionId);
            codeIds.push_back(code.id);
            promotionOfCode.insert(code.id, code.promotionId);
        }
        // Cut into slices again, since a promotion may have many codes and one slice of promotions
        // can yield far more codes than ids.
        for (const std::vector<QString>& codeSlice : chunked(codeIds)) {
            for (const ResultRow& row :
                db.select(QStringLiteral(
                              "SELECT DISTINCT \"promotion_code_id\" FROM \"orders\" WHERE \"promotion_code_id\" IN ")
                        + sqlPlaceholders(codeSlice.size()),
                    sqlValues(codeSlice)))
                used.insert(promotionOfCode.value(std::get<QString>(row.values().at(0))));
        }
    }
    return used;
}

// Reads one promotion or all that are not deleted, latest start first and by id where starts are
// equal. Items and use are fetched for the whole list at once, not once per promotion.
std::vector<PromotionView> PromotionRepository::views(const std::optional<QString>& promotionId)
{
    Database& db = m_app.db();
    const std::vector<PromotionRow> rows = promotionId
        ? selectRows(db, m_app.promotions(),
            QStringLiteral("WHERE \"deleted_at\" IS NULL AND \"id\" = ? ORDER BY \"starts_at\" DESC, \"id\""),
            { *promotionId })
        : selectRows(
            db, m_app.promotions(), QStringLiteral("WHERE \"deleted_at\" IS NULL ORDER BY \"starts_at\" DESC, \"id\""));
    if (rows.empty())
        return {};
    std::vector<QString> ids;
    for (const PromotionRow& row : rows)
        ids.push_back(row.id);
    QHash<QString, std::vector<QString>> items;
    for (const std::vector<QString>& slice : chunked(ids)) {
        for (const PromotionItemRow& item : selectRows(db, m_app.promotionItems(),
                 QStringLiteral("WHERE \"promotion_id\" IN ") + sqlPlaceholders(slice.size()), sqlValues(slice)))
            items[item.promotionId].push_back(item.productId);
    }
    const QSet<QString> used = usedIds(ids);
    std::vector<PromotionView> out;
    out.reserve(rows.size());
    // A promotion without item rows, such as a coupon on the invoice, gets an empty product list.
    for (const PromotionRow& row : rows)
        out.push_back(PromotionView { row, items.value(row.id), used.contains(row.id) });
    return out;
}

std::optional<PromotionView> PromotionRepository::byId(const QString& promotionId)
{
    std::vector<PromotionView> found = views(promotionId);
    if (found.empty())
        return std::nullopt;
    return std::move(found.front());
}

// The order and code tables are watched because the used flag comes from them: a sale can change a
// view without touching the promotion. The query captures this repository, which must outlive the
// returned watch.
Watch<std::vector<PromotionView>> PromotionRepository::watchAll(WatchListener<std::vector<PromotionView>> listener)
{
    return std::make_unique<WatchedQuery<std::vector<PromotionView>>>(
        m_app.db(),
        TableSet { m_app.promotions().tableName(), m_app.promotionItems().tableName(), QStringLiteral("order_items"),
            m_app.promotionCodes().tableName(), QStringLiteral("orders") },
        [this] { return views(std::nullopt); }, std::move(listener));
}

Watch<std::vector<PromotionView>> PromotionRepository::watchForProduct(
    const QString& productId, WatchListener<std::vector<PromotionView>> listener)
{
    return std::make_unique<WatchedQuery<std::vector<PromotionView>>>(
        m_app.db(),
        TableSet { m_app.promotions().tableName(), m_app.promotionItems().tableName(), QStringLiteral("order_items"),
            m_app.promotionCodes().tableName(), QStringLiteral("orders") },
        [this, productId] {
            std::vector<PromotionView> offers;
            for (PromotionView& view : views(std::nullopt)) {
                // Coupons are left out even when they list the product; only offers that need no
                // code are passed on.
                if (!view.promotion.requiresCode
                    && std::find(view.productIds.begin(), view.productIds.end(), productId) != view.productIds.end())
                    offers.push_back(std::move(view));
            }
            return offers;
        },
        std::move(listener));
}

Watch<QHash<QString, std::vector<PromotionRule>>> PromotionRepository::watchRulesByProduct(
    WatchListener<QHash<QString, std::vector<PromotionRule>>> listener)
{
    return std::make_unique<WatchedQuery<QHash<QString, std::vector<PromotionRule>>>>(
        m_app.db(),
        TableSet { m_app.promotions().tableName(), m_app.promotionItems().tableName(), m_app.stores().tableName() },
        [this] {
            // Without a store row there are no rules, and the listener's result is an empty map.
            // The current time is read inside the query, so each run judges by its own moment and
            // not by that of the subscription.
            std::vector<StoreRow> stores = selectRows(m_app.db(), m_app.stores(), QStringLiteral("LIMIT 1"));
            if (stores.empty())
                return QHash<QString, std::vector<PromotionRule>>();
            return promotionRulesByProduct(m_app, stores.front().id, m_ctx.now());
        },
        std::move(listener));
}

} // namespace tarlex
