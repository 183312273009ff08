#include "data/sync/reference_records.h"


#include "data/db/converters.h"
#include "data/db/table_access.h"
#include "data/sync/codec.h"
#include "data/sync/kv_keys.h"
#include "data/sync/media_path.h"
#include "data/sync/store_fields.h"

namespace tarlex {

namespace {

using Json = nlohmann::ordered_json;
using codec::boolOf;
using codec::field;
using codec::intOf;
using codec::strOr;
using codec::strOrNull;

MembersCompanion memberFromPull(const Json& record, const QString& storeId, const QDateTime& now)
{
    MembersCompanion m = MembersCompanion::insert(codec::reqStr(record, "userId"), storeId,
        strOr(field(record, "name"), QString()), strOr(field(record, "roleKey"), QStringLiteral("CASHIER")), now);
    m.pinHash = strOrNull(field(record, "pinHash"));
    if (record.contains("pinRequired"))
        m.withoutPin = !boolOf(record.at("pinRequired"), true);
    m.isActive = boolOf(field(record, "isActive"), true);
    m.locale = strOr(field(record, "locale"), QStringLiteral("ar"));
    if (record.contains("pinOnly"))
        m.pinOnly = boolOf(record.at("pinOnly"), false);
    if (record.contains("discountPolicy"))
        m.discountPolicy = DiscountPolicy::fromJson(record.at("discountPolicy"));
    return m;
}

TerminalsCompanion terminalFromPull(const Json& record)
{
    return TerminalsCompanion::insert(codec::reqStr(record, "id"), strOr(field(record, "name"), QString()));
}

Json deviceFromPull(const Json& record)
{
    Json d = Json::object();
    for (const char* key : { "deviceName", "platformKey", "appVersion" })
        d[key] = codec::jsonOf(strOrNull(field(record, key)));
    return d;
}

void putReferenceKv(AppDatabase& app, const QString& key, const QString& value)
{
    insert(app.db(), app.kvEntries(), KvEntriesCompanion::insert(key, value), InsertMode::insertOrReplace);
}

std::optional<QString> referenceKv(AppDatabase& app, const QString& key)
{
    const std::vector<KvRow> rows = selectRows(app.db(), app.kvEntries(), QStringLiteral("WHERE key = ?"), { key });
    if (rows.empty())
        return std::nullopt;
    return rows.front().value;
}

QString idListText(const QSet<QString>& ids)
{
    Json list = Json::array();
    for (const QString& id : ids)
        list.push_back(id.toStdString());
    return QString::fromStdString(list.dump(-1, ' ', false, Json::error_handler_t::replace));
}

const QString kNotInList = QStringLiteral("NOT IN (SELECT value FROM json_each(?))");

void applyMembers(AppDatabase& app, const QString& storeId, const std::vector<MembersCompanion>& members)
{
    const QSet<QString> pins = pendingOutboxIds(app, QStringLiteral("memberPins"));
    const QSet<QString> edited = pendingOutboxIds(app, QStringLiteral("members"));
    QSet<QString> keep = edited;
    for (const MembersCompanion& member : members) {
        const QString& userId = member.userId.value();
        keep.insert(userId);
        if (edited.contains(userId))
            continue; // the local edit goes out first
        if (!pins.contains(userId)) {
            insert(app.db(), app.members(), member, InsertMode::insertOrUpdate);
            continue;
        }
        // A PIN change waits: the hash, the without-PIN flag and its time stay local.
        if (selectRows(app.db(), app.members(), QStringLiteral("WHERE user_id = ?"), { userId }).empty()) {
            insert(app.db(), app.members(), member);
            continue;
        }
        MembersCompanion rest;
        rest.storeId = member.storeId;
        rest.name = member.name;
        rest.roleKey = member.roleKey;
        rest.isActive = member.isActive;
        rest.locale = member.locale;
        rest.pinOnly = member.pinOnly;
        rest.discountPolicy = member.discountPolicy;
        update(app.db(), app.members(), rest, QStringLiteral("user_id = ?"), { userId });
    }
    // Staff the server no longer lists stay on file, inactive; staff of other stores are not
    // this list's to judge.
    MembersCompanion inactive;
    inactive.isActive = false;
    update(app.db(), app.members(), inactive, QStringLiteral("store_id = ? AND user_id ") + kNotInList,
        { storeId, idListText(keep) });
}

void applyTerminals(AppDatabase& app, const std::vector<TerminalsCompanion>& terminals)
{
    QSet<QString> ids;
    for (const TerminalsCompanion& terminal : terminals)
        ids.insert(terminal.id.value());
    remove(app.db(), app.terminals(), QStringLiteral("id ") + kNotInList, { idListText(ids) });
    for (const TerminalsCompanion& terminal : terminals)
        insert(app.db(), app.terminals(), terminal, InsertMode::insertOrUpdate);
}

} // namespace

StoresCompanion storeFromPull(const Json& store, const Json& organization)
{
    const QString id = codec::reqStr(store, "id");
    const Json& orgId = field(organization, "id");
    StoresCompanion s
        = StoresCompanion::insert(id, strOr(orgId.is_null() ? field(store, "organizationId") : orgId, QString()),
            strOr(field(store, "name"), QString()), strOr(field(store, "primaryCurrencyCode"), QStringLiteral("IQD")),
            codec::dateOrNullFromJson(field(store, "updatedAt")).value_or(codec::ms(QDateTime::currentDateTimeUtc())));
    s.organizationName = strOr(field(organization, "name"), QString());
    s.businessTypeKey = strOr(field(store, "businessTypeKey"), QStringLiteral("SUPERMARKET"));
    s.countryCode = strOr(field(store, "countryCode"), QStringLiteral("IQ"));
    s.timezone = strOr(field(store, "timezone"), QStringLiteral("Asia/Baghdad"));
    s.displayLocale = strOr(field(store, "displayLocale"), QStringLiteral("ar"));
    s.phone = strOrNull(field(store, "phone"));
    s.address = strOrNull(field(store, "address"));
    s.cashRoundingStep = intOf(field(store, "cashRoundingStep"), 250);
    s.taxRegimeKey = strOr(field(store, "taxRegimeKey"), QStringLiteral("NONE"));
    s.taxEnabled = boolOf(field(store, "taxEnabled"), false);
    s.vatNumber = strOrNull(field(store, "vatNumber"));
    s.defaultTaxBp = intOf(field(store, "defaultTaxBp"), 0);
    s.taxInclusive = boolOf(field(store, "taxInclusive"), true);
    s.receiptHeaderI18n = i18nFromJson(field(store, "receiptHeaderI18n"));
    s.receiptFooterI18n = i18nFromJson(field(store, "receiptFooterI18n"));
    s.receiptWidthMm = intOf(field(store, "receiptWidthMm"), 80);
    s.invoicePrefix = strOr(field(store, "invoicePrefix"), QStringLiteral("INV"));
    s.logoPath = pulledMediaPath(strOrNull(field(store, "logoPath")));
    s.settings = codec::mapOf(field(store, "settings"));
    s.creditSalesEnabled = boolOf(field(store, "creditSalesEnabled"), true);
    s.reservationsEnabled = boolOf(field(store, "reservationsEnabled"), false);
    s.shiftsEnabled = boolOf(field(store, "shiftsEnabled"), true);
    const Json& rounding = field(store, "cashRoundingMode");
    s.cashRoundingMode = rounding == "up" || rounding == "nearest" ? codec::textOf(rounding) : QStringLiteral("down");
    const Json& feeOn = field(store, "serviceFeeOn");
    s.serviceFeeEnabled = boolOf(feeOn.is_null() ? field(store, "serviceFeeEnabled") : feeOn, false);
    s.serviceFeeBp = intOf(field(store, "serviceFeeBp"), 1000);
    s.serviceFeeMode = field(store, "serviceFeeMode") == "fixed" ? QStringLiteral("fixed") : QStringLiteral("percent");
    s.serviceFeeFixedMinor = intOf(field(store, "serviceFeeFixedMinor"), 0);
    s.kitchenPrintEnabled = boolOf(field(store, "kitchenPrintEnabled"), false);
    s.printStations = parsePrintStations(field(store, "printStations"));
    s.pickupEnabled = boolOf(field(store, "pickupEnabled"), false);
    s.deliveryEnabled = boolOf(field(store, "deliveryEnabled"), false);
    s.catalogBackupEnabled = boolOf(field(store, "catalogBackupEnabled"), true);
    s.customersEnabled = boolOf(field(store, "customersEnabled"), true);
    s.expensesEnabled = boolOf(field(store, "expensesEnabled"), true);
    s.payrollEnabled = boolOf(field(store, "payrollEnabled"), true);
    s.cashierExpensesAllowed = boolOf(field(store, "cashierExpensesAllowed"), false);
    s.pharmacyFieldsEnabled = boolOf(field(store, "pharmacyFieldsEnabled"), false);
    s.customAmountEnabled = boolOf(field(store, "customAmountEnabled"), true);
    return s;
}

CurrenciesCompanion currencyFromPull(const Json& record)
{
    CurrenciesCompanion c
        = CurrenciesCompanion::insert(codec::reqStr(record, "code"), strOr(field(record, "symbol"), QString()));
    c.minorUnits = intOf(field(record, "minorUnits"), 2);
    c.roundingStepMinor = intOf(field(record, "roundingStepMinor"), 1);
    c.nameI18n = i18nFromJson(field(record, "nameI18n"));
    return c;
}

StoreCurrenciesCompanion storeCurrencyFromPull(const Json& record, const QString& storeId)
{
    StoreCurrenciesCompanion c = StoreCurrenciesCompanion::insert(storeId, codec::reqStr(record, "currencyCode"));
    c.isPrimary = boolOf(field(record, "isPrimary"), false);
    c.displayOrder = intOf(field(record, "displayOrder"), 100);
    c.isActive = boolOf(field(record, "isActive"), true);
    if (record.contains("updatedAt"))
        c.updatedAt = codec::dateOrNullFromJson(record.at("updatedAt"));
    return c;
}

ExchangeRatesCompanion exchangeRateFromPull(const Json& record, const QString& storeId)
{
    const QString id = codec::reqStr(record, "id");
    const QString base = codec::reqStr(record, "baseCode");
    const QString quote = codec::reqStr(record, "quoteCode");
    const int64_t rate = codec::bigFromJson(field(record, "rateMicros")).value_or(0);
    ExchangeRatesCompanion c = ExchangeRatesCompanion::insert(
        id, storeId, base, quote, rate, codec::dateFromJson(field(record, "effectiveFrom")));
    c.effectiveTo = codec::dateOrNullFromJson(field(record, "effectiveTo"));
    if (record.contains("setByUserId"))
        c.setByUserId = strOrNull(record.at("setByUserId"));
    return c;
}

PulledReference referenceFromPull(const Json& block, const QDateTime& now)
{
    const Json organization = codec::mapOf(field(block, "organization"));
    const Json store = codec::mapOf(field(block, "store"));
    PulledReference r;
    r.store = storeFromPull(store, organization);
    const QString storeId = r.storeId();
    for (const Json& c : codec::listOfMaps(field(block, "currencies")))
        r.currencies.push_back(currencyFromPull(c));
    for (const Json& c : codec::listOfMaps(field(block, "storeCurrencies")))
        r.storeCurrencies.push_back(storeCurrencyFromPull(c, storeId));
    for (const Json& e : codec::listOfMaps(field(block, "exchangeRates")))
        r.exchangeRates.push_back(exchangeRateFromPull(e, storeId));
    if (const Json& members = field(block, "members"); members.is_array()) {
        r.members.emplace();
        for (const Json& m : codec::listOfMaps(members))
            r.members->push_back(memberFromPull(m, storeId, now));
    }
    if (const Json& terminals = field(block, "terminals"); terminals.is_array()) {
        r.terminals.emplace();
        for (const Json& t : codec::listOfMaps(terminals))
            r.terminals->push_back(terminalFromPull(t));
    }
    if (const Json& plan = field(block, "floorPlan"); plan.is_array())
        r.floorPlan = floorPlanFromPull(codec::listOfMaps(plan), now, storeId);
    for (const Json& d : codec::listOfMaps(field(block, "storeDevicesNeedingUpdate")))
        r.devicesNeedingUpdate.push_back(deviceFromPull(d));
    return r;
}

void applyPulledReference(AppDatabase& app, const PulledReference& reference, const QDateTime& now)
{
    app.db().transaction([&] {
        const QString& storeId = reference.storeId();
        if (pendingOutboxIds(app, QStringLiteral("store")).contains(storeId)) {
            // A local settings edit waits: the fields it changed (all of them when it did
            // not say which) keep their local values until it has been pushed.
            QStringList kept = decodeStoreFields(referenceKv(app, KvKeys::storeFields(storeId)));
            if (kept.isEmpty())
                kept = storePushFields();
            update(app.db(), app.stores(), storeWithoutFields(reference.store, kept), QStringLiteral("id = ?"),
                { storeId });
        } else {
            insert(app.db(), app.stores(), reference.store, InsertMode::insertOrUpdate);
        }
        putReferenceKv(app, QStringLiteral("storeId"), storeId);
        putReferenceKv(app, QStringLiteral("sync.devicesNeedingUpdate"),
            QString::fromStdString(
                reference.devicesNeedingUpdate.dump(-1, ' ', false, Json::error_handler_t::replace)));

        for (const CurrenciesCompanion& currency : reference.currencies)
            insert(app.db(), app.currencies(), currency, InsertMode::insertOrUpdate);

        const QSet<QString> pendingCurrencies = pendingOutboxIds(app, QStringLiteral("storeCurrencies"));
        QSet<QString> listed = pendingCurrencies;
        for (const StoreCurrenciesCompanion& currency : reference.storeCurrencies)
            listed.insert(currency.currencyCode.value());
        StoreCurrenciesCompanion off;
        off.isActive = false;
        update(app.db(), app.storeCurrencies(), off,
            QStringLiteral("store_id = ? AND is_primary = 0 AND currency_code ") + kNotInList,
            { storeId, idListText(listed) });
        for (const StoreCurrenciesCompanion& currency : reference.storeCurrencies) {
            if (!pendingCurrencies.contains(currency.currencyCode.value()))
                insert(app.db(), app.storeCurrencies(), currency, InsertMode::insertOrUpdate);
        }

        for (const ExchangeRatesCompanion& rate : reference.exchangeRates)
            insert(app.db(), app.exchangeRates(), rate, InsertMode::insertOrUpdate);

        if (reference.members)
            applyMembers(app, storeId, *reference.members);
        if (reference.terminals)
            applyTerminals(app, *reference.terminals);
        if (reference.floorPlan)
            applyPulledFloorPlan(app, storeId, *reference.floorPlan, now);
    });
}

Json memberToPush(const MemberRow& row, bool withPin, bool withPolicy)
{
    Json r = Json::object();
    r["userId"] = codec::jsonOf(row.userId);
    r["name"] = codec::jsonOf(row.name);
    r["roleKey"] = codec::jsonOf(row.roleKey);
    r["isActive"] = row.isActive;
    if (withPin)
        r["pinHash"] = row.withoutPin ? Json() : codec::jsonOf(row.pinHash);
    if (withPolicy)
        r["discountPolicy"] = row.discountPolicy ? row.discountPolicy->toJson() : Json();
    r["updatedAt"] = codec::jsonOf(codec::iso(row.updatedAt));
    return r;
}

} // namespace tarlex
