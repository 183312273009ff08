/*
 * Books advances, bonuses and penalties for employees, settles them in monthly salary payouts and
 * reads both back. An entry is open while its payout_id is null. A payout gathers the employee's
 * open entries, has preview() work out the amounts, stores them and writes its own id into the
 * entries it applied, which closes them. Each of the two writers does its reads, writes and sync
 * mark in one transaction, so a refusal part way leaves nothing behind.
 */
#include "data/repositories/payroll_repository.h"

#include "core/ids.h"
#include "data/db/table_access.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>

namespace tarlex {

PayrollRepository::PayrollRepository(AppDatabase& database, AppClock* clock, const SessionActor* session)
    : m_ctx(database, clock, session)
    , m_app(database)
{
}

// The key and the amount are checked before the right, so a wrong one is refused with its own code
// whoever is signed in. The employee is read inside the transaction that inserts the entry.
QString PayrollRepository::addEntry(
    int64_t amountMinor, const QString& employeeId, const QString& reason, const QString& typeKey)
{
    if (!isPayrollKey(typeKey, { "advance", "bonus", "penalty" }))
        throw PayrollException(QStringLiteral("advanceTypeUnknown"));
    // The kind of entry is told by its key, never by a sign: 1 is the smallest amount, 0 and below
    // are refused.
    if (amountMinor < 1)
        throw PayrollException(QStringLiteral("amountPositive"));
    requirePayrollManage(m_ctx);
    Database& db = m_app.db();
    return db.transaction([&] {
        // An inactive employee is accepted here but refused by payout(), so such an entry stays
        // open until the employee is active again.
        const std::optional<EmployeeRow> worker = liveEmployee(m_app, employeeId);
        if (!worker)
            throw PayrollException(QStringLiteral("employeeMissing"));
        const QDateTime now = m_ctx.now();
        const QString id = newId(m_ctx.clock());
        // The entry takes the salary currency of this moment and keeps it when the employee's
        // currency changes later, which is why preview() hands over a currency with each entry.
        EmployeeAdvancesCompanion row = EmployeeAdvancesCompanion::insert(
            id, worker->storeId, employeeId, typeKey, worker->salaryCurrency, amountMinor, now, now);
        row.reason = blankToNull(reason);
        row.issuedByUserId = m_ctx.session().userId();
        insert(db, m_app.employeeAdvances(), row);
        m_ctx.mark(SyncKind::employeeAdvances, id, now);
        return id;
    });
}

// The id settles the order of entries created at the same time, so the list does not shift between
// reads.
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

// Open entries of all employees, as there is no filter on the employee.
Watch<std::vector<EmployeeAdvanceRow>> PayrollRepository::watchOpenEntries(
    WatchListener<std::vector<EmployeeAdvanceRow>> listener)
{
    return watchRows(m_app.db(), m_app.employeeAdvances(),
        QStringLiteral("WHERE \"payout_id\" IS NULL ORDER BY \"created_at\" DESC, \"id\" DESC"), {},
        std::move(listener));
}

// Works only on the rows it is given and writes nothing, so a screen can show the same figures
// that payout() would store. Entries already paid may be among them, as each is passed with a flag
// that says so.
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
    requirePayrollManage(m_ctx);
    // The whole text must fit: "2024-05" passes, "2024-5" and "2024-13" do not. The fixed width
    // also lets month_year sort as text in calendar order.
    static const QRegularExpression monthForm(
        QRegularExpression::anchoredPattern(QStringLiteral("\\d{4}-(0[1-9]|1[0-2])")));
    Database& db = m_app.db();
    return db.transaction([&] {
        requireStore(m_app);
        if (!monthForm.match(month).hasMatch())
            throw PayrollException(QStringLiteral("monthInvalid"));
        const std::optional<EmployeeRow> worker = liveEmployee(m_app, employeeId);
        if (!worker || !worker->isActive)
            throw PayrollException(QStringLiteral("employeeMissing"));
        // One payout for each employee and month, looked up in the same transaction as the insert
        // below.
        if (!selectRows(db, m_app.salaryPayouts(),
                QStringLiteral("WHERE \"employee_id\" = ? AND \"month_year\" = ? LIMIT 1"), { employeeId, month })
                 .empty())
            throw PayrollException(QStringLiteral("payoutExists"));
        // The entries are not limited to the month being paid: one left open in March is gathered
        // by the payout for May.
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
        // The stored net never goes below zero: a computed -300 is stored as 0, while the result
        // handed back keeps the computed figure.
        row.netMinor = std::max<int64_t>(0, result.netPayableMinor);
        row.methodKey = QStringLiteral("cash");
        row.paidByUserId = m_ctx.session().userId();
        row.syncSeq = 0;
        insert(db, m_app.salaryPayouts(), row);
        // The payout's own record names its entries, so the entries are not marked here.
        for (const std::vector<QString>& slice : chunked(result.appliedEntryIds)) {
            // The ids go in slices because SQLite limits the parameters of one statement. Only
            // applied entries are linked; one that the computation left out keeps its null
            // payout_id and is gathered again by the next payout.
            const std::vector<SqlValue> args(slice.begin(), slice.end());
            EmployeeAdvancesCompanion link;
            link.payoutId = std::optional<QString>(id);
            // The null condition keeps an entry that already belongs to a payout from being moved
            // to this one.
            update(db, m_app.employeeAdvances(), link,
                QStringLiteral("\"payout_id\" IS NULL AND \"id\" IN ") + sqlPlaceholders(slice.size()), args);
        }
        m_ctx.mark(SyncKind::salaryPayouts, id, now);
        return PayoutOutcome { result };
    });
}

// Latest month first; paid_at decides only between rows of the same month.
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

// Takes the connection and the tables from the caller, so the read is not tied to the repository's
// own connection; payoutById() passes that one.
std::optional<SalaryPayoutRow> readPayout(Database& db, const SchemaTables& tables, const QString& payoutId)
{
    std::vector<SalaryPayoutRow> rows
        = selectRows(db, tables.salaryPayouts(), QStringLiteral("WHERE \"id\" = ? LIMIT 1"), { payoutId });
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

// Oldest first, the order in which payout() gathered them.
std::vector<EmployeeAdvanceRow> readPayoutEntries(Database& db, const SchemaTables& tables, const QString& payoutId)
{
    return selectRows(db, tables.employeeAdvances(),
        QStringLiteral("WHERE \"payout_id\" = ? ORDER BY \"created_at\", \"id\""), { payoutId });
}

std::optional<SalaryPayoutRow> PayrollRepository::payoutById(const QString& payoutId)
{
    return readPayout(m_app.db(), m_app, payoutId);
}

std::vector<EmployeeAdvanceRow> PayrollRepository::entriesOfPayout(const QString& payoutId)
{
    return readPayoutEntries(m_app.db(), m_app, payoutId);
}

// The month is that of the store's time zone: 22:30 UTC on 31 January is already February for a
// store at UTC+3.
QString PayrollRepository::currentMonth()
{
    return monthKey(m_ctx.now(), timezone());
}

QString PayrollRepository::timezone()
{
    return requireStore(m_app).timezone;
}

} // namespace tarlex
