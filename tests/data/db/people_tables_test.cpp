/*
 * Checks the tables for customers, their ledger, shifts, payroll and expenses, together with two
 * rules built on them: closing a shift and summing a customer's balances. Rows are written with
 * their required fields, read back, and compared for defaults, JSON form and printed text. Some
 * tests also pin down what the schema leaves open, such as two default statuses, so that writers
 * know which rules are theirs. The shift tests depend on order: a shift must exist before counts
 * refer to it, and it can be closed once.
 */
#include "../table_fixture.h"

#include "../db_fixtures.h"
#include "core/errors.h"
#include "data/db/db_errors.h"
#include "data/db/table_rules/customer_balance.h"
#include "data/db/table_rules/shift_close.h"

namespace people_tables_test {

using namespace tarlex;
using namespace tarlex::testing;

namespace {

class PeopleTables : public TableTest {
protected:
    // Sets no status; the column default makes the shift open, and that is the state closeShift
    // needs.
    void openShift(const QString& id)
    {
        insert(db(), app().cashierShifts(),
            CashierShiftsCompanion::insert(id, QStringLiteral("s1"), QStringLiteral("m1"), at()));
    }
    // Sorted by currency so that tests can address the rows by index, IQD before USD.
    std::vector<ShiftCountRow> counts(const QString& shift)
    {
        return selectRows(
            db(), app().shiftCashCounts(), QStringLiteral("WHERE shift_id = ? ORDER BY currency_code"), { shift });
    }
};

// Lists the keys in the order toJson wrote them, since ordered_json keeps insertion order; the
// payout test relies on that for the last key.
std::vector<std::string> keysOf(const nlohmann::ordered_json& json)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items())
        keys.push_back(key);
    return keys;
}

TEST_F(PeopleTables, CustomersStatusesAndLedgerTakeTheirDefaults)
{
    insert(db(), app().customers(),
        CustomersCompanion::insert(QStringLiteral("c1"), QStringLiteral("s1"), QStringLiteral("Rawa"), at(), at()));
    const CustomerRow c = selectRows(db(), app().customers()).at(0);
    EXPECT_EQ(c.creditLimitMinor, 0);
    EXPECT_EQ(c.searchText, QString(""));
    EXPECT_EQ(c.syncSeq, 0);
    EXPECT_FALSE(c.phone || c.address || c.creditLimitCurrency || c.note || c.statusId || c.deletedAt);
    // The full text fixes the field order and the form of the values: an absent value prints as
    // null, an empty text as nothing, a time in UTC with milliseconds.
    EXPECT_EQ(c.toString(),
        QStringLiteral("CustomerRow(id: c1, storeId: s1, name: Rawa, phone: null, address: null, creditLimitMinor: 0, "
                       "creditLimitCurrency: null, note: null, statusId: null, searchText: , deletedAt: null, "
                       "syncSeq: 0, createdAt: 2024-03-01 09:30:00.000Z, updatedAt: 2024-03-01 09:30:00.000Z)"));

    insert(db(), app().customerStatuses(),
        CustomerStatusesCompanion::insert(
            QStringLiteral("st1"), QStringLiteral("s1"), QStringLiteral("New"), at(), at()));
    const CustomerStatusRow st = selectRows(db(), app().customerStatuses()).at(0);
    EXPECT_EQ(st.colorKey, QStringLiteral("grey"));
    EXPECT_EQ(st.sortOrder, 0);
    EXPECT_FALSE(st.isDefault);
    EXPECT_FALSE(st.archivedAt);
    // The schema does not keep one default: that is the writers' rule.
    db().execute(QStringLiteral("UPDATE customer_statuses SET is_default = 1"));
    // Adds a second row with the flag set. A unique rule in the schema would refuse it, and the
    // count below would not reach 2.
    insertMinimal(db(), QStringLiteral("customer_statuses"),
        { { QStringLiteral("id"), QStringLiteral("st2") }, { QStringLiteral("is_default"), int64_t { 1 } } });
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM customer_statuses WHERE is_default = 1")), 2);

    // Amounts carry their sign: a payment is booked as -200 and lowers the balance.
    insert(db(), app().customerLedgerEntries(),
        CustomerLedgerEntriesCompanion::insert(QStringLiteral("l1"), QStringLiteral("s1"), QStringLiteral("c1"),
            QStringLiteral("PAYMENT"), QStringLiteral("IQD"), -200, at()));
    const LedgerEntryRow l = selectRows(db(), app().customerLedgerEntries()).at(0);
    EXPECT_EQ(l.amountMinor, -200);
    EXPECT_FALSE(l.rateMicros);
    const auto keys = keysOf(l.toJson());
    EXPECT_EQ(keys.size(), app().customerLedgerEntries().columns().size());
    // An entry takes a single time at insert and has no updatedAt key.
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "updatedAt"), 0);
    // A ledger entry without its currency is refused before SQL, naming the field.
    auto noCurrency = CustomerLedgerEntriesCompanion::insert(QStringLiteral("l2"), QStringLiteral("s1"),
        QStringLiteral("c1"), QStringLiteral("CHARGE"), QStringLiteral("IQD"), 5, at());
    // Starts from a complete entry and withdraws one field, so currencyCode is the single thing
    // the check can object to.
    noCurrency.currencyCode = Value<QString>::absent();
    try {
        insert(db(), app().customerLedgerEntries(), noCurrency);
        FAIL();
    } catch (const InvalidDataError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("currencyCode")));
    }
}

