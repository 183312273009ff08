// The exact wire text of every pushed kind and the exact values read from a pulled record of
// every kind, recorded once: any change to how records are written or read shows up here.

#include "data/sync/back_office_records.h"
#include "data/sync/catalog_records.h"
#include "data/sync/floor_plan_records.h"
#include "data/sync/order_records.h"
#include "data/sync/people_records.h"
#include "data/sync/promotion_records.h"
#include "data/sync/push_records.h"
#include "data/sync/reference_records.h"
#include "data/sync/table_records.h"

#include "support/test_paths.h"

#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace wire_forms_test {

using namespace tarlex;
using Json = nlohmann::ordered_json;

namespace {

// A row whose every column holds a value of its kind that differs from the column's default
// and from the other columns' values; with `nulls`, every nullable column is null instead.
template <class Table> typename Table::Row filled(bool nulls = false, int salt = 0)
{
    // The row is assembled as JSON and handed to the row's own fromJson, so one template serves
    // every table from its schema alone, and a new column is filled without a change here.
    Json j = Json::object();
    // The salt shifts the numbering: the third column as an integer is 1000 + 3 * 7 = 1021 with
    // salt 0 and 1028 with salt 1. Booleans and the fixed JSON shapes do not change with it, so
    // callers set by hand the fields that must differ.
    int n = salt;
    for (const ColumnInfo& c : Table::schema().columns) {
        // Counted before the null check, so a null column still uses up its number and the
        // remaining columns hold the same values with and without nulls.
        ++n;
        const std::string field = c.field;
        // Checked ahead of the converter, so a nullable column of any kind becomes null, while a
        // column that is not nullable keeps its filled value.
        if (nulls && c.nullable) {
            j[field] = nullptr;
            continue;
        }
        switch (c.converter) {
        case ConverterKind::utcMillis:
            // Each step is one hour and 7 ms, so columns differ in the milliseconds as well as the
            // hour: the first column at salt 0 is 10:30:00.007 UTC.
            j[field] = int64_t { 1709285400000 } + n * 3600007;
            break;
        case ConverterKind::jsonMap:
            // nlohmann turns a brace list of pairs that each start with a string into an object,
            // so this is a map with two keys and not an array of arrays.
            j[field] = Json { { "note", field }, { "level", n } };
            break;
        case ConverterKind::i18n:
            // The Arabic letter puts text outside ASCII into the record; dump writes it as UTF-8
            // and does not escape it.
            j[field] = Json { { "ar", "ع-" + field }, { "en", "en-" + field } };
            break;
        case ConverterKind::printStations:
            j[field] = Json::array({ Json { { "id", "ps" }, { "name", "Bar" }, { "autoPrint", false } } });
            break;
        case ConverterKind::discountPolicy:
            j[field] = Json { { "allowed", false }, { "maxPercentBp", 1500 }, { "maxPerDay", 3 } };
            break;
        case ConverterKind::fulfillment:
            j[field] = Json { { "type", "delivery" }, { "name", "Sara" }, { "phone", "0750" }, { "address", "Erbil" } };
            break;
        case ConverterKind::none:
            // A boolean takes the opposite of its default: false where the default literal is "1",
            // true where it is anything else or absent. A field dropped on the way and refilled by
            // its default would therefore show.
            if (c.type == SqlType::boolean)
                j[field] = !(c.defaultLiteral && std::string(c.defaultLiteral) == "1");
            else if (c.type == SqlType::integer)
                j[field] = 1000 + n * 7;
            else
                j[field] = field + "-" + std::to_string(n);
            break;
        }
    }
    return Table::Row::fromJson(j);
}

QDateTime now()
{
    // 2024-03-08 12:13:20.123 UTC. It is fixed because it can end up in the compared text, where a
    // real clock would change the result on every run.
    return QDateTime::fromMSecsSinceEpoch(1709900000123, QTimeZone::utc());
}

std::string dumped(const Json& record)
{
    // ordered_json keeps keys in the order they were added, so the comparison covers key order as
    // well as the values.
    return record.dump();
}

// Lets a pull case that has already joined several parts into a string go through the same add
// helper as one that returns a single value.
std::string text(const std::string& value)
{
    return value;
}

// The trailing return type removes this overload for types without toString, so strings and
// vectors fall to the other two and do not make the call ambiguous.
template <class Companion> auto text(const Companion& c) -> decltype(c.toString().toStdString())
{
    return c.toString().toStdString();
}

// Each element ends with a semicolon inside brackets, so an empty list reads as "[]" and differs
// from an absent one, which callers print as words.
template <class Companion> std::string text(const std::vector<Companion>& list)
{
    std::string out = "[";
    for (const Companion& c : list)
        out += c.toString().toStdString() + ";";
    return out + "]";
}

// Takes the record by value, so the caller's copy stays as it was. An existing key is overwritten
// in its old place and a new one is appended. The merge is shallow: a nested object is replaced
// whole.
Json merged(Json record, const Json& extra)
{
    for (const auto& [key, value] : extra.items())
        record[key] = value;
    return record;
}

// The 250 ms are there so that a reader that cut times to whole seconds would change the recorded
// value.
const Json kTime = "2024-03-01T09:30:00.250Z";
// Differs from what filled produces, where text is the field name, a dash and a number, so a store
// id taken from this argument can be told from one out of a filled row.
const QString kStore = QStringLiteral("s9");

// The name is the key into the recorded texts, so renaming a case means renaming its entry. The
// work is deferred: actual runs only when expectRecorded calls it.
struct Case {
    std::string name;
    std::function<std::string()> actual;
};

// Push cases: each kind from a filled row and from one with every nullable column null.
std::vector<Case> pushCases()
{
    const auto order = [](bool nulls) { return filled<OrdersTable>(nulls); };
    // Two lines with different salts. The second is given a sortOrder one below the first, so the
    // list arrives against its sort order and the recorded text fixes which order the push writes.
    // It also has a pack quantity of 1, a custom pack name and no promotion discount.
    const auto items = [](bool nulls) {
        OrderItemRow a = filled<OrderItemsTable>(nulls, 1);
        OrderItemRow b = filled<OrderItemsTable>(nulls, 2);
        b.id = QStringLiteral("line-b");
        b.sortOrder = a.sortOrder - 1;
        b.packQty = 1;
        b.packNameKey = QStringLiteral("custom");
        b.promoDiscountMinor = 0;
        return std::vector<OrderItemRow> { a, b };
    };
    // The salts 0 and 3 make amounts and times differ; the id is set by hand so the two payments
    // stay distinct whatever filled gives.
    const auto payments = [](bool nulls) {
        OrderPaymentRow b = filled<OrderPaymentsTable>(nulls, 3);
        b.id = QStringLiteral("pay-b");
        return std::vector<OrderPaymentRow> { filled<OrderPaymentsTable>(nulls), b };
    };
    // The second price and the second barcode get keys that sort ahead of the filled ones, "AAA"
    // and "000", although they are passed last, so the text shows the order in which they are
    // written.
    const auto product = [](bool nulls, ProductPushGroups groups) {
        ProductRow p = filled<ProductsTable>(nulls);
        p.defaultSaleUnit = QStringLiteral("mid");
        ProductPriceRow b = filled<ProductPricesTable>(nulls, 4);
        b.currencyCode = QStringLiteral("AAA");
        ProductBarcodeRow c = filled<ProductBarcodesTable>(nulls, 5);
        c.barcode = QStringLiteral("000");
        return productToPush(
            p, { filled<ProductPricesTable>(nulls), b }, { filled<ProductBarcodesTable>(nulls), c }, groups);
    };
    std::vector<Case> cases;
    for (const bool nulls : { false, true }) {
        // This helper refers to cases and nulls by reference and is used only within one pass of
        // the loop. What it stores copies push, and the lambdas passed in copy nulls and the
        // builders, because the cases outlive the loop and this function.
        const auto add = [&](const char* name, std::function<Json()> push) {
            cases.push_back({ std::string(name) + (nulls ? " with nulls" : ""), [push] { return dumped(push()); } });
        };
        add("customer", [=] { return customerToPush(filled<CustomersTable>(nulls)); });
        // The same row as the case before, with the flag off, so the two recorded texts differ
        // only by what that flag controls.
        add("customer without status", [=] { return customerToPush(filled<CustomersTable>(nulls), false); });
        add("customer status", [=] { return customerStatusToPush(filled<CustomerStatusesTable>(nulls)); });
        add("ledger entry", [=] { return ledgerEntryToPush(filled<CustomerLedgerEntriesTable>(nulls)); });
        // The second count has the currency "AAA", which sorts ahead of the filled one although it
        // is passed last.
        add("shift", [=] {
            ShiftCountRow b = filled<ShiftCashCountsTable>(nulls, 2);
            b.currencyCode = QStringLiteral("AAA");
            return shiftToPush(filled<CashierShiftsTable>(nulls), { filled<ShiftCashCountsTable>(nulls), b });
        });
        add("expense", [=] { return expenseToPush(filled<ExpensesTable>(nulls)); });
        add("expense category", [=] { return expenseCategoryToPush(filled<ExpenseCategoriesTable>(nulls)); });
        add("employee", [=] { return employeeToPush(filled<EmployeesTable>(nulls)); });
        add("employee advance", [=] { return employeeAdvanceToPush(filled<EmployeeAdvancesTable>(nulls)); });
        // The advance ids are passed as a2, a1, out of order, so the text records whether the push
        // keeps or sorts them.
        add("salary payout", [=] {
            return salaryPayoutToPush(
                filled<SalaryPayoutsTable>(nulls), { QStringLiteral("a2"), QStringLiteral("a1") });
        });
        add("product", [=] { return product(nulls, {}); });
        // This case and the next two switch off one group each while the other two stay on. The
        // product's sale unit is "mid" in all of them, so the first one also covers a default unit
        // whose own group is left out.
        add("product without mid", [=] { return product(nulls, { false, true, true }); });
        add("product without pack", [=] { return product(nulls, { true, false, true }); });
        add("product without unit", [=] { return product(nulls, { true, true, false }); });
        add("store unit", [=] { return storeUnitToPush(filled<StoreUnitsTable>(nulls)); });
        add("brand", [=] { return brandToPush(filled<BrandsTable>(nulls)); });
        add("category", [=] { return categoryToPush(filled<CategoriesTable>(nulls)); });
        add("stock lot", [=] { return stockLotToPush(filled<StockLotsTable>(nulls)); });
        add("stock movement", [=] { return stockMovementToPush(filled<StockMovementsTable>(nulls)); });
        add("floor area", [=] { return floorAreaToPush(filled<ServiceAreasTable>(nulls)); });
        add("floor table", [=] { return floorTableToPush(filled<RestaurantTablesTable>(nulls)); });
        add("floor fixture", [=] { return floorFixtureToPush(filled<AreaFixturesTable>(nulls)); });
        add("reservation", [=] { return reservationToPush(filled<ReservationsTable>(nulls)); });
        add("order", [=] { return orderToPush(order(nulls), items(nulls), payments(nulls)); });
        // Uses the first line with its sort order; the next case uses the second line without it,
        // which is also the line with a pack quantity of 1.
        add("order line with sort order", [=] { return orderLineToPush(items(nulls).at(0), true); });
        add("order line without sort order", [=] { return orderLineToPush(items(nulls).at(1), false); });
        add("pack item", [=] { return packItemToPush(items(nulls).at(0)); });
        add("payment", [=] { return paymentToPush(payments(nulls).at(0)); });
        add("promotion", [=] {
            return promotionToPush(filled<PromotionsTable>(nulls), { QStringLiteral("p2"), QStringLiteral("p1") });
        });
        // The flag is cleared by hand, since filled gives one fixed value for it, and the product
        // list is empty, which covers both at once.
        add("promotion without code", [=] {
            PromotionRow row = filled<PromotionsTable>(nulls);
            row.requiresCode = false;
            return promotionToPush(row, {});
        });
        add("promotion code", [=] { return promotionCodeToPush(filled<PromotionCodesTable>(nulls)); });
        // The function takes the time as an argument, so the fixed now() keeps its text the same
        // on every run.
        add("store currency", [=] { return storeCurrencyToPush(filled<StoreCurrenciesTable>(nulls), now()); });
        add("exchange rate", [=] { return exchangeRateToPush(filled<ExchangeRatesTable>(nulls)); });
        add("member pin", [=] { return memberPinToPush(filled<MembersTable>(nulls)); });
        // Flips whatever value filled chose, so this case and the one before cover both values of
        // withoutPin, even if the column's default changes.
        add("member pin without pin", [=] {
            MemberRow row = filled<MembersTable>(nulls);
            row.withoutPin = !row.withoutPin;
            return memberPinToPush(row);
        });
        // The two flags are both on here and both off in the next case, on the same row.
        add("member", [=] { return memberToPush(filled<MembersTable>(nulls), true, true); });
        add("member without pin and policy", [=] { return memberToPush(filled<MembersTable>(nulls), false, false); });
        add("kitchen done", [=] { return kitchenDoneToPush(filled<TableRoundsTable>(nulls)); });
        add("void", [=] { return voidToPush(filled<OrderVoidsTable>(nulls)); });
        add("expense void", [=] { return expenseVoidToPush(filled<ExpensesTable>(nulls)); });
        add("table round",
            [=] { return tableRoundToPush(filled<TableRoundsTable>(nulls), order(nulls), items(nulls)); });
        // The settlement id and the round ids come as arguments and not from a row; the round ids
        // are again out of order.
        add("table settlement", [=] {
            return tableSettlementToPush(QStringLiteral("settle-1"), order(nulls), payments(nulls),
                { QStringLiteral("r2"), QStringLiteral("r1") });
        });
        add("table line change", [=] { return tableLineChangeToPush(filled<TableLineChangesTable>(nulls)); });
    }
    return cases;
}

// Pull cases: each kind from the full record the push writes, with the keys only a pull
// carries, and from the least record a pull accepts.
std::vector<Case> pullCases()
{
    std::vector<Case> cases;
    // Runs the pull and turns its result into text through whichever overload of text fits. The
    // pull is copied into the case, and the lambdas below copy seq and least, so nothing refers to
    // this function's locals after it returns.
    const auto add = [&](const char* name, auto pull) { cases.push_back({ name, [pull] { return text(pull()); } }); };
    // 2^53 + 1, the first whole number a double cannot hold. Passing through a double would turn
    // it into 9007199254740992 and change the recorded text. It is sent as a string here.
    const Json seq = { { "syncSeq", "9007199254740993" } };
    // Kinds that accept this as it is need nothing else; the others merge in the further keys they
    // require or spell out their own least record.
    const Json least = { { "id", "m1" }, { "createdAt", kTime }, { "updatedAt", kTime } };

    add("customer", [=] { return customerFromPull(merged(customerToPush(filled<CustomersTable>()), seq), kStore); });
    add("least customer", [=] { return customerFromPull(least, kStore); });
    add("customer status", [=] {
        return customerStatusFromPull(merged(customerStatusToPush(filled<CustomerStatusesTable>()), seq), kStore);
    });
    add("least customer status", [=] { return customerStatusFromPull(least, kStore); });
    add("ledger entry", [=] {
        return ledgerEntryFromPull(merged(ledgerEntryToPush(filled<CustomerLedgerEntriesTable>()), seq), kStore);
    });
    add("least ledger entry", [=] {
        return ledgerEntryFromPull(
            merged(least, { { "customerId", "c1" }, { "typeKey", "payment" }, { "currencyCode", "IQD" } }), kStore);
    });
    // The pull gives a shift and its counts separately, so both are joined into one text and
    // neither can change unnoticed.
    add("shift", [=] {
        const PulledShift s = shiftFromPull(
            merged(shiftToPush(filled<CashierShiftsTable>(), { filled<ShiftCashCountsTable>() }), seq), kStore);
        return s.shift.toString().toStdString() + text(s.counts);
    });
    // Has no updatedAt, and its single count names only a currency, so the text records what the
    // reader fills in for the amounts.
    add("least shift", [=] {
        const PulledShift s = shiftFromPull(Json { { "id", "m1" }, { "userId", "u1" }, { "openedAt", kTime },
                                                { "counts", Json::array({ Json { { "currencyCode", "USD" } } }) } },
            kStore);
        return s.shift.toString().toStdString() + text(s.counts);
    });
    // The void fields are added by hand with values unlike the filled ones, so the text shows that
    // they were read from this record.
    add("expense", [=] {
        return expenseFromPull(
            merged(expenseToPush(filled<ExpensesTable>()),
                merged(seq,
                    { { "updatedAt", "2024-03-02T10:00:00.000Z" }, { "voidedAt", "2024-03-03T10:00:00.000Z" },
                        { "voidedByUserId", "u7" }, { "voidReasonKey", "typo" }, { "voidNote", "twice" } })),
            kStore);
    });
    add("least expense", [=] {
        return expenseFromPull(
            Json { { "id", "m1" }, { "currencyCode", "IQD" }, { "spentOn", "2024-03-01" }, { "createdAt", kTime } },
            kStore);
    });
    add("expense category", [=] {
        return expenseCategoryFromPull(merged(expenseCategoryToPush(filled<ExpenseCategoriesTable>()), seq), kStore);
    });
    add("least expense category", [=] { return expenseCategoryFromPull(least, kStore); });
    add("employee", [=] {
        return employeeFromPull(
            merged(employeeToPush(filled<EmployeesTable>()), merged(seq, { { "userId", "u3" } })), kStore);
    });
    add("least employee", [=] { return employeeFromPull(merged(least, { { "salaryCurrency", "IQD" } }), kStore); });
    // payoutId and updatedAt are merged over the pushed record, so these values win even where the
    // push has already written the key.
    add("employee advance", [=] {
        return employeeAdvanceFromPull(merged(employeeAdvanceToPush(filled<EmployeeAdvancesTable>()),
                                           merged(seq, { { "payoutId", "po1" }, { "updatedAt", kTime } })),
            kStore);
    });
    add("least employee advance", [=] {
        return employeeAdvanceFromPull(Json { { "id", "m1" }, { "employeeId", "e1" }, { "typeKey", "advance" },
                                           { "currencyCode", "IQD" }, { "createdAt", kTime } },
            kStore);
    });
    // Pushed with no advance ids, since only the payout itself is compared here.
    add("salary payout", [=] {
        return salaryPayoutFromPull(merged(salaryPayoutToPush(filled<SalaryPayoutsTable>(), {}), seq), kStore);
    });
    add("least salary payout", [=] {
        return salaryPayoutFromPull(Json { { "id", "m1" }, { "employeeId", "e1" }, { "monthYear", "2024-03" },
                                        { "currencyCode", "IQD" }, { "paidAt", kTime } },
            kStore);
    });
    // An absent lot list prints as "no lots" and an empty one as "[]", so the two cannot be
    // confused in the recorded text.
    const auto productText = [](const PulledProduct& p) {
        return p.product.toString().toStdString() + text(p.prices) + text(p.barcodes)
            + (p.lots ? text(*p.lots) : std::string("no lots"));
    };
    // The pack fields get small quantities and plain unit names in place of filled values, which
    // would be numbers above 1000 and names made from the field.
    add("product", [=] {
        ProductRow p = filled<ProductsTable>();
        p.defaultSaleUnit = QStringLiteral("mid");
        p.packQty = 12;
        p.midQty = 3;
        p.packNameKey = QStringLiteral("carton");
        p.midNameKey = QStringLiteral("box");
        StockLotRow lot = filled<StockLotsTable>();
        Json lotRecord = stockLotToPush(lot);
        // Quantities travel as decimal text, here with three places; this value replaces the one
        // the lot's own push gave, if any.
        lotRecord["qtyRemaining"] = "2.500";
        return productText(productFromPull(
            merged(productToPush(p, { filled<ProductPricesTable>() }, { filled<ProductBarcodesTable>() }),
                merged(seq, { { "stockQuantity", "7.250" }, { "lots", Json::array({ lotRecord }) } })),
            kStore));
    });
    add("least product", [=] { return productText(productFromPull(least, kStore)); });
    // Starts from the row whose nullable columns are null, unlike the kinds around it.
    add("store unit",
        [=] { return storeUnitFromPull(merged(storeUnitToPush(filled<StoreUnitsTable>(true)), seq), kStore); });
    add("least store unit", [=] { return storeUnitFromPull(least, kStore); });
    add("brand", [=] { return brandFromPull(merged(brandToPush(filled<BrandsTable>()), seq), kStore); });
    add("least brand", [=] { return brandFromPull(least, kStore); });
    add("category", [=] { return categoryFromPull(merged(categoryToPush(filled<CategoriesTable>()), seq), kStore); });
    add("least category", [=] { return categoryFromPull(least, kStore); });
    const auto planText = [](const PulledFloorPlan& p) { return text(p.areas) + text(p.tables) + text(p.fixtures); };
    // Tables and fixtures are nested in their area, as the pull expects, and the three separate
    // push functions supply the parts. The fixture's createdAt is set by hand.
    add("floor plan", [=] {
        Json area = floorAreaToPush(filled<ServiceAreasTable>());
        area["tables"] = Json::array({ floorTableToPush(filled<RestaurantTablesTable>()) });
        Json fixture = floorFixtureToPush(filled<AreaFixturesTable>());
        fixture["createdAt"] = kTime;
        area["fixtures"] = Json::array({ fixture });
        return planText(floorPlanFromPull({ area }, now(), kStore));
    });
    // Area, table and fixture carry nothing but ids, so every other value in the text comes from
    // the reader or from its arguments, the fixed time and the store.
    add("least floor plan", [=] {
        Json area = { { "id", "a1" }, { "tables", Json::array({ Json { { "id", "t1" } } }) },
            { "fixtures", Json::array({ Json { { "id", "f1" } } }) } };
        return planText(floorPlanFromPull({ area }, now(), kStore));
    });
    // Unlike most kinds here, this one is read without a store argument.
    add("reservation",
        [=] { return reservationFromPull(merged(reservationToPush(filled<ReservationsTable>()), seq)); });
    add("least reservation", [=] {
        return reservationFromPull(merged(least, { { "tableId", "t1" }, { "startsAt", kTime } }));
    });
    // Tickets stay raw JSON in the pulled order, so they are dumped one after another and not
    // passed through text.
    const auto orderText = [](const PulledOrder& o) {
        std::string tickets;
        for (const Json& t : o.tickets)
            tickets += t.dump();
        return o.order.toString().toStdString() + text(o.items) + text(o.payments) + tickets;
    };
    // A line with a pack quantity of 6 replaces the filled value. settledAt and tickets are merged
    // over the pushed record.
    add("order", [=] {
        OrderItemRow line = filled<OrderItemsTable>();
        line.packQty = 6;
        return orderText(
            orderFromPull(merged(orderToPush(filled<OrdersTable>(), { line }, { filled<OrderPaymentsTable>() }),
                              merged(seq,
                                  { { "settledAt", "2024-03-04T10:00:00.000Z" },
                                      { "tickets", Json::array({ Json { { "id", "k1" } } }) } })),
                kStore));
    });
    // One bare line and one bare payment are enough for the record to be accepted; the line's
    // quantity is text, and the payment has no amount.
    add("least order", [=] {
        return orderText(orderFromPull(
            Json { { "id", "m1" }, { "invoiceNumber", "INV-1" }, { "cashierId", "u1" }, { "currencyCode", "IQD" },
                { "createdAt", kTime }, { "items", Json::array({ Json { { "id", "l1" }, { "quantity", "1" } } }) },
                { "payments",
                    Json::array({ Json { { "id", "p1" }, { "methodKey", "cash" }, { "currencyCode", "IQD" } } }) } },
            kStore));
    });
    // The target is replaced by "invoice" and a second id list is added that holds an empty id.
    // Every id is followed by a comma, so an empty one that got through would show as a lone
    // comma.
    add("promotion", [=] {
        const Json record = merged(promotionToPush(filled<PromotionsTable>(), { QStringLiteral("p1") }),
            merged(seq, { { "targetKey", "invoice" }, { "codeProductIds", Json::array({ "p3", "" }) } }));
        std::string ids;
        for (const QString& id : promotionProductIdsFromPull(record))
            ids += id.toStdString() + ",";
        return promotionFromPull(record, kStore).toString().toStdString() + ids;
    });
    // Carries productIds but no targetKey and no codeProductIds, so the text records how the
    // reader gets along without them.
    add("least promotion", [=] {
        const Json record = Json { { "id", "m1" }, { "kindKey", "percent" }, { "startsAt", kTime },
            { "createdAt", kTime }, { "productIds", Json::array({ "p1" }) } };
        std::string ids;
        for (const QString& id : promotionProductIdsFromPull(record))
            ids += id.toStdString() + ",";
        return promotionFromPull(record, kStore).toString().toStdString() + ids;
    });
    add("promotion code", [=] {
        return promotionCodeFromPull(
            merged(promotionCodeToPush(filled<PromotionCodesTable>()), merged(seq, { { "usedCount", 4 } })), kStore);
    });
    add("least promotion code", [=] {
        return promotionCodeFromPull(
            Json { { "id", "m1" }, { "promotionId", "pr1" }, { "code", "SAVE" }, { "createdAt", kTime } }, kStore);
    });
    // Members, terminals and the floor plan are optional and print words when absent, which keeps
    // a missing block apart from an empty list. Of the plan only the areas are printed; the floor
    // plan cases cover tables and fixtures.
    const auto referenceText = [=](const PulledReference& r) {
        return r.store.toString().toStdString() + text(r.currencies) + text(r.storeCurrencies) + text(r.exchangeRates)
            + (r.members ? text(*r.members) : std::string("no members"))
            + (r.terminals ? text(*r.terminals) : std::string("no terminals"))
            + (r.floorPlan ? text(r.floorPlan->areas) : std::string("no plan")) + r.devicesNeedingUpdate.dump();
    };
    // Most lists pair one full entry with one that has only its required keys, so a single block
    // covers both the reading of each field and its fallback. The store's values are spelled out
    // one by one because no push function writes this block.
    add("reference", [=] {
        const Json block = {
            { "organization", { { "id", "org1" }, { "name", "Org" } } },
            { "store",
                { { "id", "s1" }, { "name", "Shop" }, { "primaryCurrencyCode", "USD" }, { "updatedAt", kTime },
                    { "businessTypeKey", "RESTAURANT" }, { "countryCode", "DE" }, { "timezone", "Europe/Berlin" },
                    { "displayLocale", "de" }, { "phone", "0160" }, { "address", "Main 1" }, { "cashRoundingStep", 50 },
                    { "taxRegimeKey", "VAT" }, { "taxEnabled", true }, { "vatNumber", "DE1" }, { "defaultTaxBp", 1900 },
                    { "taxInclusive", false }, { "receiptHeaderI18n", { { "de", "Hallo" } } },
                    { "receiptFooterI18n", { { "de", "Danke" } } }, { "receiptWidthMm", 58 }, { "invoicePrefix", "RE" },
                    { "logoPath", "logos/a.png" }, { "settings", { { "k", 1 } } }, { "creditSalesEnabled", false },
                    { "reservationsEnabled", true }, { "shiftsEnabled", false }, { "cashRoundingMode", "nearest" },
                    { "serviceFeeOn", true }, { "serviceFeeBp", 500 }, { "serviceFeeMode", "fixed" },
                    { "serviceFeeFixedMinor", 300 }, { "kitchenPrintEnabled", true },
                    { "printStations", Json::array({ Json { { "id", "k" }, { "name", "Küche" } } }) },
                    { "pickupEnabled", true }, { "deliveryEnabled", true }, { "catalogBackupEnabled", false },
                    { "customersEnabled", false }, { "expensesEnabled", false }, { "payrollEnabled", false },
                    { "cashierExpensesAllowed", true }, { "pharmacyFieldsEnabled", true },
                    { "customAmountEnabled", false } } },
            { "currencies",
                Json::array({ Json { { "code", "USD" }, { "symbol", "$" }, { "minorUnits", 3 },
                                  { "roundingStepMinor", 5 }, { "nameI18n", { { "en", "Dollar" } } } },
                    Json { { "code", "IQD" } } }) },
            { "storeCurrencies",
                Json::array({ Json { { "currencyCode", "USD" }, { "isPrimary", true }, { "displayOrder", 2 },
                                  { "isActive", false }, { "updatedAt", kTime } },
                    Json { { "currencyCode", "IQD" } } }) },
            { "exchangeRates",
                Json::array({ merged(exchangeRateToPush(filled<ExchangeRatesTable>()),
                                  { { "effectiveTo", kTime }, { "setByUserId", "u2" } }),
                    Json { { "id", "x2" }, { "baseCode", "USD" }, { "quoteCode", "IQD" },
                        { "effectiveFrom", kTime } } }) },
            { "members",
                Json::array({ merged(memberToPush(filled<MembersTable>(), true, true),
                                  { { "pinRequired", false }, { "locale", "de" }, { "pinOnly", true } }),
                    Json { { "userId", "u9" } } }) },
            { "terminals", Json::array({ Json { { "id", "t1" }, { "name", "Front" } }, Json { { "id", "t2" } } }) },
            { "floorPlan", Json::array({ Json { { "id", "a1" } } }) },
            { "storeDevicesNeedingUpdate",
                Json::array(
                    { Json { { "deviceName", "Till" }, { "platformKey", "linux" }, { "appVersion", "1.2" } } }) },
        };
        return referenceText(referenceFromPull(block, now()));
    });
    // Only the store is given, with its id and time, so everything else in the text shows what an
    // absent block becomes.
    add("least reference", [=] {
        return referenceText(
            referenceFromPull(Json { { "store", { { "id", "s1" }, { "updatedAt", kTime } } } }, now()));
    });
    // The order id, the payload and the table id are passed beside the record, not inside it; the
    // next case gives an empty payload and no table.
    add("table round", [=] {
        return roundFromPull(Json { { "id", "r1" }, { "printerKey", "bar" }, { "printedAt", kTime },
                                 { "createdByUserId", "u1" }, { "originDeviceId", "d1" }, { "createdAt", kTime } },
            QStringLiteral("o1"), Json { { "lines", 2 } }, QStringLiteral("t1"));
    });
    add("least table round", [=] {
        return roundFromPull(
            Json { { "id", "r1" }, { "createdAt", kTime } }, QStringLiteral("o1"), Json::object(), std::nullopt);
    });
    return cases;
}

// What the cases above gave when they were recorded: the pushed texts, the filled rows first
// and the ones with nulls after them, then the texts of the pulled values.
// The recorded texts, by case name.
std::map<std::string, std::string> recorded(const char* group)
{
    // A file that cannot be opened gives an empty map, which then fails the size check in
    // expectRecorded instead of passing with nothing compared.
    QFile file(tarlex::testing::testDataPath(QStringLiteral("data/fixtures/wire_forms.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A text that is not valid JSON, or a group that is missing, throws here and fails the test.
    const Json all = Json::parse(file.readAll().toStdString());
    std::map<std::string, std::string> texts;
    for (const auto& [name, value] : all.at(group).items())
        texts[name] = value.get<std::string>();
    return texts;
}

void expectRecorded(const std::vector<Case>& cases, const char* group)
{
    const std::map<std::string, std::string> texts = recorded(group);
    // With every name looked up below, equal sizes mean that a recorded text whose case was
    // removed fails just as a new case without a recorded text does. This relies on the case names
    // being unique within a group.
    ASSERT_EQ(texts.size(), cases.size());
    for (const Case& c : cases) {
        // A missing name stops the run, since at() on the next line would throw for it. A
        // differing text only fails its own case, so one run lists all the kinds that changed.
        ASSERT_TRUE(texts.count(c.name)) << c.name;
        EXPECT_EQ(c.actual(), texts.at(c.name)) << c.name;
    }
}

} // namespace

TEST(WireForms, EveryPushedKindKeepsItsExactText)
{
    // Covers both passes of pushCases; the cases with null columns are recorded under the plain
    // name followed by " with nulls".
    expectRecorded(pushCases(), "pushed");
}

TEST(WireForms, EveryPulledKindKeepsItsExactValues)
{
    // The full pull records are mostly built by the push functions, so a change to what a push
    // writes can fail here as well as in the test above.
    expectRecorded(pullCases(), "pulled");
}

} // namespace wire_forms_test
