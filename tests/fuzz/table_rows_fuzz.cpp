// Every generated row reader: `fromJson` of a row's JSON form (pulled records, journals)
// and the mapping of a stored result row. Input: one byte choosing the table, one byte
// choosing the reader (even: JSON, odd: result row), then the reader's input:
//   JSON: the JSON text;
//   result row: per column, one byte for the kind (0 NULL, 1 integer, 2 real, 3 text)
//   followed by eight bytes of the number or the text up to a newline.
// What a reader accepts must survive its own JSON form and its own columns, and equal
// rows must hash alike.

#include "fuzz_target.h"

#include "data/db/db_errors.h"
#include "data/db/generated/schema_catalog.g.h"

#include <array>
#include <cstring>

using namespace tarlex;

namespace {

ResultRow resultRow(const TableSchema& schema, fuzz::Input& in)
{
    std::vector<QString> names;
    std::vector<SqlValue> values;
    for (const ColumnInfo& column : schema.columns) {
        names.push_back(column.sqlName());
        switch (in.byte() % 4) {
        case 0:
            values.emplace_back(std::monostate {});
            break;
        case 1:
            values.emplace_back(in.int64());
            break;
        case 2: {
            const int64_t bits = in.int64();
            double real = 0;
            std::memcpy(&real, &bits, sizeof real);
            values.emplace_back(real);
            break;
        }
        default:
            values.emplace_back(fuzz::text(in.line()));
        }
    }
    return ResultRow(std::move(names), std::move(values));
}

ResultRow resultRow(const SqlColumns& columns)
{
    std::vector<QString> names;
    std::vector<SqlValue> values;
    for (const SqlColumn& column : columns) {
        names.push_back(column.name);
        values.push_back(column.value);
    }
    return ResultRow(std::move(names), std::move(values));
}

template <class Table> void checkRow(const Table& table, const typename Table::Row& row)
{
    const char* name = Table::schema().name;
    const auto again = Table::Row::fromJson(row.toJson());
    if (again != row)
        fuzz::fail("table_rows", QStringLiteral("%1: the row does not survive its JSON form").arg(QLatin1String(name)));
    if (again.hash() != row.hash())
        fuzz::fail("table_rows", QStringLiteral("%1: equal rows hash differently").arg(QLatin1String(name)));
    if (table.map(resultRow(row.toColumns())) != row)
        fuzz::fail("table_rows", QStringLiteral("%1: the row does not survive its columns").arg(QLatin1String(name)));
}

template <class Table> void readTable(bool asJson, fuzz::Input& in)
{
    const Table table;
    if (asJson) {
        const auto json = nlohmann::ordered_json::parse(in.rest(), nullptr, /*allow_exceptions=*/false);
        if (json.is_discarded())
            return;
        std::optional<typename Table::Row> row;
        try {
            row = Table::Row::fromJson(json);
        } catch (const RowJsonError&) {
            return;
        }
        checkRow(table, *row);
    } else {
        std::optional<typename Table::Row> row;
        try {
            row = table.map(resultRow(Table::schema(), in));
        } catch (const RowMappingError&) {
            return;
        }
        checkRow(table, *row);
    }
}

struct TableReader {
    const TableSchema& (*schema)();
    void (*read)(bool asJson, fuzz::Input& in);
};

template <class Table> constexpr TableReader reader()
{
    return { &Table::schema, &readTable<Table> };
}

// In schema order; checked against the schema catalogue on every run, so a new table
// that is missing here fails the corpus replay.
constexpr std::array kReaders { reader<StoresTable>(), reader<CurrenciesTable>(), reader<StoreCurrenciesTable>(),
    reader<ExchangeRatesTable>(), reader<MembersTable>(), reader<TerminalsTable>(), reader<CategoriesTable>(),
    reader<BrandsTable>(), reader<StoreUnitsTable>(), reader<ProductsTable>(), reader<ProductPricesTable>(),
    reader<ProductBarcodesTable>(), reader<StockLotsTable>(), reader<StockMovementsTable>(), reader<CustomersTable>(),
    reader<CustomerStatusesTable>(), reader<CustomerLedgerEntriesTable>(), reader<CashierShiftsTable>(),
    reader<ShiftCashCountsTable>(), reader<OrdersTable>(), reader<OrderItemsTable>(), reader<OrderPaymentsTable>(),
    reader<OrderVoidsTable>(), reader<KvEntriesTable>(), reader<OutboxTable>(), reader<HeldCartsTable>(),
    reader<ServiceAreasTable>(), reader<RestaurantTablesTable>(), reader<AreaFixturesTable>(),
    reader<ReservationsTable>(), reader<TableRoundsTable>(), reader<TableLineChangesTable>(), reader<EmployeesTable>(),
    reader<EmployeeAdvancesTable>(), reader<SalaryPayoutsTable>(), reader<ExpenseCategoriesTable>(),
    reader<ExpensesTable>(), reader<PromotionsTable>(), reader<PromotionItemsTable>(), reader<PromotionCodesTable>() };

void checkReaderList()
{
    const auto& schemas = allTableSchemas();
    if (schemas.size() != kReaders.size())
        fuzz::fail("table_rows", QStringLiteral("%1 tables, %2 readers").arg(schemas.size()).arg(kReaders.size()));
    for (size_t i = 0; i < schemas.size(); ++i)
        if (schemas[i] != &kReaders[i].schema())
            fuzz::fail(
                "table_rows", QStringLiteral("reader %1 is not for %2").arg(i).arg(QLatin1String(schemas[i]->name)));
}

} // namespace

TARLEX_FUZZ_TARGET(table_rows)
{
    static const bool listChecked = (checkReaderList(), true);
    (void)listChecked;
    fuzz::Input in(data, size);
    const TableReader& reader = kReaders[in.byte() % kReaders.size()];
    const bool asJson = in.byte() % 2 == 0;
    reader.read(asJson, in);
}
