/*
 * Loads pages of products for an editable grid and writes the grid's changed rows back to the
 * catalog and the stock. Reading goes through one shared filter, so a page and its total count
 * describe the same products, and quickBaseOf turns a product into the values a grid row starts
 * from. Writing takes one RowChange at a time: a row without a product id is created, one with an
 * id is compared with a fresh read, then its fields are saved and its count is booked. Errors on
 * the way become a QuickSaveError with an optional field, so one failed row does not stop the
 * rest. The same per-row routine serves a blocking save and one that is spread over the event
 * loop.
 */
#include "features/quick_list/flow/quick_list_data.h"

#include "core/catalog/product_form_model.h"
#include "core/i18n_field.h"
#include "core/js_string.h"
#include "core/search_text.h"
#include "data/repositories/catalog_list_rows.h"
#include "data/repositories/catalog_repository.h"
#include "data/repositories/product_page_index.h"
#include "data/repositories/product_page_query.h"
#include "data/repositories/stock_repository.h"

#include <QCoreApplication>
#include <QTimer>

namespace tarlex::quick_list {

namespace {

// Live products of the category whose search text holds every word of the query, or that
// carry the trimmed query as their own or an extra barcode.
SqlCondition productFilter(const QString& query, const std::optional<QString>& categoryId)
{
    // The args must stay in the order of the question marks in the text, so each piece of SQL is
    // added together with its own values.
    SqlCondition out { QStringLiteral("\"products\".\"deleted_at\" IS NULL"), {} };
    if (categoryId) {
        out.sql += QStringLiteral(" AND \"products\".\"category_id\" = ?");
        out.args.emplace_back(*categoryId);
    }
    // A query without words yields no condition here, which leaves the whole category, or the
    // whole list, in the result.
    if (const std::optional<SqlCondition> words = tokensMatch(QStringLiteral("\"products\".\"name_search\""), query)) {
        const QString trimmed = jsTrim(query);
        out.sql += QStringLiteral(" AND ((") + words->sql
            + QStringLiteral(") OR \"products\".\"barcode\" = ? OR \"products\".\"id\" IN (SELECT \"product_id\" FROM "
                             "\"product_barcodes\" WHERE \"barcode\" = ?))");
        out.args.insert(out.args.end(), words->args.begin(), words->args.end());
        // Bound twice because the text compares the barcode in two places: the product's own
        // column and the table of extra barcodes.
        out.args.emplace_back(trimmed);
        out.args.emplace_back(trimmed);
    }
    return out;
}

// Nullopt stands for any text that does not read as money in this currency; the caller decides
// what that means for its field.
std::optional<int64_t> minorOf(const QString& text, const QString& currency)
{
    const MoneyRead read = readMoneyInput(text, currency);
    if (read.kind != MoneyReadKind::ok)
        return std::nullopt;
    return read.minor;
}

RawValue raw(const std::optional<int64_t>& value)
{
    return value ? RawValue(*value) : RawValue(nullptr);
}

RawValue raw(const std::optional<QString>& value)
{
    return value ? RawValue(value->toStdString()) : RawValue(nullptr);
}

// The argument order is not symmetrical: the pack goes label, name key, quantity, while the mid
// level goes quantity, name key, label.
Levels levelsOf(const ProductRow& row)
{
    return storedLevels(raw(row.packLabel), raw(row.packNameKey), raw(row.packQty), raw(row.midQty),
        raw(row.midNameKey), raw(row.midLabel));
}

// Because this never returns, callers can use a value right after their check, and the blocked
// case of the unit switch needs no break.
[[noreturn]] void fail(QuickSaveError error, std::optional<QuickField> field = std::nullopt)
{
    throw QuickRowFailureError({ error, field });
}

// Text of nothing but blanks counts as no value, so a barcode or category the user emptied is
// stored as absent and not as an empty string.
std::optional<QString> trimmedOrNone(const QString& text)
{
    const QString trimmed = jsTrim(text);
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

// Creates the product with its price and opening stock in a single repository call and returns the
// new id. The selling price is the one value checked here: a missing, unreadable, zero or negative
// one fails the row on the sell field before anything is written.
QString createRow(CatalogRepository& repository, const QuickEnv& env, const RowChange& change)
{
    const std::optional<int64_t> sell = minorOf(change.fields.value(QuickField::sell), env.currency);
    if (!sell || *sell <= 0)
        fail(QuickSaveError::failed, QuickField::sell);
    std::optional<int64_t> cost
        = env.showCost ? minorOf(change.fields.value(QuickField::cost), env.currency) : std::nullopt;
    // A cost below one minor unit is treated as not given, so 0 typed for a new product stores no
    // cost.
    if (cost && *cost < 1)
        cost.reset();
    const QString unit = jsTrim(change.fields.value(QuickField::unit));
    ProductDraft draft;
    draft.nameI18n = { { primaryNameLanguage(env.language), change.fields.value(QuickField::name) } };
    draft.categoryId = trimmedOrNone(change.fields.value(QuickField::category));
    draft.barcode = trimmedOrNone(change.fields.value(QuickField::barcode));
    draft.unitKey = unit.isEmpty() ? env.defaultUnit : unit;
    draft.minStockMilli = 5000;
    draft.isDiscountAllowed = true;
    draft.attributes = nlohmann::ordered_json::object();
    draft.isActive = true;
    ProductSave save;
    save.prices = std::vector<PriceDraft> { PriceDraft { env.currency, *sell, cost, {}, {} } };
    // The count of a new row travels as its initial stock; countStock is only used for products
    // that already exist.
    save.initialStockMilli = change.count ? change.count->milli : 0;
    save.userId = env.userId;
    return repository.saveProduct(draft, save);
}

// Saves the edited fields of an existing product. The draft is a whole product, so fields the user
// left alone are filled from the fresh read. Throws before any write when a field clashes or the
// unit change is blocked.
void writeFields(
    CatalogRepository& repository, const QuickEnv& env, const RowChange& change, const ProductDetail& fresh)
{
    const ProductRow& product = fresh.product;
    // Nothing is written over a field that changed elsewhere since the grid read it, unless it
    // was changed to exactly what the grid writes.
    const QuickBase freshBase = quickBaseOf(fresh, env);
    const FieldTexts freshTexts = initialTexts(&freshBase, QuickDefaults { env.defaultUnit });
    // Example: the grid read 2.50 and the product now says 2.75. Writing 3.00 fails the row as
    // changed elsewhere, while writing 2.75 passes because both sides agree.
    for (const auto& [field, before] : change.before.entries()) {
        const QString now = freshTexts.value(field);
        if (now != before && now != change.fields.value(field))
            fail(QuickSaveError::changedElsewhere, field);
    }
    // The same choice of price row as in quickBaseOf, so the edit reaches the price the user saw.
    // If the product has no price in the environment's currency, its first price row is edited in
    // that row's own currency.
    const std::optional<ProductPriceRow> row = quickPriceRow(fresh.prices, env.currency);
    const QString currency = row ? row->currencyCode : env.currency;
    const std::optional<int64_t> sell = change.fields.contains(QuickField::sell)
        ? minorOf(change.fields.value(QuickField::sell), currency)
        : std::nullopt;
    std::optional<int64_t> cost;
    if (env.showCost && change.fields.contains(QuickField::cost)) {
        const QString text = change.fields.value(QuickField::cost);
        // An emptied cost becomes 0 and not nullopt: the test further down asks whether a value is
        // present, so the clearing still counts as a price change.
        cost = jsTrim(text).isEmpty() ? std::optional<int64_t>(0) : minorOf(text, currency);
    }
    const QString unitText = jsTrim(change.fields.value(QuickField::unit));
    // A blank unit text keeps the stored unit, since a product cannot go without one.
    const QString unit = change.fields.contains(QuickField::unit) && !unitText.isEmpty() ? unitText : product.unitKey;

    ProductDraft draft;
    draft.id = product.id;
    draft.nameI18n = product.nameI18n;
    if (change.fields.contains(QuickField::name)) {
        const QString language = primaryNameLanguage(env.language);
        const QString name = jsTrim(change.fields.value(QuickField::name));
        // Only the text in the primary language is replaced, or added if there was none; names in
        // other languages stay as they were.
        bool replaced = false;
        for (auto& [code, text] : draft.nameI18n) {
            if (code == language) {
                text = name;
                replaced = true;
            }
        }
        if (!replaced)
            draft.nameI18n.emplace_back(language, name);
    }
    draft.categoryId = change.fields.contains(QuickField::category)
        ? trimmedOrNone(change.fields.value(QuickField::category))
        : product.categoryId;
    draft.barcode = change.fields.contains(QuickField::barcode)
        ? trimmedOrNone(change.fields.value(QuickField::barcode))
        : product.barcode;
    // These fields are copied from the stored product so that saving the draft carries their
    // current values along. A field added to the draft needs a line here as well.
    draft.brandId = product.brandId;
    draft.sku = product.sku;
    draft.unitKey = unit;
    draft.minStockMilli = product.minStockMilli;
    draft.isDiscountAllowed = product.isDiscountAllowed;
    draft.taxBp = product.taxBp;
    // Stored attributes that are not a JSON object, null for instance, are replaced by an empty
    // object.
    draft.attributes = product.attributes.is_object() ? product.attributes : nlohmann::ordered_json::object();
    draft.imagePath = product.imagePath;
    draft.isActive = product.isActive;

    ProductSave save;
    save.userId = env.userId;
    // Prices are handed over only when one was edited. The list then names every stored currency:
    // the edited one with its new values, the others with their present selling price.
    if (sell || cost) {
        std::vector<PriceDraft> prices;
        for (const ProductPriceRow& price : fresh.prices) {
            if (price.currencyCode == currency)
                prices.push_back({ price.currencyCode, sell.value_or(price.sellMinor), cost, {}, {} });
            else
                prices.push_back({ price.currencyCode, price.sellMinor, std::nullopt, {}, {} });
        }
        if (fresh.prices.empty())
            prices.push_back({ currency, sell.value_or(0), cost, {}, {} });
        save.prices = std::move(prices);
    }
    if (unit == product.unitKey) {
        repository.saveProduct(draft, save);
        return;
    }
    // Reached only when the unit differs. The repository judges the change by the stored pack
    // levels: it is refused, saved together with a conversion, or saved like any other edit.
    switch (repository.unitChangeFor(product.id, unit, levelsOf(product)).kind) {
    case UnitChangeKind::blocked:
        fail(QuickSaveError::unitBlocked, QuickField::unit);
    case UnitChangeKind::convert:
        repository.changeUnitWithConversion(draft, save);
        return;
    case UnitChangeKind::free:
    case UnitChangeKind::same:
        repository.saveProduct(draft, save);
        return;
    }
}

// Needs change.productId to be set, which saveQuickRow checks. The product is read again first,
// and one that is gone or marked deleted fails as changed elsewhere. Fields are saved before the
// count, so the count is booked after any change of unit.
QString updateRow(CatalogRepository& repository, StockRepository& stock, const QuickEnv& env, const RowChange& change)
{
    const QString id = *change.productId;
    const std::optional<ProductDetail> fresh = repository.productById(id);
    if (!fresh || fresh->product.deletedAt)
        fail(QuickSaveError::changedElsewhere);
    const bool fields = !change.fields.isEmpty();
    if (fields)
        writeFields(repository, env, change, *fresh);
    if (change.count) {
        try {
            stock.countStock(change.count->milli, id, env.userId);
        } catch (...) {
            // The fields are stored by now: the row must not read as if nothing was saved.
            if (fields)
                fail(QuickSaveError::countNotBooked, QuickField::count);
            // With no fields saved beforehand the original error goes on, and failureOf sorts it
            // by type.
            throw;
        }
    }
    return id;
}

// Rethrows the stored exception to sort it by type. A failure that already names its error and
// field passes through unchanged, and unknown exceptions end as a general failure without a field.
QuickRowFailure failureOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const QuickRowFailureError& failure) {
        return failure.failure();
    } catch (const DuplicateBarcodeException&) {
        return { QuickSaveError::barcodeDuplicate, QuickField::barcode };
    } catch (const UnitChangeBlockedException&) {
        return { QuickSaveError::unitBlocked, QuickField::unit };
    } catch (...) {
        return { QuickSaveError::failed, std::nullopt };
    }
}

// One row of a save: written, read back and recorded, or recorded as failed.
void saveOne(CatalogRepository& repository, StockRepository& stock, const QuickEnv& env, const RowChange& change,
    QuickSaveOutcome& outcome, std::vector<RowChange>& written)
{
    // The row's key ends up among the saved or the failed ones. Only saved rows enter written,
    // from which the summary is made, so a row whose count could not be booked is left out of it
    // even though its fields are stored.
    try {
        const QString id = saveQuickRow(repository, stock, env, change);
        if (const std::optional<ProductDetail> stored = repository.productById(id))
            outcome.bases.push_back(quickBaseOf(*stored, env));
        outcome.savedKeys.append(change.key);
        written.push_back(change);
    } catch (...) {
        outcome.failureKeys.append(change.key);
        outcome.failures.insert(change.key, failureOf(std::current_exception()));
    }
}

// All that a stepwise save needs between two turns of the event loop. Each queued step holds a
// shared pointer to it, so the run lives until its last step without the caller keeping anything.
struct SaveRun {
    std::shared_ptr<CatalogRepository> repository;
    std::shared_ptr<StockRepository> stock;
    QuickEnv env;
    std::vector<RowChange> changes;
    QuickProgress onProgress;
    std::function<void(QuickSaveOutcome)> onDone;
    QuickSaveOutcome outcome;
    std::vector<RowChange> written;
    size_t next = 0;
};

// Handles one row and queues itself for the next. With 3 rows the progress reads 0, 1, 2 of 3, and
// a fourth call reports 3 of 3, builds the summary and hands over the outcome. The application
// object is the timer's context, so closing the screen that started the save does not stop it.
void step(const std::shared_ptr<SaveRun>& run)
{
    const int total = int(run->changes.size());
    if (run->next >= run->changes.size()) {
        if (run->onProgress)
            run->onProgress(total, total);
        run->outcome.summary = summarize(run->written);
        if (run->onDone)
            run->onDone(std::move(run->outcome));
        return;
    }
    if (run->onProgress)
        run->onProgress(int(run->next), total);
    saveOne(*run->repository, *run->stock, run->env, run->changes[run->next], run->outcome, run->written);
    ++run->next;
    // The next row waits for the event loop, so a long save never freezes the screen.
    QTimer::singleShot(0, QCoreApplication::instance(), [run] { step(run); });
}

} // namespace

