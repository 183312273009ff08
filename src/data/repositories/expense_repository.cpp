/*
 * Records expenses, voids them, lists them by day and keeps the store's own categories. A new
 * expense passes the checks that need only the draft first, then those that depend on stored data
 * inside the writing transaction. Nothing is removed: a void stamps the expense and archiving
 * stamps the category, so older rows keep their meaning. Days travel as fixed-width text, which
 * lets plain string comparison order them both here and in SQL. Successful writes mark the row for
 * sync inside the same transaction.
 */
#include "data/repositories/expense_repository.h"

#include "core/format/datetime.h"
#include "core/ids.h"
#include "core/rbac/store_features.h"
#include "data/db/table_access.h"

#include <QDate>
#include <QRegularExpression>

namespace tarlex {

namespace {

constexpr SyncKind kExpenseKind = SyncKind::expenses;
constexpr SyncKind kCategoryKind = SyncKind::expenseCategories;
// Counted in UTF-16 units after trimming.
constexpr qsizetype kMaxCategoryName = 60;

// The match is exact and case-sensitive: "rent" is a built-in category, "Rent" is not.
bool isBuiltinCategory(const QString& key)
{
    static const QStringList keys { QStringLiteral("rent"), QStringLiteral("power"), QStringLiteral("water"),
        QStringLiteral("internet"), QStringLiteral("transport"), QStringLiteral("repair"),
        QStringLiteral("hospitality"), QStringLiteral("other") };
    return keys.contains(key);
}

bool isVoidReason(const QString& key)
{
    return key == QLatin1String("wrong_amount") || key == QLatin1String("duplicate") || key == QLatin1String("other");
}

// "YYYY-MM-DD" naming a day of the calendar: a 30th of February or a 13th month is no day,
// and would otherwise sort among real days and land in a period it does not belong to.
bool isCalendarDay(const QString& text)
{
    // The fixed width is what makes text order equal to date order, on which the check against
    // today and the period query in between() both rely.
    static const QRegularExpression form(QRegularExpression::anchoredPattern(QStringLiteral("\\d{4}-\\d{2}-\\d{2}")));
    if (!form.match(text).hasMatch())
        return false;
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    // Formatting the parsed day must give back the same text, so each accepted day has exactly one
    // spelling.
    return day.isValid() && day.toString(QStringLiteral("yyyy-MM-dd")) == text;
}

// The rate kept with an expense: the store's rate pair is its first other currency (in the
// store's order) against the primary one, and only an expense in that other currency
// carries the pair's rate; a rate below 1 is none. The reports convert an expense with its
// own rate and only across that pair, so a rate kept with a third currency (the screen hands
// the pair's rate whatever the currency) would be another currency's rate.
std::optional<int64_t> storedRate(Database& db, const StoreRow& store, const ExpenseDraft& draft)
{
    // These cases need no query: no rate was given, the rate is below 1, or the expense is already
    // in the primary currency.
    if (!draft.rateMicros || *draft.rateMicros < 1 || draft.currencyCode == store.primaryCurrencyCode)
        return std::nullopt;
    // The latest rate of the pair, as the screens take it; a latest rate of 0 is no rate.
    const std::vector<ResultRow> rate = db.select(
        QStringLiteral("SELECT \"rate_micros\" > 0 AS \"rated\" FROM \"exchange_rates\" WHERE \"store_id\" = ?"
                       " AND \"base_code\" = ? AND \"quote_code\" = ? AND \"base_code\" = ("
                       "SELECT \"currency_code\" FROM \"store_currencies\" WHERE \"store_id\" = ?"
                       " AND (\"is_active\" = 1 OR \"is_primary\" = 1) AND \"currency_code\" <> ?"
                       " ORDER BY \"is_primary\" DESC, \"display_order\", \"currency_code\" LIMIT 1)"
                       " ORDER BY \"effective_from\" DESC, \"id\" DESC LIMIT 1"),
        { store.id, draft.currencyCode, store.primaryCurrencyCode, store.id, store.primaryCurrencyCode });
    // The sign of the rate is selected as a column and not filtered in WHERE, so a newest rate of
    // 0 still comes back as the one row and blocks an older positive rate. With EUR primary and
    // USD then GBP as the other currencies, the subquery yields USD, so a GBP expense gets no row
    // at all.
    const SqlValue* rated = rate.empty() ? nullptr : rate.front().find(u"rated");
    const bool paired = rated && std::holds_alternative<int64_t>(*rated) && std::get<int64_t>(*rated) == 1;
    // The query only decides whether a rate belongs to this expense; the value kept is the one
    // from the draft, not the one in the table.
    return paired ? draft.rateMicros : std::nullopt;
}

} // namespace

ExpenseRepository::ExpenseRepository(AppDatabase& database, AppClock* clock, const SessionActor* session)
    : m_ctx(database, clock, session)
    , m_app(database)
{
}

// Anything other than a full grant is refused with the same code, so the caller cannot tell why
// access failed.
void ExpenseRepository::require(const QString& permission) const
{
    if (checkAccess(m_app, m_ctx.sessionActor(), permission) != Access::allowed)
        throw ExpenseException(kForbidden);
}

// Unlike require(), this names no single permission: the member's role and the store's feature
// settings decide together. A session without a user, or whose user is not an active member, is
// refused before the store is read.
void ExpenseRepository::requireRecording() const
{
    const std::optional<QString>& userId = m_ctx.session().userId();
    const std::optional<MemberRow> member = userId ? activeMember(m_app, *userId) : std::nullopt;
    if (!member)
        throw ExpenseException(kForbidden);
    const StoreRow store = requireStore(m_app);
    if (!canRecordExpense(member->roleKey, storeFeaturesOf(store)))
        throw ExpenseException(kForbidden);
}

QString ExpenseRepository::createExpense(const ExpenseDraft& draft)
{
    // Equal answers mean that both categories are set or neither is; exactly one must be given.
    if (draft.categoryKey.has_value() == draft.categoryId.has_value())
        throw ExpenseException(QStringLiteral("expenseCategoryMissing"));
    if (draft.categoryKey && !isBuiltinCategory(*draft.categoryKey))
        throw ExpenseException(QStringLiteral("expenseCategoryMissing"));
    // The smallest accepted amount is 1 minor unit; zero and negative amounts are refused.
    if (draft.amountMinor < 1)
        throw ExpenseException(QStringLiteral("amountPositive"));
    if (draft.fromDrawer && !draft.shiftId)
        throw ExpenseException(QStringLiteral("cashOutNeedsShift"));
    Database& db = m_app.db();
    return db.transaction([&] {
        requireRecording();
        const StoreRow store = requireStore(m_app);
        const QDateTime now = m_ctx.now();
        // Today is the store's day, not the device's or UTC's: at 23:30 UTC a store three hours
        // ahead is already in the next day and may record an expense for it.
        const QString today = storeDayKey(now, store.timezone);
        // The form is checked first because the comparison after it is on text. With today
        // "2024-05-02", that day and earlier ones pass and "2024-05-03" is refused.
        if (!isCalendarDay(draft.spentOn) || draft.spentOn > today)
            throw ExpenseException(QStringLiteral("expenseDateInvalid"));
        // The drawer's cash belongs to an open shift: a closed shift's report was counted
        // without this expense, so the check is made here, in the writing transaction.
        if (draft.fromDrawer
            && selectRows(db, m_app.cashierShifts(),
                QStringLiteral("WHERE \"id\" = ? AND \"status_key\" = 'open' AND \"closed_at\" IS NULL LIMIT 1"),
                { *draft.shiftId })
                   .empty())
            throw ExpenseException(QStringLiteral("cashOutNeedsShift"));
        // An archived category is refused like an unknown one, although expenses recorded earlier
        // still refer to it.
        if (draft.categoryId
            && selectRows(db, m_app.expenseCategories(),
                QStringLiteral("WHERE \"id\" = ? AND \"archived_at\" IS NULL LIMIT 1"), { *draft.categoryId })
                   .empty())
            throw ExpenseException(QStringLiteral("expenseCategoryMissing"));
        const QString id = newId(m_ctx.clock());
        ExpensesCompanion row
            = ExpensesCompanion::insert(id, store.id, draft.currencyCode, draft.amountMinor, draft.spentOn, now, now);
        row.categoryKey = draft.categoryKey;
        row.categoryId = draft.categoryId;
        row.rateMicros = storedRate(db, store, draft);
        row.note = blankToNull(draft.note);
        row.fromDrawer = draft.fromDrawer;
        // A shift id on an expense not paid from the drawer is dropped, so the expense is not tied
        // to a shift whose cash it did not touch.
        row.shiftId = draft.fromDrawer ? draft.shiftId : std::nullopt;
        row.userId = m_ctx.session().userId();
        insert(db, m_app.expenses(), row, InsertMode::insertOrIgnore);
        m_ctx.mark(kExpenseKind, id, now);
        return id;
    });
}

// The checks run in a fixed order: reason, right, existence, earlier void. An unknown reason is
// thus reported before the member's right is looked at.
void ExpenseRepository::voidExpense(const QString& expenseId, const QString& reasonKey)
{
    if (!isVoidReason(reasonKey))
        throw ExpenseException(QStringLiteral("voidReasonUnknown"));
    require(QStringLiteral("expense.void"));
    m_app.db().transaction([&] {
        const std::optional<ExpenseRow> expense = byId(expenseId);
        if (!expense)
            throw ExpenseException(QStringLiteral("expenseMissing"));
        // Refusing a second void keeps the time, member and reason of the first one.
        if (expense->voidedAt)
            throw ExpenseException(QStringLiteral("expenseAlreadyVoided"));
        const QDateTime now = m_ctx.now();
        // Only the void columns and the update time are set; amount, day and category stay as
        // recorded, and the expense still appears in between().
        ExpensesCompanion change;
        change.voidedAt = std::optional<QDateTime>(now);
        change.voidedByUserId = m_ctx.session().userId();
        change.voidReasonKey = std::optional<QString>(reasonKey);
        change.voidNote = std::optional<QString>();
        change.updatedAt = now;
        update(m_app.db(), m_app.expenses(), change, QStringLiteral("\"id\" = ?"), { expenseId });
        // A void is marked under its own sync kind, apart from the one used when the expense was
        // created.
        m_ctx.mark(SyncKind::expenseVoids, expenseId, now);
    });
}

std::optional<ExpenseRow> ExpenseRepository::byId(const QString& expenseId)
{
    std::vector<ExpenseRow> rows
        = selectRows(m_app.db(), m_app.expenses(), QStringLiteral("WHERE \"id\" = ? LIMIT 1"), { expenseId });
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

// The bounds are compared as text and are not checked here: "2024-03-01" to "2024-03-31" covers
// March, and a first day after the last gives an empty list.
std::vector<ExpenseRow> ExpenseRepository::between(const QString& firstDay, const QString& lastDay)
{
    return selectRows(m_app.db(), m_app.expenses(),
        QStringLiteral("WHERE \"spent_on\" >= ? AND \"spent_on\" <= ?"
                       " ORDER BY \"spent_on\" DESC, \"created_at\" DESC, \"id\" DESC"),
        { firstDay, lastDay });
}

Watch<std::vector<ExpenseRow>> ExpenseRepository::watchBetween(
    const QString& firstDay, const QString& lastDay, WatchListener<std::vector<ExpenseRow>> listener)
{
    // The two days are copied into the query, so the period stays fixed while the watch lives; a
    // new period needs a new watch. The repository must outlive the watch, because the query calls
    // back into it.
    return std::make_unique<WatchedQuery<std::vector<ExpenseRow>>>(
        m_app.db(), TableSet { m_app.expenses().tableName() },
        [this, firstDay, lastDay] { return between(firstDay, lastDay); }, std::move(listener));
}

std::vector<ExpenseCategoryRow> ExpenseRepository::categories(bool includeArchived)
{
    return selectRows(m_app.db(), m_app.expenseCategories(),
        includeArchived ? QStringLiteral("ORDER BY \"name\", \"id\"")
                        : QStringLiteral("WHERE \"archived_at\" IS NULL ORDER BY \"name\", \"id\""));
}

Watch<std::vector<ExpenseCategoryRow>> ExpenseRepository::watchCategories(
    WatchListener<std::vector<ExpenseCategoryRow>> listener, bool includeArchived)
{
    // The archived choice is fixed when the watch starts, and each run goes through categories(),
    // so both give the same order.
    return std::make_unique<WatchedQuery<std::vector<ExpenseCategoryRow>>>(
        m_app.db(), TableSet { m_app.expenseCategories().tableName() },
        [this, includeArchived] { return categories(includeArchived); }, std::move(listener));
}

QString ExpenseRepository::saveCategory(const QString& name, const std::optional<QString>& id)
{
    const QString trimmed = name.trimmed();
    // A name of only spaces is empty once trimmed and is refused; 60 characters pass, 61 do not.
    if (trimmed.isEmpty() || trimmed.size() > kMaxCategoryName)
        throw ExpenseException(QStringLiteral("expenseCategoryNameRequired"));
    Database& db = m_app.db();
    return db.transaction([&] {
        // This lookup comes before the right is checked because its result selects which right is
        // needed. Archived categories count as existing, and renaming one leaves it archived. An
        // id that is not stored counts as an addition and becomes the id of the new row.
        const bool exists = id
            && !selectRows(db, m_app.expenseCategories(), QStringLiteral("WHERE \"id\" = ? LIMIT 1"), { *id }).empty();
        // Renaming is managing categories; adding one is part of recording an expense.
        if (exists)
            require(QStringLiteral("expense.categories"));
        else
            requireRecording();
        const StoreRow store = requireStore(m_app);
        const QDateTime now = m_ctx.now();
        const QString categoryId = id.value_or(newId(m_ctx.clock()));
        if (exists) {
            ExpenseCategoriesCompanion change;
            change.name = trimmed;
            change.updatedAt = now;
            update(db, m_app.expenseCategories(), change, QStringLiteral("\"id\" = ?"), { categoryId });
        } else {
            insert(db, m_app.expenseCategories(),
                ExpenseCategoriesCompanion::insert(categoryId, store.id, trimmed, now, now));
        }
        m_ctx.mark(kCategoryKind, categoryId, now);
        return categoryId;
    });
}

void ExpenseRepository::archiveCategory(const QString& categoryId)
{
    require(QStringLiteral("expense.categories"));
    m_app.db().transaction([&] {
        const QDateTime now = m_ctx.now();
        ExpenseCategoriesCompanion change;
        change.archivedAt = std::optional<QDateTime>(now);
        change.updatedAt = now;
        // The number of changed rows doubles as the existence check: zero means the id is unknown,
        // and the exception leaves before anything is marked for sync. Archiving an archived
        // category again succeeds and moves its time.
        if (update(m_app.db(), m_app.expenseCategories(), change, QStringLiteral("\"id\" = ?"), { categoryId }) == 0)
            throw ExpenseException(QStringLiteral("expenseCategoryMissing"));
        m_ctx.mark(kCategoryKind, categoryId, now);
    });
}

std::vector<NetProfitExpense> netProfitExpenses(const std::vector<ExpenseRow>& rows)
{
    std::vector<NetProfitExpense> out;
    out.reserve(rows.size());
    // Voided rows are passed on with their flag set instead of being dropped, so the output has
    // one entry for each input row and leaves the decision to the calculation.
    for (const ExpenseRow& row : rows)
        out.push_back(NetProfitExpense { row.categoryKey, row.categoryId, row.currencyCode, row.amountMinor,
            row.rateMicros, row.voidedAt.has_value() });
    return out;
}

} // namespace tarlex
