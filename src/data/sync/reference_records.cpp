/*
 * Turns the server's reference block into insert-or-update records and writes them over the local
 * tables. referenceFromPull only reads JSON; applyPulledReference later takes its result and does
 * the writing in one transaction. For the store, its currencies and its members, the ids still
 * waiting in the outbox are looked up first, and those rows are skipped or written only in part.
 * Some lists also tell what is gone: members and store currencies missing from them are switched
 * off, terminals are deleted. memberToPush goes the other way and builds the record for a local
 * member.
 */
#include "data/sync/reference_records.h"

#include "data/db/converters.h"
#include "data/db/kv_entry.h"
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

// The wire's "pinRequired" is the inverse of the withoutPin column, so false gives withoutPin =
// true. Without the key, the value set by membersFromWire stands.
MembersCompanion memberFromPull(const Json& record, const QString& storeId, const QDateTime& now)
{
    MembersCompanion m = membersFromWire(record, storeId, now);
    if (record.contains("pinRequired"))
        m.withoutPin = !boolOf(record.at("pinRequired"), true);
    return m;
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
    writeKvEntry(app.db(), key, value);
}

// The ids travel as one JSON text in a single bound parameter, so the SQL is the same for any
// number of ids: the set {a, b} gives ["a","b"] in either order, an empty set gives []. Invalid
// UTF-8 is replaced instead of making dump throw.
QString idListText(const QSet<QString>& ids)
{
    Json list = Json::array();
    for (const QString& id : ids)
        list.push_back(id.toStdString());
    return QString::fromStdString(list.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// SQLite's json_each turns the bound array back into rows. With [] the NOT IN holds for every row,
// so an empty list selects everything the caller's other conditions allow.
const QString kNotInList = QStringLiteral("NOT IN (SELECT value FROM json_each(?))");

void applyMembers(AppDatabase& app, const QString& storeId, const std::vector<MembersCompanion>& members)
{
    const QSet<QString> pins = pendingOutboxIds(app, SyncKind::memberPins);
    const QSet<QString> edited = pendingOutboxIds(app, SyncKind::members);
    // Members with a waiting edit count as listed from the start; otherwise a member the server
    // does not list would be switched off below before the local edit has gone out.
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
            // There is no local row whose PIN could be kept, so the pulled record goes in whole.
            insert(app.db(), app.members(), member);
            continue;
        }
        // Columns left unset here are not written, which is what keeps the PIN data local. A newly
        // pulled member column must be added to this list as well, or it stays old for as long as
        // a PIN change waits.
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
    // By now keep holds the listed ids and the edited ones. With A, B and C on file, A listed and
    // C edited here, only B becomes inactive.
    update(app.db(), app.members(), inactive, QStringLiteral("store_id = ? AND user_id ") + kNotInList,
        { storeId, idListText(keep) });
}

// Unlike staff, terminals that are not listed are deleted, and the delete has no store condition:
// an empty list clears the table.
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

// storesFromWire fills the columns first; the assignments after it replace those that need a
// fallback or a second source, so they have to follow it.
StoresCompanion storeFromPull(const Json& store, const Json& organization)
{
    StoresCompanion s = storesFromWire(store);
    // The organization block's own id wins; the store's "organizationId" is read only when that id
    // is null.
    const Json& orgId = field(organization, "id");
    s.organizationId = strOr(orgId.is_null() ? field(store, "organizationId") : orgId, QString());
    s.organizationName = strOr(field(organization, "name"), QString());
    s.updatedAt
        = codec::dateOrNullFromJson(field(store, "updatedAt")).value_or(codec::ms(QDateTime::currentDateTimeUtc()));
    s.logoPath = pulledMediaPath(strOrNull(field(store, "logoPath")));
    const Json& rounding = field(store, "cashRoundingMode");
    // Only "up" and "nearest" are taken over; any other value, or none, becomes "down".
    s.cashRoundingMode = rounding == "up" || rounding == "nearest" ? codec::textOf(rounding) : QStringLiteral("down");
    const Json& feeOn = field(store, "serviceFeeOn");
    // "serviceFeeOn" decides even when it is false; "serviceFeeEnabled" is read only when the
    // former is null.
    s.serviceFeeEnabled = boolOf(feeOn.is_null() ? field(store, "serviceFeeEnabled") : feeOn, false);
    s.serviceFeeMode = field(store, "serviceFeeMode") == "fixed" ? QStringLiteral("fixed") : QStringLiteral("percent");
    return s;
}

PulledReference referenceFromPull(const Json& block, const QDateTime& now)
{
    const Json organization = codec::mapOf(field(block, "organization"));
    const Json store = codec::mapOf(field(block, "store"));
    PulledReference r;
    r.store = storeFromPull(store, organization);
    // The rows below get this id passed in, so the store must be read before them.
    const QString storeId = r.storeId();
    for (const Json& c : codec::listOfMaps(field(block, "currencies")))
        r.currencies.push_back(currencyFromPull(c));
    for (const Json& c : codec::listOfMaps(field(block, "storeCurrencies")))
        r.storeCurrencies.push_back(storeCurrencyFromPull(c, storeId));
    for (const Json& e : codec::listOfMaps(field(block, "exchangeRates")))
        r.exchangeRates.push_back(exchangeRateFromPull(e, storeId));
    // The array check separates an empty list from none: [] gives an optional holding no members,
    // and applyMembers then switches off the store's staff apart from those with a waiting edit.
    if (const Json& members = field(block, "members"); members.is_array()) {
        r.members.emplace();
        for (const Json& m : codec::listOfMaps(members))
            r.members->push_back(memberFromPull(m, storeId, now));
    }
    if (const Json& terminals = field(block, "terminals"); terminals.is_array()) {
        r.terminals.emplace();
        for (const Json& t : codec::listOfMaps(terminals))
            r.terminals->push_back(terminalsFromWire(t));
    }
    if (const Json& plan = field(block, "floorPlan"); plan.is_array())
        r.floorPlan = floorPlanFromPull(codec::listOfMaps(plan), now, storeId);
    for (const Json& d : codec::listOfMaps(field(block, "storeDevicesNeedingUpdate")))
        r.devicesNeedingUpdate.push_back(deviceFromPull(d));
    return r;
}

void applyPulledReference(AppDatabase& app, const PulledReference& reference, const QDateTime& now)
{
    // All the writes share one transaction, so a failure in a late part, such as the floor plan,
    // also takes back the store row and the entries written before it.
    app.db().transaction([&] {
        const QString& storeId = reference.storeId();
        if (pendingOutboxIds(app, SyncKind::store).contains(storeId)) {
            // A local settings edit waits: the fields it changed (all of them when it did
            // not say which) keep their local values until it has been pushed.
            QStringList kept = decodeStoreFields(kvEntryValue(app, KvKeys::storeFields(storeId)));
            if (kept.isEmpty())
                kept = storePushFields();
            // With kept = ["phone"], the pulled columns are written except phone and the update
            // time. This is a plain update: if the store has no local row, none is created here.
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

        const QSet<QString> pendingCurrencies = pendingOutboxIds(app, SyncKind::storeCurrencies);
        // Currencies with a waiting local change count as listed, so they are not switched off
        // here, and the loop further down does not overwrite them either.
        QSet<QString> listed = pendingCurrencies;
        for (const StoreCurrenciesCompanion& currency : reference.storeCurrencies)
            listed.insert(currency.currencyCode.value());
        StoreCurrenciesCompanion off;
        off.isActive = false;
        // The primary currency is exempt: it stays active even when the server's list leaves it
        // out.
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

// The two optional keys are either missing or present, and a present one may be null: a member
// without a PIN gives a null "pinHash", a row without a policy a null "discountPolicy".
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
