/*
 * Saves, deletes, reads and watches the employees on the payroll. Both writes first demand the
 * payroll right and then work in one transaction: a save checks the whole draft against the store
 * and the stored row before it writes a full row, while a delete stamps the row and keeps it. A
 * completed write ends by marking the employee for sync with the same time it put in the row. The
 * watches deliver live employees, whereas the plain lookup by id also finds deleted ones.
 */
#include "data/repositories/employee_repository.h"

#include "core/ids.h"
#include "data/db/table_access.h"

#include <QDate>
#include <QRegularExpression>

namespace tarlex {

namespace {

// "YYYY-MM-DD" of a real calendar day in the years 2000 to 2100.
bool isDay(const QString& text)
{
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("(\\d{4})-(\\d{2})-(\\d{2})")));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return false;
    const int year = match.captured(1).toInt();
    if (year < 2000 || year > 2100)
        return false;
    // The pattern alone lets impossible days through: "2023-02-29" has the right form and year,
    // but QDate finds no such day, while "2024-02-29" is valid.
    return QDate(year, match.captured(2).toInt(), match.captured(3).toInt()).isValid();
}

} // namespace

EmployeeRepository::EmployeeRepository(AppDatabase& database, AppClock* clock, const SessionActor* session)
    : m_ctx(database, clock, session)
    , m_app(database)
{
}

std::optional<EmployeeRow> EmployeeRepository::employee(const QString& employeeId)
{
    return employeeRow(m_app, employeeId);
}

// With an id the draft edits that employee, without one it adds a new one; either way the id of
// the written row is returned. All checks come before the insert, so a refused draft writes
// nothing.
QString EmployeeRepository::saveEmployee(const EmployeeDraft& draft)
{
    requirePayrollManage(m_ctx);
    Database& db = m_app.db();
    return db.transaction([&] {
        const StoreRow store = requireStore(m_app);
        const QString name = draft.name.trimmed();
        // The length is taken after trimming, so " A " counts as one character and is refused.
        if (name.size() < 2)
            throw PayrollException(QStringLiteral("employeeNameRequired"));
        if (!isPayrollKey(draft.jobTitle, { "cashier", "manager", "stock_keeper", "cleaner" }))
            throw PayrollException(QStringLiteral("jobTitleUnknown"));
        if (!isPayrollKey(draft.salaryTypeKey, { "monthly", "daily", "hourly" }))
            throw PayrollException(QStringLiteral("salaryTypeUnknown"));
        // Zero is accepted; only a negative salary is refused.
        if (draft.baseSalaryMinor < 0)
            throw PayrollException(QStringLiteral("amountInvalid"));
        const std::optional<QString> hireDate = blankToNull(draft.hireDate);
        if (hireDate && !isDay(*hireDate))
            throw PayrollException(QStringLiteral("amountInvalid"));
        std::optional<EmployeeRow> stored;
        // An id must name a live employee. A save can therefore neither bring back a deleted
        // employee nor create one under an id the caller made up.
        if (draft.id) {
            stored = liveEmployee(m_app, *draft.id);
            if (!stored)
                throw PayrollException(QStringLiteral("employeeMissing"));
        }
        // A salary keeps a currency switched off since it was agreed; a new one takes only a
        // currency the store uses now.
        const bool keepsCurrency = stored && stored->salaryCurrency == draft.salaryCurrency;
        bool allowed = draft.salaryCurrency == store.primaryCurrencyCode;
        for (const StoreCurrencyRow& link :
            selectRows(db, m_app.storeCurrencies(), QStringLiteral("WHERE \"store_id\" = ?"), { store.id })) {
            // Say the store has switched off USD: an employee already paid in USD can still be
            // saved in it, but a new employee, or one moving over from EUR, is refused. Even a
            // kept currency needs its link row here unless it is the primary one.
            if (link.currencyCode == draft.salaryCurrency && (keepsCurrency || link.isActive || link.isPrimary))
                allowed = true;
        }
        if (!allowed)
            throw PayrollException(QStringLiteral("currencyUnknown"));
        const QDateTime now = m_ctx.now();
        const QString id = draft.id.value_or(newId(m_ctx.clock()));
        EmployeesCompanion row = EmployeesCompanion::insert(
            id, store.id, name, draft.salaryCurrency, stored ? stored->createdAt : now, now);
        // The upsert writes a full row and the draft carries neither the linked user nor the sync
        // sequence, so both are taken from the stored row, as the creation time is above. Without
        // this an edit would reset them.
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
        m_ctx.mark(SyncKind::employees, id, now);
        return id;
    });
}

void EmployeeRepository::deleteEmployee(const QString& employeeId)
{
    requirePayrollManage(m_ctx);
    m_app.db().transaction([&] {
        // An already deleted employee ends here too, so a second delete does not move the first
        // deletion time.
        if (!liveEmployee(m_app, employeeId))
            return;
        const QDateTime now = m_ctx.now();
        EmployeesCompanion change;
        change.isActive = false;
        change.deletedAt = std::optional<QDateTime>(now);
        change.updatedAt = now;
        update(m_app.db(), m_app.employees(), change, QStringLiteral("\"id\" = ?"), { employeeId });
        m_ctx.mark(SyncKind::employees, employeeId, now);
    });
}

// The result goes through liveEmployee, so a deletion shows up as an empty optional. The query
// keeps a pointer to this repository, which must outlive the watch; the id is copied.
Watch<std::optional<EmployeeRow>> EmployeeRepository::watchEmployee(
    const QString& employeeId, WatchListener<std::optional<EmployeeRow>> listener)
{
    return std::make_unique<WatchedQuery<std::optional<EmployeeRow>>>(
        m_app.db(), TableSet { m_app.employees().tableName() },
        [this, employeeId] { return liveEmployee(m_app, employeeId); }, std::move(listener));
}

Watch<std::vector<EmployeeRow>> EmployeeRepository::watchEmployees(WatchListener<std::vector<EmployeeRow>> listener)
{
    // Active employees sort first because 1 comes before 0 in descending order; the id settles
    // equal names so that the order stays the same between runs.
    return watchRows(m_app.db(), m_app.employees(),
        QStringLiteral("WHERE \"deleted_at\" IS NULL ORDER BY \"is_active\" DESC, \"name\", \"id\""), {},
        std::move(listener));
}

} // namespace tarlex