// Every boolean column refuses a value other than 0 and 1, also in a file upgraded from
// the first version.
TEST_F(PeopleTables, BooleanColumnsRefuseOtherValuesInFreshAndUpgradedFiles)
{
    // The fixture writes a file with the schema of version 1 and opening it runs the upgrade, so
    // the loop can hold both files to the same constraints.
    const QString old = m_dir.filePath(QStringLiteral("v1.sqlite"));
    writeSchemaFixture(old, 1);
    auto upgraded = AppDatabase::open(old);
    const std::vector<std::pair<QString, QString>> flags = {
        { QStringLiteral("customer_statuses"), QStringLiteral("is_default") },
        { QStringLiteral("outbox"), QStringLiteral("dirty_again") },
        { QStringLiteral("employees"), QStringLiteral("is_active") },
        { QStringLiteral("expenses"), QStringLiteral("from_drawer") },
    };
    for (Database* file : { &db(), &upgraded->db() }) {
        int64_t n = 0;
        for (const auto& [table, column] : flags) {
            // The init captures copy table and column, because C++17 does not let a lambda capture
            // structured bindings directly.
            const auto values = [&n, table = table, column = column](int64_t flag) {
                std::map<QString, SqlValue> v { { column, flag } };
                // outbox is keyed by entity_id, the other tables by id. Each call takes a new
                // number, so a refusal cannot stem from a repeated key.
                v[table == QLatin1String("outbox") ? QStringLiteral("entity_id") : QStringLiteral("id")]
                    = QStringLiteral("row%1").arg(++n);
                return v;
            };
            EXPECT_THROW(insertMinimal(*file, table, values(2)), DatabaseError) << table.toStdString();
            EXPECT_THROW(insertMinimal(*file, table, values(-1)), DatabaseError) << table.toStdString();
            // The same insert with 1 goes through, which shows that the two refusals above are
            // about the flag and not about another column.
            EXPECT_NO_THROW(insertMinimal(*file, table, values(1))) << table.toStdString();
        }
    }
}