// The texts are fixed names of the values; a value outside the enum gives a null string.
QString toString(QuickSaveError error)
{
    switch (error) {
    case QuickSaveError::barcodeDuplicate:
        return QStringLiteral("QuickSaveError.barcodeDuplicate");
    case QuickSaveError::unitBlocked:
        return QStringLiteral("QuickSaveError.unitBlocked");
    case QuickSaveError::changedElsewhere:
        return QStringLiteral("QuickSaveError.changedElsewhere");
    case QuickSaveError::failed:
        return QStringLiteral("QuickSaveError.failed");
    case QuickSaveError::countNotBooked:
        return QStringLiteral("QuickSaveError.countNotBooked");
    }
    return {};
}

// Returns one page sorted by the name shown in the given language. An inner query picks the places
// of the page, and the outer one fetches the full rows for them.
std::vector<ProductListItem> loadQuickProducts(CatalogRepository& repository, const std::optional<QString>& categoryId,
    const QString& language, const QString& query, int64_t offset)
{
    Database& db = repository.context().db();
    const SqlCondition filter = productFilter(query, categoryId);
    // The page's places first (from the sort-key table where it serves), then its rows whole
    // with their stock: the sort carries two short values per row, not every column.
    // The whole list and a large category are read along the sort-key table, which passes few
    // rows of other categories for each of its own; a small one is read through the category's
    // index and sorted, where the walk would pass nearly every product before its rows.
    const bool words = !searchTokens(query).empty();
    // Words rule the walk out because sortKeyPlaces is given only the language and the category
    // and could not apply them.
    const bool walk = !words && productPageTablesPresent(db)
        && (!categoryId
            || sortKeyWalkServes(db, language, QStringLiteral("\"products\".\"category_id\" = ?"), { *categoryId },
                offset, kQuickPageSize));
    // Both branches must deliver page_key and page_id, which the outer query sorts by. They differ
    // in the join: the walk matches on the product id, the sorted read on the rowid.
    QString places;
    std::vector<SqlValue> args;
    QString join = QStringLiteral("\"products\".rowid = \"page\".\"page_rowid\"");
    if (walk) {
        const SqlCondition walked = sortKeyPlaces(language, categoryId, std::nullopt, std::nullopt);
        places = walked.sql;
        args = walked.args;
        join = QStringLiteral("\"products\".\"id\" = \"page\".\"page_id\"");
    } else {
        const QString key = shownNameSortKey(language);
        // The id breaks ties between equal names; without it such products could change places
        // between two queries and show up on two pages or on none.
        places = QStringLiteral("SELECT \"products\".rowid AS \"page_rowid\", ") + key
            + QStringLiteral(" AS \"page_key\", \"products\".\"id\" AS \"page_id\" FROM \"products\" WHERE ")
            + filter.sql + QStringLiteral(" ORDER BY ") + key + QStringLiteral(" ASC, \"products\".\"id\" ASC");
        args = filter.args;
    }
    // In SQLite a CROSS JOIN keeps the left side as the outer loop, so the few places of the page
    // drive the lookup of the products. The order is stated again because the inner sort does not
    // bind the outer result.
    const QString sql = QStringLiteral("SELECT ") + productColumnsOf(QStringLiteral("products")) + QStringLiteral(", ")
        + StockRepository::stockMilliExpr(QStringLiteral("products")) + QStringLiteral(" AS \"stock_milli\" FROM (")
        + places + QStringLiteral(" LIMIT ? OFFSET ?) AS \"page\" CROSS JOIN \"products\" ON ") + join
        + QStringLiteral(" ORDER BY \"page\".\"page_key\" ASC, \"page\".\"page_id\" ASC");
    // Limit and offset are bound last, as their placeholders follow those of the inner query. A
    // negative offset reads the first page.
    args.emplace_back(int64_t(kQuickPageSize));
    args.emplace_back(std::max<int64_t>(offset, 0));
    return catalogListItems(db, sql, args, [](const ProductRow& row) { return row.stockQtyMilli; });
}

