/*
 * Fills a database that has no store yet with a complete sample shop. seedDemo settles catalog,
 * business type and language in a plan, then hashNextDemoPin has the staff PINs hashed one at a
 * time by the caller's hasher; a shared DemoSeedRun carries the state from one answer to the next.
 * Once all hashes are there, writeDemoShop writes the shop in one transaction. Its helpers match
 * products and customers to their ids by position in the catalog, so those lists must keep the
 * same order. Result or exception reaches the caller through the done callback.
 */
#include "data/demo/demo_seeder.h"

#include "core/catalog/pack.h"
#include "core/catalog/pharmacy.h"
#include "core/catalog/units.h"
#include "core/customers/customer_status.h"
#include "core/errors.h"
#include "core/ids.h"
#include "core/money/checked_math.h"
#include "core/profiles/business_profiles.h"
#include "core/search_text.h"
#include "data/db/app_database.h"
#include "data/db/table_access.h"
#include "data/demo/demo_assets.h"
#include "data/demo/demo_counters.h"
#include "data/demo/demo_history.h"
#include "data/demo/demo_members.h"

#include <array>
#include <map>

namespace tarlex {

namespace {

using json = nlohmann::ordered_json;

const QString kSeedIqd = QStringLiteral("IQD");
const QString kSeedUsd = QStringLiteral("USD");
const QString kSupermarket = QStringLiteral("SUPERMARKET");
const QString kDemoPhone = QStringLiteral("+9647504418260");
// 60 days. Catalog, customers and employees are dated this far back, well before the 14 days of
// sales and before the moment from which the usage counts start.
constexpr int64_t kCatalogAgeSeconds = 5'184'000;

LocalizedText seedTexts(const char* ar, const char* ckb, const char* kmr, const char* en, const char* de)
{
    return {
        { QStringLiteral("ar"), QString::fromUtf8(ar) },
        { QStringLiteral("ckb"), QString::fromUtf8(ckb) },
        { QStringLiteral("kmr"), QString::fromUtf8(kmr) },
        { QStringLiteral("en"), QString::fromUtf8(en) },
        { QStringLiteral("de"), QString::fromUtf8(de) },
    };
}

const LocalizedText& seedShopName()
{
    static const LocalizedText names
        = seedTexts("سوبرماركت آسو", "سوپەرمارکێتی ئاسۆ", "سوپەرمارکێتا ئاسۆ", "Aso Supermarket", "Supermarkt Aso");
    return names;
}

const LocalizedText& seedShopAddress()
{
    static const LocalizedText names = seedTexts(
        "أربيل — شارع ٦٠", "هەولێر — شەقامی ٦٠", "هەولێر — جادەیا ٦٠", "Erbil — 60m Street", "Erbil — 60-Meter-Straße");
    return names;
}

const LocalizedText& seedReceiptFooter()
{
    static const LocalizedText names
        = seedTexts("شكراً لزيارتكم — نتمنى لكم يوماً سعيداً", "سوپاس بۆ سەردانەکەت — ڕۆژێکی خۆشت بێت",
            "سوپاس بۆ سەرەدانا تە — ڕۆژەکا خۆش بۆ تە", "Thank you for shopping with us!", "Danke für deinen Einkauf!");
    return names;
}

const LocalizedText& seedTillName()
{
    static const LocalizedText names = seedTexts("الصندوق ١", "سندووق ١", "سندووق ١", "Till 1", "Kasse 1");
    return names;
}

const LocalizedText& seedOpeningNote()
{
    static const LocalizedText names
        = seedTexts("رصيد افتتاحي", "باڵانسی سەرەتایی", "باڵانسێ دەستپێکێ", "Opening balance", "Anfangssaldo");
    return names;
}

// The business types for which a catalog of their own is looked up; chooseDemoCatalog answers any
// other key with the base catalog.
const std::array<QLatin1String, 15>& seedBusinessTypes()
{
    static const std::array<QLatin1String, 15> keys { QLatin1String("SUPERMARKET"), QLatin1String("PHARMACY"),
        QLatin1String("RETAIL"), QLatin1String("RESTAURANT"), QLatin1String("CAFE"), QLatin1String("BAKERY"),
        QLatin1String("ELECTRONICS"), QLatin1String("SERVICE"), QLatin1String("PRINTING"), QLatin1String("BUTCHER"),
        QLatin1String("HARDWARE"), QLatin1String("FABRIC"), QLatin1String("PERFUME"), QLatin1String("STATIONERY"),
        QLatin1String("MOBILE") };
    return keys;
}

// Codes are compared exactly, so "en" is kept, while "en-US", an empty text or no code at all
// gives Arabic.
QString resolveSeedLocale(const std::optional<QString>& code)
{
    for (const char* supported : { "ar", "ckb", "kmr", "en", "de" }) {
        if (code && *code == QLatin1String(supported))
            return *code;
    }
    return QStringLiteral("ar");
}

// The store with the lowest rowid. The seeding uses it as its test for an existing shop: any id
// found here means nothing is written.
std::optional<QString> firstStoreId(AppDatabase& database)
{
    const std::vector<ResultRow> rows
        = database.db().select(QStringLiteral("SELECT \"id\" FROM \"stores\" ORDER BY rowid LIMIT 1"));
    if (rows.empty())
        return std::nullopt;
    return std::get<QString>(rows.front().values().at(0));
}

std::map<QString, QString> seedKvMap(AppDatabase& database)
{
    std::map<QString, QString> entries;
    for (const KvRow& row : selectRows(database.db(), database.kvEntries()))
        entries[row.key] = row.value;
    return entries;
}

// Turns an empty text into null, so that a missing phone, address or barcode is stored as absent
// and not as an empty string.
std::optional<QString> nonEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// normalizeLevels takes its values as JSON, so an absent one has to be passed as a JSON null.
json rawText(const std::optional<QString>& text)
{
    return text ? json(text->toStdString()) : json(nullptr);
}

json rawNumber(const std::optional<int64_t>& number)
{
    return number ? json(*number) : json(nullptr);
}

// Names without translations fall back to the plain name; otherwise the text for the shop's
// language is picked.
QString seedPersonName(const QString& plain, const LocalizedText& names, const QString& locale)
{
    return names.empty() ? plain : demoPick(names, locale);
}

// The rounding step is in the currency's minor units: 250 with 0 decimals means 250 dinars, 1 with
// 2 decimals means one cent.
CurrenciesCompanion seedCurrency(
    const QString& code, const char* symbol, int64_t minorUnits, int64_t step, LocalizedText names)
{
    CurrenciesCompanion row = CurrenciesCompanion::insert(code, QString::fromUtf8(symbol));
    row.minorUnits = minorUnits;
    row.roundingStepMinor = step;
    row.nameI18n = std::move(names);
    return row;
}

StoreCurrenciesCompanion seedStoreCurrency(
    const QString& storeId, const QString& code, int64_t order, bool primary, const QDateTime& now)
{
    StoreCurrenciesCompanion row = StoreCurrenciesCompanion::insert(storeId, code);
    row.displayOrder = order;
    row.isPrimary = primary;
    row.updatedAt = std::optional<QDateTime>(now);
    return row;
}

// What the seeding has settled before it writes.
struct DemoSeedPlan {
    DemoCatalog catalog;
    // The type of the catalog in use, which can differ from the one asked for when the base
    // catalog had to serve.
    QString businessType;
    // One of the five codes resolveSeedLocale returns.
    QString locale;
};

// The opening debts of the debtors, then one payment of the first of them.
std::vector<CustomerLedgerEntriesCompanion> seedOpeningDebts(const DemoCatalog& catalog,
    const std::vector<QString>& customerIds, const QString& storeId, const QString& ownerId, const QDateTime& now,
    const QString& note, const Clock& clock)
{
    // Days since the opening debt, so that the debts differ in age.
    static const std::array<int64_t, 4> ages { 8, 45, 120, 200 };
    std::vector<CustomerLedgerEntriesCompanion> entries;
    for (size_t i = 0; i < catalog.customers.size(); ++i) {
        const int64_t debt = catalog.customers[i].openingDebtMinor;
        // Customers without a debt get no entry. writeDemoShop picks the history's debtors by the
        // same condition.
        if (debt <= 0)
            continue;
        // The age is chosen by the number of debts written so far, not by the customer's position,
        // so customers without debt use up no age. The first debtor gets 8 days, the second 45,
        // and the fifth 8 again.
        CustomerLedgerEntriesCompanion entry
            = CustomerLedgerEntriesCompanion::insert(newId(clock), storeId, customerIds[i], QStringLiteral("OPENING"),
                kSeedIqd, debt, now.addDays(-ages[entries.size() % ages.size()]));
        entry.userId = ownerId;
        entry.note = note;
        entries.push_back(entry);
    }
    if (!entries.empty()) {
        // Debts are positive and payments negative in the ledger. The first debtor's opening entry
        // is 8 days old, so a payment 3 days ago comes after it.
        CustomerLedgerEntriesCompanion payment = CustomerLedgerEntriesCompanion::insert(newId(clock), storeId,
            entries.front().customerId.value(), QStringLiteral("PAYMENT"), kSeedIqd, -50'000, now.addDays(-3));
        payment.userId = ownerId;
        payment.methodKey = QStringLiteral("cash");
        entries.push_back(payment);
    }
    return entries;
}

// Needs sale[i] to belong to catalog.products[i]: the ids were made earlier, because the history's
// order lines and movements already refer to them.
void writeSeedProducts(AppDatabase& database, const DemoCatalog& catalog, const std::vector<DemoSaleProduct>& sale,
    const std::map<QString, QString>& categoryIds, const DemoHistory& history, const QString& storeId,
    const QDateTime& t0)
{
    Database& db = database.db();
    for (size_t i = 0; i < catalog.products.size(); ++i) {
        const DemoProduct& product = catalog.products[i];
        const QString& id = sale[i].id;
        // A unit that is not built in becomes "piece", so the level rules below work with a known
        // unit.
        const QString unitKey = isBuiltinUnit(product.unitKey) ? product.unitKey : QStringLiteral("piece");
        // From here on levels decides whether the product has a pack or a middle level. Names,
        // quantities, prices and the pack barcode follow it and not the raw catalog fields, so the
        // row cannot carry a price for a level that was dropped.
        const Levels levels = normalizeLevels(nullptr, rawText(product.midNameKey), rawNumber(product.midQty), nullptr,
            rawText(product.packNameKey), rawNumber(product.packQty), unitDef(unitKey, {}));
        const json attributes = writePharmacyAttrs(json::object(), product.attributes);
        const std::optional<QString> barcode = product.barcode ? nonEmpty(*product.barcode) : std::nullopt;
        // Without a pack level its barcode is dropped too; the barcode row below relies on this
        // when it reads levels.pack.
        const std::optional<QString> packBarcode = levels.pack ? product.packBarcode : std::nullopt;

        ProductsCompanion row = ProductsCompanion::insert(id, storeId, t0, t0);
        const auto category = categoryIds.find(product.categoryKey);
        // A category key the catalog does not define leaves the product without a category instead
        // of failing the seeding.
        row.categoryId = category == categoryIds.end() ? std::nullopt : std::optional<QString>(category->second);
        row.nameI18n = product.names;
        // The search text takes the piece's barcode, or the pack's if the piece has none.
        row.nameSearch = buildProductSearch(
            product.names, readPharmacyAttrs(attributes).activeIngredient, barcode ? barcode : packBarcode);
        row.barcode = barcode;
        row.unitKey = unitKey;
        // A product without a stock figure is not tracked. For a tracked one the sold quantity is
        // added to the catalog's figure: 40 in stock and 6 sold are written as 46,000 thousandths.
        // The sale movements with their negative quantities are inserted later.
        if (product.stock) {
            const auto sold = history.stockDelta.find(id);
            row.stockQtyMilli
                = checkedAdd(checkedMul(*product.stock, 1000), sold == history.stockDelta.end() ? 0 : sold->second);
            row.stockTracked = true;
        } else {
            row.stockQtyMilli = 0;
            row.stockTracked = false;
        }
        row.attributes = attributes;
        row.packQty = levels.pack ? std::optional<int64_t>(levels.pack->qty) : std::nullopt;
        row.packNameKey = levels.pack ? std::optional<QString>(levels.pack->nameKey) : std::nullopt;
        row.midQty = levels.mid ? std::optional<int64_t>(levels.mid->qty) : std::nullopt;
        row.midNameKey = levels.mid ? std::optional<QString>(levels.mid->nameKey) : std::nullopt;
        // Checked against the levels that remain, so that the default sale unit fits a product
        // whose pack or middle level is gone.
        row.defaultSaleUnit = normalizeSaleUnit(
            json(product.defaultSaleUnit.toStdString()), levels.pack.has_value(), levels.mid.has_value());
        insert(db, database.products(), row);

        ProductPricesCompanion price = ProductPricesCompanion::insert(id, kSeedIqd, t0);
        price.sellMinor = product.sellMinor;
        price.costMinor = std::optional<int64_t>(product.costMinor);
        if (levels.pack)
            price.packSellMinor = product.packSellMinor;
        if (levels.mid)
            price.midSellMinor = product.midSellMinor;
        insert(db, database.productPrices(), price);

        if (packBarcode) {
            ProductBarcodesCompanion extra = ProductBarcodesCompanion::insert(id, *packBarcode);
            // Thousandths of the base unit: a pack of 12 is 12,000.
            extra.packSizeMilli = checkedMul(levels.pack->qty, 1000);
            insert(db, database.productBarcodes(), extra);
        }
    }
}

void writeSeedPeople(AppDatabase& database, const DemoCatalog& catalog, const std::vector<QString>& customerIds,
    const QString& storeId, const QString& locale, const QDateTime& now, const QDateTime& t0)
{
    Database& db = database.db();
    for (const StatusSeed& seed : defaultStatusRows(locale)) {
        // The id is put together from the store's id and the status key, not drawn at random, so
        // the customers below can refer to a status without looking it up.
        CustomerStatusesCompanion status = CustomerStatusesCompanion::insert(
            storeId + QStringLiteral("-status-") + seed.key, storeId, seed.name, now, now);
        status.colorKey = seed.colorKey;
        status.sortOrder = seed.sortOrder;
        status.isDefault = seed.isDefault;
        insert(db, database.customerStatuses(), status);
    }
    // Each of these keys must be among the default statuses, since the customers' status ids are
    // built from them. Customers take them in turn: the fourth is "regular" again.
    static const std::array<const char*, 3> statusCycle { "regular", "new", "vip" };
    for (size_t i = 0; i < catalog.customers.size(); ++i) {
        const DemoCustomer& customer = catalog.customers[i];
        const QString name = seedPersonName(customer.name, customer.names, locale);
        const std::optional<QString> phone = nonEmpty(customer.phone);
        // The translated address is used only if the plain one is filled in as well; an empty
        // plain address means no address.
        const QString address = !customer.address.isEmpty() && !customer.addresses.empty()
            ? demoPick(customer.addresses, locale)
            : customer.address;
        CustomersCompanion row = CustomersCompanion::insert(customerIds[i], storeId, name, t0, t0);
        row.phone = phone;
        row.address = nonEmpty(address);
        row.creditLimitMinor = customer.creditLimitMinor;
        // A limit of 0 has no currency.
        row.creditLimitCurrency = customer.creditLimitMinor >= 1 ? std::optional<QString>(kSeedIqd) : std::nullopt;
        row.statusId = std::optional<QString>(
            storeId + QStringLiteral("-status-") + QLatin1String(statusCycle[i % statusCycle.size()]));
        // Built from the name in the chosen language, the same one the row shows, so a search
        // finds what is on the screen.
        row.searchText = buildCustomerSearch(name, phone);
        insert(db, database.customers(), row);
    }
}

void writeSeedEmployees(AppDatabase& database, const DemoCatalog& catalog, const QString& storeId,
    const QString& locale, const QDateTime& t0, const Clock& clock)
{
    for (const DemoEmployee& employee : catalog.employees) {
        const QString name = seedPersonName(employee.name, employee.names, locale);
        EmployeesCompanion row = EmployeesCompanion::insert(newId(clock), storeId, name, kSeedIqd, t0, t0);
        row.phone = nonEmpty(employee.phone);
        // Only these four job titles are kept; anything else in the catalog becomes "cashier".
        bool known = false;
        for (const char* title : { "cashier", "manager", "stock_keeper", "cleaner" })
            known = known || employee.jobTitle == QLatin1String(title);
        row.jobTitle = known ? employee.jobTitle : QStringLiteral("cashier");
        row.baseSalaryMinor = employee.baseSalaryMinor;
        row.hireDate = std::optional<QString>(QStringLiteral("2025-03-01"));
        insert(database.db(), database.employees(), row);
    }
}

template <class Table, class Rows> void insertAll(Database& db, const Table& table, const Rows& rows)
{
    for (const auto& row : rows)
        insert(db, table, row);
}

// Replaces a value already stored under the key. Callers that want to keep an existing value must
// check for it first.
void putSeedKv(Database& db, const AppDatabase& database, const QString& key, const QString& value)
{
    insert(db, database.kvEntries(), KvEntriesCompanion::insert(key, value), InsertMode::insertOrReplace);
}

DemoSeedResult writeDemoShop(
    AppDatabase& database, const DemoSeedPlan& plan, const std::vector<QString>& pinHashes, const Clock& clock)
{
    Database& db = database.db();
    // Read once, so that store, history, catalog age and the stored seeding time all refer to the
    // same moment.
    const QDateTime now = clock.now().toUTC();
    const DemoCatalog& catalog = plan.catalog;
    const QString& locale = plan.locale;
    // Name and address in the catalog win over the built-in ones.
    const LocalizedText& shopNames = catalog.storeNames.empty() ? seedShopName() : catalog.storeNames;
    const LocalizedText& shopAddress = catalog.storeAddress.empty() ? seedShopAddress() : catalog.storeAddress;

    return db.transaction([&]() -> DemoSeedResult {
        // seedDemo has already looked, but the PINs were hashed since then, and another seeding
        // may have finished in the meantime. The check inside the transaction is the one that
        // prevents a second shop.
        if (std::optional<QString> existing = firstStoreId(database))
            return DemoSeedResult { *existing, false };

        const QString storeId = newId(clock);
        const QString tillId = newId(clock);
        std::vector<QString> memberIds;
        // One id per entry of demoMembers(), in its order.
        for (size_t i = 0; i < demoMembers().size(); ++i)
            memberIds.push_back(newId(clock));
        // A reference into the vector: memberIds must not grow after this line.
        const QString& ownerId = memberIds.at(0);
        // Read before anything is written. A device that already has a code keeps it, and the
        // sample invoices carry it; otherwise the code is "D1".
        const std::map<QString, QString> kv = seedKvMap(database);
        const auto deviceCodeEntry = kv.find(QStringLiteral("deviceCode"));
        const QString deviceCode = deviceCodeEntry == kv.end() ? QStringLiteral("D1") : deviceCodeEntry->second;

        const QString shopName = demoPick(shopNames, locale);
        StoresCompanion store = StoresCompanion::insert(storeId, newId(clock), shopName, kSeedIqd, now);
        store.organizationName = shopName;
        store.businessTypeKey = plan.businessType;
        store.phone = std::optional<QString>(kDemoPhone);
        store.address = std::optional<QString>(demoPick(shopAddress, locale));
        // The same step to which the history rounds its change.
        store.cashRoundingStep = 250;
        store.creditSalesEnabled = true;
        store.invoicePrefix = QStringLiteral("INV");
        store.receiptHeaderI18n = shopNames;
        store.receiptFooterI18n = seedReceiptFooter();
        store.taxInclusive = true;
        store.shiftsEnabled = false;
        insert(db, database.stores(), store);

        // The currencies are keyed by code and may already be there, so they are replaced and not
        // just inserted.
        insert(db, database.currencies(),
            seedCurrency(kSeedIqd, "د.ع", 0, 250,
                seedTexts("دينار عراقي", "دیناری عێراقی", "دینارێ عیراقی", "Iraqi Dinar", "Irakischer Dinar")),
            InsertMode::insertOrReplace);
        insert(db, database.currencies(),
            seedCurrency(kSeedUsd, "$", 2, 1,
                seedTexts("دولار أمريكي", "دۆلاری ئەمریکی", "دۆلارێ ئەمریکی", "US Dollar", "US-Dollar")),
            InsertMode::insertOrReplace);
        insert(db, database.storeCurrencies(), seedStoreCurrency(storeId, kSeedIqd, 1, true, now));
        insert(db, database.storeCurrencies(), seedStoreCurrency(storeId, kSeedUsd, 2, false, now));

        // The rate the history's sales were converted at, dated 30 days back so that it is older
        // than the first of them.
        ExchangeRatesCompanion rate = ExchangeRatesCompanion::insert(
            newId(clock), storeId, kSeedUsd, kSeedIqd, kDemoRateMicros, now.addDays(-30));
        rate.setByUserId = std::optional<QString>(ownerId);
        insert(db, database.exchangeRates(), rate);

        for (size_t i = 0; i < demoMembers().size(); ++i) {
            const DemoMember& member = demoMembers()[i];
            MembersCompanion row
                = MembersCompanion::insert(memberIds[i], storeId, demoPick(member.names, locale), member.roleKey, now);
            // Hash i belongs to member i, since the hashes were collected in the list's order; a
            // missing one raises an exception.
            row.pinHash = std::optional<QString>(pinHashes.at(i));
            row.locale = locale;
            insert(db, database.members(), row);
        }
        insert(db, database.terminals(), TerminalsCompanion::insert(tillId, demoPick(seedTillName(), locale)));

        const QDateTime t0 = now.addSecs(-kCatalogAgeSeconds);
        std::map<QString, QString> categoryIds;
        // 10, 20, 30 and so on, in catalog order, which leaves room to place a category between
        // two others.
        int64_t sortOrder = 10;
        for (const DemoCategory& category : catalog.categories) {
            const QString id = newId(clock);
            // The products name their category by catalog key; this map leads from the key to the
            // new id.
            categoryIds[category.key] = id;
            CategoriesCompanion row = CategoriesCompanion::insert(id, storeId, t0, t0);
            row.nameI18n = category.names;
            row.colorCode = category.color;
            row.sortOrder = sortOrder;
            sortOrder += 10;
            insert(db, database.categories(), row);
        }

        // Ids are made here, ahead of the product rows, because the history needs them first. The
        // rows can only be written after the history, whose sold quantities go into their stock.
        std::vector<DemoSaleProduct> saleProducts;
        for (const DemoProduct& product : catalog.products)
            saleProducts.push_back(
                { newId(clock), product.names, product.costMinor, product.sellMinor, product.stock.has_value() });
        std::vector<QString> customerIds;
        std::vector<QString> debtors;
        for (const DemoCustomer& customer : catalog.customers) {
            customerIds.push_back(newId(clock));
            // The history puts its debt sales on these customers only. With none of them it makes
            // no debt sales.
            if (customer.openingDebtMinor > 0)
                debtors.push_back(customerIds.back());
        }

        // The history needs at least one product; a catalog without any gets no sales.
        DemoHistory history;
        if (!saleProducts.empty()) {
            // Cashier, manager, owner: today's shift is the cashier's.
            history = buildDemoHistory({ memberIds.at(1), memberIds.at(2), memberIds.at(0) }, debtors,
                QStringLiteral("INV-") + deviceCode, now, saleProducts, storeId, tillId, clock);
        }

        writeSeedProducts(database, catalog, saleProducts, categoryIds, history, storeId, t0);
        writeSeedPeople(database, catalog, customerIds, storeId, locale, now, t0);
        insertAll(db, database.customerLedgerEntries(),
            seedOpeningDebts(catalog, customerIds, storeId, ownerId, now, demoPick(seedOpeningNote(), locale), clock));
        // These charges are added to the opening debts, so a debtor's balance is made up of both.
        insertAll(db, database.customerLedgerEntries(), history.ledger);
        insertAll(db, database.cashierShifts(), history.shifts);
        insertAll(db, database.shiftCashCounts(), history.counts);
        insertAll(db, database.orders(), history.orders);
        insertAll(db, database.orderItems(), history.orderItems);
        insertAll(db, database.orderPayments(), history.payments);
        insertAll(db, database.stockMovements(), history.movements);
        writeSeedEmployees(database, catalog, storeId, locale, t0, clock);
        // The floor plan is written only for business types whose profile has the tables module.
        if (profileFor(plan.businessType).modules.tables)
            demoTableRows(storeId, now, clock).insertInto(database);

        putSeedKv(db, database, QStringLiteral("storeId"), storeId);
        putSeedKv(db, database, QStringLiteral("terminalId"), tillId);
        // The device's code and profile are settings from before the seeding, so they are filled
        // in only if missing, while the store and till ids always point to the new shop.
        if (!kv.contains(QStringLiteral("deviceCode")))
            putSeedKv(db, database, QStringLiteral("deviceCode"), deviceCode);
        if (!kv.contains(QStringLiteral("deviceProfile")))
            putSeedKv(db, database, QStringLiteral("deviceProfile"), QStringLiteral("owner"));
        // The last number used: with 45 orders the last invoice ends in 000045 and "45" is stored.
        // Without products there are no orders, and it is "0".
        putSeedKv(db, database, QStringLiteral("invoiceSeq"), QString::number(history.orders.size()));
        putSeedKv(db, database, QStringLiteral("demoSeeded"), storeId);
        // Where the demo's usage counts begin: every sample row is dated before it.
        putSeedKv(db, database, QString::fromLatin1(kDemoSeededAtKey), QString::number(AppDatabase::msOf(now)));
        return DemoSeedResult { storeId, true };
    });
}

// One seeding between its preparation and its write: the PINs are hashed one after the other.
struct DemoSeedRun {
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<const Clock> clock;
    DemoSeedPlan plan;
    // Called once per member, each call only after the previous answer.
    DemoPinHasher hashPin;
    DemoSeedDone done;
    // Its size is also the index of the next member to hash, so no separate counter is needed.
    std::vector<QString> hashes;
};

// The write's exception is caught and handed on as a value. done is called outside the try, so an
// exception thrown by the callback itself is not mistaken for a failed write.
void finishDemoSeed(const std::shared_ptr<DemoSeedRun>& run)
{
    std::optional<DemoSeedResult> result;
    std::exception_ptr error;
    try {
        result = writeDemoShop(*run->database, run->plan, run->hashes, *run->clock);
    } catch (...) {
        error = std::current_exception();
    }
    DemoSeedDone done = std::move(run->done);
    // Lets go of the database before the caller hears of the result; a hasher that still holds its
    // callback keeps the run alive, but not the database.
    run->database.reset();
    done(result, error);
}

// Ends the run without writing to the database, in the same order as a finished one: take the
// callback, release the database, report.
void failDemoSeed(const std::shared_ptr<DemoSeedRun>& run, std::exception_ptr error)
{
    DemoSeedDone done = std::move(run->done);
    run->database.reset();
    done(std::nullopt, std::move(error));
}

// One step of a loop spread over callbacks: it asks for the hash of the next member, and the
// answer calls it again until every member has one. A hasher that answers at once makes the calls
// nest, which stays shallow with three members.
void hashNextDemoPin(const std::shared_ptr<DemoSeedRun>& run)
{
    const std::vector<DemoMember>& members = demoMembers();
    if (run->hashes.size() == members.size()) {
        finishDemoSeed(run);
        return;
    }
    // A hasher that answered twice is heard once.
    auto answered = std::make_shared<bool>(false);
    try {
        // The callback holds the run, so the state lives on after seedDemo has returned, until the
        // answer arrives.
        run->hashPin(members[run->hashes.size()].pin, [run, answered](std::optional<QString> hash) {
            if (*answered || !run->done)
                return;
            *answered = true;
            // No hash means the hasher failed. The seeding ends here, before the first row is
            // written.
            if (!hash) {
                failDemoSeed(run, std::make_exception_ptr(StateError(QStringLiteral("PIN-Hash fehlgeschlagen"))));
                return;
            }
            // Must come before the next call, which finds its member by the number of hashes.
            run->hashes.push_back(*hash);
            hashNextDemoPin(run);
        });
    } catch (...) {
        // A hasher that throws before it answers ends the seeding with its exception. Once it has
        // answered, the outcome is already being handled on that path, so the exception is dropped
        // here.
        if (!*answered && run->done) {
            *answered = true;
            failDemoSeed(run, std::current_exception());
        }
    }
}

} // namespace

DemoCatalog chooseDemoCatalog(
    const QString& businessTypeKey, const QString& baseCatalogText, const DemoTypeCatalogLoader& typeCatalogLoader)
{
    // Outside the try on purpose: without a readable base catalog there is nothing to fall back
    // on, so its error goes to the caller.
    DemoCatalog base = DemoCatalog::parse(baseCatalogText);
    // A base catalog that names no type counts as a supermarket's. If it already fits, no other
    // catalog is loaded.
    if (businessTypeKey == base.businessTypeKey.value_or(kSupermarket))
        return base;
    const auto& keys = seedBusinessTypes();
    if (std::find(keys.begin(), keys.end(), businessTypeKey) == keys.end())
        return base;
    try {
        // An empty loader means the built-in assets.
        const std::optional<QString> text
            = typeCatalogLoader ? typeCatalogLoader(businessTypeKey) : loadDemoTypeCatalogAsset(businessTypeKey);
        if (!text)
            return base;
        DemoCatalog typed = DemoCatalog::parse(*text);
        // The catalog must name the requested type itself and hold at least one product; otherwise
        // the shop would have the wrong type or no sales.
        if (typed.businessTypeKey == businessTypeKey && !typed.products.empty())
            return typed;
    } catch (const std::exception&) {
        // A type's own catalog is a nicety: the base catalog serves instead.
    }
    return base;
}

void seedDemo(std::shared_ptr<AppDatabase> database, const QString& businessTypeKey, const QString& baseCatalogText,
    DemoPinHasher hashPin, std::optional<DemoTypeCatalogLoader> typeCatalogLoader, std::optional<QString> languageCode,
    std::shared_ptr<const Clock> clock, DemoSeedDone done)
{
    auto run = std::make_shared<DemoSeedRun>();
    try {
        // Checked before the catalogs are read and the PINs hashed, so that a second call on a
        // seeded database costs only one query.
        if (std::optional<QString> existing = firstStoreId(*database)) {
            done(DemoSeedResult { *existing, false }, nullptr);
            return;
        }
        run->plan.catalog = chooseDemoCatalog(
            businessTypeKey, baseCatalogText, typeCatalogLoader ? *typeCatalogLoader : DemoTypeCatalogLoader());
        // Taken from the chosen catalog and not from the request: if the base catalog had to
        // serve, the store gets the type that matches its goods.
        run->plan.businessType = run->plan.catalog.businessTypeKey.value_or(kSupermarket);
        // The caller's language wins, then the stored one. A given but unsupported code does not
        // fall back to the stored one; it ends up as Arabic.
        if (!languageCode) {
            const std::map<QString, QString> kv = seedKvMap(*database);
            const auto stored = kv.find(QStringLiteral("locale"));
            if (stored != kv.end())
                languageCode = stored->second;
        }
        run->plan.locale = resolveSeedLocale(languageCode);
    } catch (...) {
        done(std::nullopt, std::current_exception());
        return;
    }
    // The arguments are moved only after the try, because its branches still use database and
    // done.
    run->database = std::move(database);
    run->clock = std::move(clock);
    run->hashPin = std::move(hashPin);
    run->done = std::move(done);
    // With a hasher that answers at once, the whole seeding, done included, has run by the time
    // this call returns.
    hashNextDemoPin(run);
}

} // namespace tarlex