TEST_F(PeopleTables, ShiftsAndCountsTakeTheirDefaults)
{
    openShift(QStringLiteral("sh1"));
    const ShiftRow s = selectRows(db(), app().cashierShifts()).at(0);
    EXPECT_EQ(s.statusKey, QStringLiteral("open"));
    EXPECT_EQ(s.syncSeq, 0);
    EXPECT_FALSE(s.terminalId || s.closedAt || s.notes);
    const auto json = s.toJson();
    // Times go into JSON as milliseconds since the epoch: 1709285400000 is 2024-03-01 09:30 UTC.
    EXPECT_EQ(json.at("openedAt"), 1709285400000);
    EXPECT_TRUE(json.at("closedAt").is_null());

    insert(
        db(), app().shiftCashCounts(), ShiftCashCountsCompanion::insert(QStringLiteral("sh1"), QStringLiteral("IQD")));
    const ShiftCountRow c = counts(QStringLiteral("sh1")).at(0);
    EXPECT_EQ(c.openingMinor + c.expectedMinor + c.countedMinor + c.varianceMinor, 0);
    // Shift and currency together identify a count: a second IQD row for sh1 is refused, and so is
    // a count for a shift that does not exist.
    EXPECT_THROW(insert(db(), app().shiftCashCounts(),
                     ShiftCashCountsCompanion::insert(QStringLiteral("sh1"), QStringLiteral("IQD"))),
        DatabaseError);
    EXPECT_THROW(insert(db(), app().shiftCashCounts(),
                     ShiftCashCountsCompanion::insert(QStringLiteral("nope"), QStringLiteral("IQD"))),
        DatabaseError);

    // The variance is counted minus expected: 30500 - 31000 = -500.
    const ShiftCountRow printed { QStringLiteral("s1"), QStringLiteral("IQD"), 25000, 31000, 30500, -500 };
    EXPECT_EQ(printed.toString(),
        QStringLiteral("ShiftCountRow(shiftId: s1, currencyCode: IQD, openingMinor: 25000, "
                       "expectedMinor: 31000, countedMinor: 30500, varianceMinor: -500)"));
}