int64_t countQuickProducts(
    CatalogRepository& repository, const std::optional<QString>& categoryId, const QString& query)
{
    Database& db = repository.context().db();
    const SqlCondition filter = productFilter(query, categoryId);
    // A category without words counts its range of the counts' table when it is there; the whole
    // list counts along the narrowest index of the products.
    QString sql = QStringLiteral("SELECT COUNT(*) FROM \"products\" WHERE ") + filter.sql;
    // Both texts contain the same filter, so the args bound below fit whichever one is chosen.
    if (categoryId && searchTokens(query).empty() && productPageTablesPresent(db))
        sql = QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(kProductCountsFrom)
            + QStringLiteral(" WHERE ") + filter.sql + QString::fromLatin1(kProductCountsCategorised);
    Statement s = db.prepare(sql);
    s.bindAll(filter.args);
    if (!s.step() || s.isNull(0))
        return 0;
    return s.integer(0);
}

// Prefers the row in the wanted currency, then the first row, and gives nothing only for a product
// without prices.
std::optional<ProductPriceRow> quickPriceRow(const std::vector<ProductPriceRow>& prices, const QString& currency)
{
    for (const ProductPriceRow& row : prices) {
        if (row.currencyCode == currency)
            return row;
    }
    if (prices.empty())
        return std::nullopt;
    return prices.front();
}

