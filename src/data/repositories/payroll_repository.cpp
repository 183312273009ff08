#include "data/repositories/payroll_repository.h"

#include "core/ids.h"
#include "data/db/table_access.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>

namespace tarlex {

namespace {

constexpr SyncKind kEmployeeKind = SyncKind::employees;

bool isOneOf(const QString& text, std::initializer_list<const char*> keys)
{
    return std::any_of(keys.begin(), keys.end(), [&text](const char* key) { return text == QLatin1String(key); });
}

} // namespace

PayrollRepository::PayrollRepository(AppDatabase& database, AppClock* clock, const SessionActor* session)
    : m_ctx(database, clock, session)
    , m_app(database)
{
}

void PayrollRepository::require() const
{
    if (checkAccess(m_app, m_ctx.sessionActor(), QStringLiteral("payroll.manage")) != Access::allowed)
        throw PayrollException(kForbidden);
}

bool PayrollRepository::isDay(const QString& text)
{
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("(\\d{4})-(\\d{2})-(\\d{2})")));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return false;
    const int year = match.captured(1).toInt();
    if (year < 2000 || year > 2100)
        return false;
    return QDate(year, match.captured(2).toInt(), match.captured(3).toInt()).isValid();
}

std::optional<EmployeeRow> PayrollRepository::employee(const QString& employeeId)
{
    std::vector<EmployeeRow> rows
        = selectRows(m_app.db(), m_app.employees(), QStringLiteral("WHERE \"id\" = ? LIMIT 1"), { employeeId });
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

std::optional<EmployeeRow> PayrollRepository::liveEmployee(const QString& employeeId)
{
    std::optional<EmployeeRow> row = employee(employeeId);
    if (!row || row->deletedAt)
        return std::nullopt;
    return row;
}

QString PayrollRepository::saveEmployee(const EmployeeDraft& draft)
{
    require();
    Database& db = m_app.db();
    return db.transaction([&] {
        const StoreRow store = requireStore(m_app);
        const QString name = draft.name.trimmed();
        if (name.size() < 2)
            throw PayrollException(QStringLiteral("employeeNameRequired"));
        if (!isOneOf(draft.jobTitle, { "cashier", "manager", "stock_keeper", "cleaner" }))
            throw PayrollException(QStringLiteral("jobTitleUnknown"));
        if (!isOneOf(draft.salaryTypeKey, { "monthly", "daily", "hourly" }))
            throw PayrollException(QStringLiteral("salaryTypeUnknown"));
        if (draft.baseSalaryMinor < 0)
            throw PayrollException(QStringLiteral("amountInvalid"));
        const std::optional<QString> hireDate = blankToNull(draft.hireDate);
        if (hireDate && !isDay(*hireDate))
            throw PayrollException(QStringLiteral("amountInvalid"));
        std::optional<EmployeeRow> stored;
        if (draft.id) {
            stored = liveEmployee(*draft.id);
            if (!stored)
                throw PayrollException(QStringLiteral("employeeMissing"));
        }
        // A salary keeps a currency switched off since it was agreed; a new one takes only a
        // currency the store uses now.
        const bool keepsCurrency = stored && stored->salaryCurrency == draft.salaryCurrency;
        bool allowed = draft.salaryCurrency == store.primaryCurrencyCode;
        for (const StoreCurrencyRow& link :
            selectRows(db, m_app.storeCurrencies(), QStringLiteral("WHERE \"store_id\" = ?"), { store.id })) {
            if (link.currencyCode == draft.salaryCurrency && (keepsCurrency || link.isActive || link.isPrimary))
                allowed = true;
        }
        if (!allowed)
            throw PayrollException(QStringLiteral("currencyUnknown"));
        const QDateTime now = m_ctx.now();
        const QString id = draft.id.value_or(newId(m_ctx.clock()));
        EmployeesCompanion row = EmployeesCompanion::insert(
            id, store.id, name, draft.salaryCurrency, stored ? stored->createdAt : now, now);
        row.userId = stored ? stored->userId : std::nullopt;
        row.phone = blankToNull(draft.phone);
        row.jobTitle = draft.jobTitle;
        row.salaryTypeKey = draft.salaryTypeKey;
        row.baseSalaryMinor = draft.baseSalaryMinor;
        row.hireDate = hireDate;
        row.isActive = draft.isActive;
        row.deletedAt = std::optional<QDateTime>();
        row.syncSeq = stored ? stored->syncSeq : 0;
        insert(db, m_app.employees(), row, InsertMode::insertOrUpdate);
        m_ctx.mark(kEmployeeKind, id, now);
        return id;
    });
}

void PayrollRepository::deleteEmployee(const QString& employeeId)
{
    require();
    m_app.db().transaction([&] {
        if (!liveEmployee(employeeId))
            return;
        const QDateTime now = m_ctx.now();
        EmployeesCompanion change;
        change.isActive = false;
        change.deletedAt = std::optional<QDateTime>(now);
        change.updatedAt = now;
        update(m_app.db(), m_app.employees(), change, QStringLiteral("\"id\" = ?"), { employeeId });
        m_ctx.mark(kEmployeeKind, employeeId, now);
    });
}

Watch<std::optional<EmployeeRow>> PayrollRepository::watchEmployee(
    const QString& employeeId, WatchListener<std::optional<EmployeeRow>> listener)
{
    return std::make_unique<WatchedQuery<std::optional<EmployeeRow>>>(
        m_app.db(), TableSet { m_app.employees().tableName() }, [this, employeeId] { return liveEmployee(employeeId); },
        std::move(listener));
}

Watch<std::vector<EmployeeRow>> PayrollRepository::watchEmployees(WatchListener<std::vector<EmployeeRow>> listener)
{
    return watchRows(m_app.db(), m_app.employees(),
        QStringLiteral("WHERE \"deleted_at\" IS NULL ORDER BY \"is_active\" DESC, \"name\", \"id\""), {},
        std::move(listener));
}

QString PayrollRepository::addEntry(
    int64_t amountMinor, const QString& employeeId, const QString& reason, const QString& typeKey)
{
    if (!isOneOf(typeKey, { "advance", "bonus", "penalty" }))
        throw PayrollException(QStringLiteral("advanceTypeUnknown"));
    if (amountMinor < 1)
        throw PayrollException(QStringLiteral("amountPositive"));
    require();
    Database& db = m_app.db();
    return db.transaction([&] {
        const std::optional<EmployeeRow> worker = liveEmployee(employeeId);
        if (!worker)
            throw PayrollException(QStringLiteral("employeeMissing"));
        const QDateTime now = m_ctx.now();
        const QString id = newId(m_ctx.clock());
        EmployeeAdvancesCompanion row = EmployeeAdvancesCompanion::insert(
            id, worker->storeId, employeeId, typeKey, worker->salaryCurrency, amountMinor, now, now);
        row.reason = blankToNull(reason);
        row.issuedByUserId = m_ctx.session().userId();
        insert(db, m_app.employeeAdvances(), row);
        m_ctx.mark(SyncKind::employeeAdvances, id, now);
        return id;
    });
}

std::vector<EmployeeAdvanceRow> PayrollRepository::entries(const QString& employeeId)
{
    return selectRows(m_app.db(), m_app.employeeAdvances(),
        QStringLiteral("WHERE \"employee_id\" = ? ORDER BY \"created_at\" DESC, \"id\" DESC"), { employeeId });
}

Watch<std::vector<EmployeeAdvanceRow>> PayrollRepository::watchEntries(
    const QString& employeeId, WatchListener<std::vector<EmployeeAdvanceRow>> listener)
{
    return watchRows(m_app.db(), m_app.employeeAdvances(),
        QStringLiteral("WHERE \"employee_id\" = ? ORDER BY \"created_at\" DESC, \"id\" DESC"), { employeeId },
        std::move(listener));
}

Watch<std::vector<EmployeeAdvanceRow>> PayrollRepository::watchOpenEntries(
    WatchListener<std::vector<EmployeeAdvanceRow>> listener)
{
    return watchRows(m_app.db(), m_app.employeeAdvances(),
        QStringLiteral("WHERE \"payout_id\" IS NULL ORDER BY \"created_at\" DESC, \"id\" DESC"), {},
        std::move(listener));
}

PayrollResult PayrollRepository::preview(const EmployeeRow& employee, const std::vector<EmployeeAdvanceRow>& entries)
{
    PayrollInput input;
    input.baseMinor = employee.baseSalaryMinor;
    input.currencyCode = employee.salaryCurrency;
    for (const EmployeeAdvanceRow& row : entries)
        input.entries.push_back(
            PayrollEntry { row.id, row.typeKey, row.currencyCode, row.amountMinor, row.payoutId.has_value() });
    return computePayroll(input);
}

PayoutOutcome PayrollRepository::payout(const QString& employeeId, const QString& month)
{
    require();
    static const QRegularExpression monthForm(
        QRegularExpression::anchoredPattern(QStringLiteral("\\d{4}-(0[1-9]|1[0-2])")));
    Database& db = m_app.db();
    return db.transaction([&] {
        requireStore(m_app);
        if (!monthForm.match(month).hasMatch())
            throw PayrollException(QStringLiteral("monthInvalid"));
        const std::optional<EmployeeRow> worker = liveEmployee(employeeId);
        if (!worker || !worker->isActive)
            throw PayrollException(QStringLiteral("employeeMissing"));
        if (!selectRows(db, m_app.salaryPayouts(),
                QStringLiteral("WHERE \"employee_id\" = ? AND \"month_year\" = ? LIMIT 1"), { employeeId, month })
                 .empty())
            throw PayrollException(QStringLiteral("payoutExists"));
        const std::vector<EmployeeAdvanceRow> open = selectRows(db, m_app.employeeAdvances(),
            QStringLiteral("WHERE \"employee_id\" = ? AND \"payout_id\" IS NULL ORDER BY \"created_at\", \"id\""),
            { employeeId });
        const PayrollResult result = preview(*worker, open);
        const QDateTime now = m_ctx.now();
        const QString id = newId(m_ctx.clock());
        SalaryPayoutsCompanion row
            = SalaryPayoutsCompanion::insert(id, worker->storeId, employeeId, month, result.currencyCode, now);
        row.baseMinor = result.baseMinor;
        row.bonusesMinor = result.bonusesMinor;
        row.advancesMinor = result.advancesMinor;
        row.penaltiesMinor = result.penaltiesMinor;
        row.netMinor = std::max<int64_t>(0, result.netPayableMinor);
        row.methodKey = QStringLiteral("cash");
        row.paidByUserId = m_ctx.session().userId();
        row.syncSeq = 0;
        insert(db, m_app.salaryPayouts(), row);
        // The payout's own record names its entries, so the entries are not marked here.
        for (const std::vector<QString>& slice : chunked(result.appliedEntryIds)) {
            const std::vector<SqlValue> args(slice.begin(), slice.end());
            EmployeeAdvancesCompanion link;
            link.payoutId = std::optional<QString>(id);
            update(db, m_app.employeeAdvances(), link,
                QStringLiteral("\"payout_id\" IS NULL AND \"id\" IN ") + sqlPlaceholders(slice.size()), args);
        }
        m_ctx.mark(SyncKind::salaryPayouts, id, now);
        return PayoutOutcome { result };
    });
}

std::vector<SalaryPayoutRow> PayrollRepository::payouts(const QString& employeeId)
{
    return selectRows(m_app.db(), m_app.salaryPayouts(),
        QStringLiteral("WHERE \"employee_id\" = ? ORDER BY \"month_year\" DESC, \"paid_at\" DESC"), { employeeId });
}

Watch<std::vector<SalaryPayoutRow>> PayrollRepository::watchPayouts(
    const QString& employeeId, WatchListener<std::vector<SalaryPayoutRow>> listener)
{
    return watchRows(m_app.db(), m_app.salaryPayouts(),
        QStringLiteral("WHERE \"employee_id\" = ? ORDER BY \"month_year\" DESC, \"paid_at\" DESC"), { employeeId },
        std::move(listener));
}

std::optional<SalaryPayoutRow> PayrollRepository::payoutById(const QString& payoutId)
{
    std::vector<SalaryPayoutRow> rows
        = selectRows(m_app.db(), m_app.salaryPayouts(), QStringLiteral("WHERE \"id\" = ? LIMIT 1"), { payoutId });
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

std::vector<EmployeeAdvanceRow> PayrollRepository::entriesOfPayout(const QString& payoutId)
{
    return selectRows(m_app.db(), m_app.employeeAdvances(),
        QStringLiteral("WHERE \"payout_id\" = ? ORDER BY \"created_at\", \"id\""), { payoutId });
}

QString PayrollRepository::currentMonth()
{
    return monthKey(m_ctx.now(), timezone());
}

QString PayrollRepository::timezone()
{
    return requireStore(m_app).timezone;
}

} // namespace tarlex