TEST_F(PeopleTables, ClosingKeepsTheOpeningCashAndAddsNewCurrencies)
{
    openShift(QStringLiteral("sh1"));
    auto opening = ShiftCashCountsCompanion::insert(QStringLiteral("sh1"), QStringLiteral("IQD"));
    opening.openingMinor = 500;
    insert(db(), app().shiftCashCounts(), opening);

    // Each entry is currency, expected, counted. IQD already has a row, so its opening 500 stays
    // and the variance becomes 700 - 750 = -50. USD has none and gets a new row with opening 0 and
    // variance 25 - 20 = 5.
    EXPECT_TRUE(closeShift(db(), QStringLiteral("sh1"), at(3600000), QStringLiteral("all fine"),
        { { QStringLiteral("IQD"), 750, 700 }, { QStringLiteral("USD"), 20, 25 } }));
    const auto rows = counts(QStringLiteral("sh1"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (ShiftCountRow { QStringLiteral("sh1"), QStringLiteral("IQD"), 500, 750, 700, -50 }));
    EXPECT_EQ(rows[1], (ShiftCountRow { QStringLiteral("sh1"), QStringLiteral("USD"), 0, 20, 25, 5 }));
    const ShiftRow s = selectRows(db(), app().cashierShifts()).at(0);
    EXPECT_EQ(s.statusKey, QStringLiteral("closed"));
    EXPECT_EQ(s.closedAt, at(3600000));
    EXPECT_EQ(s.notes, QStringLiteral("all fine"));
    EXPECT_EQ(s.openedAt, at());

    // A closed or unknown shift is not closed again and its counts stay.
    EXPECT_FALSE(
        closeShift(db(), QStringLiteral("sh1"), at(7200000), std::nullopt, { { QStringLiteral("IQD"), 1, 1 } }));
    // Both refusals are reported as false, not thrown. The amounts 1 and 1 differ from the stored
    // ones, so a write in spite of the refusal would show in the rows compared next.
    EXPECT_FALSE(closeShift(db(), QStringLiteral("nope"), at(), std::nullopt, { { QStringLiteral("IQD"), 1, 1 } }));
    EXPECT_EQ(counts(QStringLiteral("sh1")), rows);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM shift_cash_counts")), 2);

    // A variance beyond int64 refuses the whole close.
    openShift(QStringLiteral("sh2"));
    // The variance would be INT64_MAX - (-2), two beyond the limit. The status read afterwards is
    // still open, so a failed close leaves the shift as it was.
    EXPECT_THROW(
        closeShift(db(), QStringLiteral("sh2"), at(), std::nullopt, { { QStringLiteral("IQD"), -2, INT64_MAX } }),
        RangeError);
    EXPECT_EQ(selectRows(db(), app().cashierShifts(), QStringLiteral("WHERE id = 'sh2'")).at(0).statusKey,
        QStringLiteral("open"));

    // Deleting a shift takes its counts along. That the table ends up empty also shows that the
    // refused close of sh2 left no row.
    remove(db(), app().cashierShifts(), QStringLiteral("id = 'sh1'"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM shift_cash_counts")), 0);
}

TEST_F(PeopleTables, PayrollRowsTakeTheirDefaultsAndJsonForms)
{
    insert(db(), app().employees(),
        EmployeesCompanion::insert(
            QStringLiteral("e1"), QStringLiteral("s1"), QStringLiteral("Karwan"), QStringLiteral("IQD"), at(), at()));
    const EmployeeRow e = selectRows(db(), app().employees()).at(0);
    EXPECT_EQ(e.jobTitle, QStringLiteral("cashier"));
    EXPECT_EQ(e.salaryTypeKey, QStringLiteral("monthly"));
    EXPECT_EQ(e.baseSalaryMinor, 0);
    EXPECT_TRUE(e.isActive);
    EXPECT_FALSE(e.userId || e.phone || e.hireDate || e.deletedAt);
    EXPECT_EQ(e.toJson().size(), app().employees().columns().size());
    // A flag becomes a JSON boolean, although its column holds 0 or 1.
    EXPECT_TRUE(e.toJson().at("isActive").is_boolean());

    insert(db(), app().employeeAdvances(),
        EmployeeAdvancesCompanion::insert(QStringLiteral("a1"), QStringLiteral("s1"), QStringLiteral("e1"),
            QStringLiteral("bonus"), QStringLiteral("IQD"), 100, at(), at()));
    EXPECT_EQ(
        selectRows(db(), app().employeeAdvances()).at(0).toJson().size(), app().employeeAdvances().columns().size());

    for (const char* id : { "p1", "p2" }) // one employee and month twice: the repository refuses it, not the table
        insert(db(), app().salaryPayouts(),
            SalaryPayoutsCompanion::insert(QString::fromLatin1(id), QStringLiteral("s1"), QStringLiteral("e1"),
                QStringLiteral("2024-03"), QStringLiteral("IQD"), at()));
    const SalaryPayoutRow p = selectRows(db(), app().salaryPayouts()).at(0);
    EXPECT_EQ(p.baseMinor + p.bonusesMinor + p.advancesMinor + p.penaltiesMinor + p.netMinor, 0);
    EXPECT_EQ(p.methodKey, QStringLiteral("cash"));
    const auto keys = keysOf(p.toJson());
    EXPECT_EQ(keys.size(), app().salaryPayouts().columns().size());
    EXPECT_EQ(keys.back(), "syncSeq");
    // A payout takes a single time at insert, and neither of the usual two time fields appears
    // among its keys.
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "createdAt") + std::count(keys.begin(), keys.end(), "updatedAt"), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM salary_payouts WHERE employee_id = 'e1'")), 2);
}

TEST_F(PeopleTables, ExpenseRowsTakeTheirDefaultsAndJsonForms)
{
    insert(db(), app().expenses(),
        ExpensesCompanion::insert(QStringLiteral("x1"), QStringLiteral("s1"), QStringLiteral("IQD"), 5000,
            QStringLiteral("2024-03-01"), at(), at()));
    const ExpenseRow x = selectRows(db(), app().expenses()).at(0);
    EXPECT_FALSE(x.fromDrawer);
    EXPECT_EQ(x.syncSeq, 0);
    EXPECT_FALSE(x.categoryKey || x.categoryId || x.rateMicros || x.note || x.shiftId || x.userId || x.voidedAt
        || x.voidedByUserId || x.voidReasonKey || x.voidNote);
    const auto json = x.toJson();
    EXPECT_EQ(json.size(), app().expenses().columns().size());
    EXPECT_EQ(json.at("fromDrawer"), false);
    EXPECT_TRUE(json.at("rateMicros").is_null());
    // The stored row has no rate, so a copy gets one by hand. rateMicros counts millionths:
    // 1310000000 stands for 1310, and JSON carries the integer unchanged.
    ExpenseRow withRate = x;
    withRate.rateMicros = 1310000000;
    EXPECT_EQ(withRate.toJson().at("rateMicros"), 1310000000);

    // Both category columns, or neither: the table takes either.
    auto both = ExpensesCompanion::insert(
        QStringLiteral("x2"), QStringLiteral("s1"), QStringLiteral("IQD"), 1, QStringLiteral("2024-03-01"), at(), at());
    // Both fields are nullable, hence the optional inside the companion's value. No constraint
    // links the two columns, so a writer that wants just one has to see to it.
    both.categoryKey = std::optional<QString>(QStringLiteral("rent"));
    both.categoryId = std::optional<QString>(QStringLiteral("own"));
    EXPECT_NO_THROW(insert(db(), app().expenses(), both));

    insert(db(), app().expenseCategories(),
        ExpenseCategoriesCompanion::insert(
            QStringLiteral("k1"), QStringLiteral("s1"), QStringLiteral("Tea"), at(), at()));
    const ExpenseCategoryRow k = selectRows(db(), app().expenseCategories()).at(0);
    EXPECT_FALSE(k.archivedAt);
    EXPECT_EQ(k.syncSeq, 0);
}

TEST_F(PeopleTables, BalancesAreTheLedgerSumsPerCurrency)
{
    int n = 0;
    // Books one ledger entry. n runs on and gives each entry its own id and time, so a call names
    // just what matters for the sum.
    const auto book = [&](const char* customer, const char* type, const char* currency, int64_t amount) {
        ++n;
        insert(db(), app().customerLedgerEntries(),
            CustomerLedgerEntriesCompanion::insert(QStringLiteral("l%1").arg(n), QStringLiteral("s1"),
                QString::fromLatin1(customer), QString::fromLatin1(type), QString::fromLatin1(currency), amount,
                at(n)));
    };
    book("c1", "CHARGE", "IQD", 500);
    book("c1", "PAYMENT", "IQD", -200);
    book("c1", "CHARGE", "USD", 10);
    book("c2", "CHARGE", "IQD", 99);
    using Balances = std::vector<std::pair<QString, int64_t>>;
    // IQD adds up to 500 - 200 = 300, USD is summed apart, and the 99 of c2 does not count.
    EXPECT_EQ(customerBalances(db(), QStringLiteral("c1")),
        (Balances { { QStringLiteral("IQD"), 300 }, { QStringLiteral("USD"), 10 } }));
    // 300 - 500 = -200: a balance may go below zero and is reported as such.
    book("c1", "ADJUSTMENT", "IQD", -500); // the reversal of the voided charge
    EXPECT_EQ(customerBalances(db(), QStringLiteral("c1")),
        (Balances { { QStringLiteral("IQD"), -200 }, { QStringLiteral("USD"), 10 } }));
    // No entries means an empty list, not a zero in some currency.
    EXPECT_TRUE(customerBalances(db(), QStringLiteral("nobody")).empty());

    // INT64_MAX plus 1 does not fit. The result has to stay at the limit, since a wrapped sum
    // would turn a huge debt into a huge credit.
    book("c3", "OPENING", "IQD", INT64_MAX);
    book("c3", "CHARGE", "IQD", 1);
    // Beyond int64 the sum saturates, it never wraps.
    EXPECT_EQ(customerBalances(db(), QStringLiteral("c3")), (Balances { { QStringLiteral("IQD"), INT64_MAX } }));
}

} // namespace

} // namespace people_tables_test