// Builds the values a grid row compares and edits against. Currency and minor digits follow the
// price row found, which may differ from the environment's currency.
QuickBase quickBaseOf(const ProductListItem& item, const QuickEnv& env)
{
    const ProductRow& row = item.product;
    const std::optional<ProductPriceRow> price = quickPriceRow(item.prices, env.currency);
    QuickBase base;
    base.id = row.id;
    base.name = pickI18n(row.nameI18n, env.language);
    base.barcode = row.barcode;
    base.unit = row.unitKey;
    base.categoryId = row.categoryId;
    base.currency = price ? price->currencyCode : env.currency;
    base.minorDigits = env.minorDigitsOf(base.currency);
    if (price)
        base.sellMinor = price->sellMinor;
    base.showCost = env.showCost;
    // With costs hidden the value stays unset, so the stored cost does not reach the grid.
    if (env.showCost && price)
        base.costMinor = price->costMinor;
    base.stockMilli = item.stockMilli;
    base.stockTracked = row.stockTracked;
    base.levels = levelsOf(row);
    if (base.levels.pack)
        base.packQty = base.levels.pack->qty;
    // A mid quantity counts only together with a pack; without one it is left unset.
    if (base.levels.pack && base.levels.mid)
        base.midQty = base.levels.mid->qty;
    return base;
}

// Whatever goes wrong leaves here as a QuickRowFailureError, so callers have one type to handle.
// Returns the id of the product, new or existing.
QString saveQuickRow(
    CatalogRepository& repository, StockRepository& stock, const QuickEnv& env, const RowChange& change)
{
    try {
        return change.productId ? updateRow(repository, stock, env, change) : createRow(repository, env, change);
    } catch (const QuickRowFailureError&) {
        throw;
    } catch (...) {
        throw QuickRowFailureError(failureOf(std::current_exception()));
    }
}

// The blocking variant: it returns after the last row and calls onProgress from within the loop.
// An empty list still reports 0 of 0 once.
QuickSaveOutcome saveQuickChanges(CatalogRepository& repository, StockRepository& stock, const QuickEnv& env,
    const std::vector<RowChange>& changes, const QuickProgress& onProgress)
{
    QuickSaveOutcome outcome;
    std::vector<RowChange> written;
    const int total = int(changes.size());
    for (int i = 0; i < total; ++i) {
        if (onProgress)
            onProgress(i, total);
        saveOne(repository, stock, env, changes[size_t(i)], outcome, written);
    }
    if (onProgress)
        onProgress(total, total);
    outcome.summary = summarize(written);
    return outcome;
}

// The first row is saved inside this call and the later ones from the event loop. With no changes
// onDone runs before this returns, so the caller must have its state ready beforehand.
void runQuickSave(std::shared_ptr<CatalogRepository> repository, std::shared_ptr<StockRepository> stock, QuickEnv env,
    std::vector<RowChange> changes, QuickProgress onProgress, std::function<void(QuickSaveOutcome)> onDone)
{
    auto run = std::make_shared<SaveRun>();
    run->repository = std::move(repository);
    run->stock = std::move(stock);
    run->env = std::move(env);
    run->changes = std::move(changes);
    run->onProgress = std::move(onProgress);
    run->onDone = std::move(onDone);
    step(run);
}

} // namespace tarlex::quick_list
