/*
 * Drives the handling of single store settings from one table that pairs each wire name with its
 * StoreRow and StoresCompanion members. Pushing, comparing and stripping all loop over that table,
 * so a setting added there is covered by every function here. The names of changed settings are
 * encoded to text for storage, decoded again later, and then either select what storeToPush sends
 * or name what storeWithoutFields takes out of a pulled store. An empty list of names does not
 * mean "nothing" to storeToPush: it sends the full record apart from the fields marked
 * onlyWhenChanged.
 */
#include "data/sync/store_fields.h"

#include "core/json_text.h"
#include "data/sync/codec.h"

#include <functional>
#include <map>

namespace tarlex {

namespace {

using Json = nlohmann::ordered_json;

// The wireOf overloads are chosen by the column's type inside storeField, so a setting of a new
// type needs its own overload here.
Json wireOf(const QString& value)
{
    return codec::jsonOf(value);
}
Json wireOf(const std::optional<QString>& value)
{
    return codec::jsonOf(value);
}
Json wireOf(int64_t value)
{
    return value;
}
Json wireOf(bool value)
{
    return value;
}
Json wireOf(const I18nMap& value)
{
    return localizedTextToJson(value);
}
Json wireOf(const PrintStations& value)
{
    return printStationsToJson(value);
}

// The general comparison. For I18nMap the plain overload below is preferred over this template.
template <class T> bool sameValue(const T& a, const T& b)
{
    return a == b;
}
// The order of a text map's keys means nothing.
bool sameValue(const I18nMap& a, const I18nMap& b)
{
    // Copying into std::map sorts by key first, so {de: A, en: B} equals {en: B, de: A}. A plain
    // comparison could report a change where only the order moved, and the setting would be pushed
    // for nothing.
    return std::map<QString, QString>(a.begin(), a.end()) == std::map<QString, QString>(b.begin(), b.end());
}

// One setting with its types erased: the functions hide the column's type, so settings of
// different types fit into one vector.
struct StoreField {
    const char* name;
    // Such a field is left out of a full push and goes only when it is named among the changed
    // fields.
    bool onlyWhenChanged;
    std::function<Json(const StoreRow&)> wire;
    std::function<bool(const StoreRow&, const StoreRow&)> same;
    // False when the companion does not hold the column, so an absent column is never taken for an
    // unchanged one.
    std::function<bool(const StoresCompanion&, const StoreRow&)> sameAsRow;
    // Makes the column absent, which differs from setting it to null or empty: an absent column is
    // not written.
    std::function<void(StoresCompanion&)> without;
};

// The value type comes from the row member, and the companion member must accept a Value of that
// same type; a mismatched pair does not compile. The name is kept as a bare pointer, so it has to
// be a string literal or live as long as the table.
template <auto RowMember, auto CompanionMember> StoreField storeField(const char* name, bool onlyWhenChanged = false)
{
    using T = std::decay_t<decltype(std::declval<StoreRow>().*RowMember)>;
    return StoreField {
        name,
        onlyWhenChanged,
        [](const StoreRow& row) { return wireOf(row.*RowMember); },
        [](const StoreRow& a, const StoreRow& b) { return sameValue(a.*RowMember, b.*RowMember); },
        [](const StoresCompanion& c, const StoreRow& row) {
            // The presence check comes first, so value() is read only when there is one.
            return (c.*CompanionMember).present() && sameValue((c.*CompanionMember).value(), row.*RowMember);
        },
        [](StoresCompanion& c) { c.*CompanionMember = Value<T>::absent(); },
    };
}

// Built on the first call and shared from then on. The order of the entries is the fixed order of
// the names, which storePushFields, inTableOrder and changedStoreFields follow.
const std::vector<StoreField>& storeFieldTable()
{
    static const std::vector<StoreField> fields = {
        storeField<&StoreRow::name, &StoresCompanion::name>("name"),
        storeField<&StoreRow::phone, &StoresCompanion::phone>("phone"),
        storeField<&StoreRow::address, &StoresCompanion::address>("address"),
        storeField<&StoreRow::displayLocale, &StoresCompanion::displayLocale>("displayLocale"),
        storeField<&StoreRow::receiptHeaderI18n, &StoresCompanion::receiptHeaderI18n>("receiptHeaderI18n"),
        storeField<&StoreRow::receiptFooterI18n, &StoresCompanion::receiptFooterI18n>("receiptFooterI18n"),
        storeField<&StoreRow::receiptWidthMm, &StoresCompanion::receiptWidthMm>("receiptWidthMm"),
        storeField<&StoreRow::invoicePrefix, &StoresCompanion::invoicePrefix>("invoicePrefix"),
        storeField<&StoreRow::taxEnabled, &StoresCompanion::taxEnabled>("taxEnabled"),
        storeField<&StoreRow::defaultTaxBp, &StoresCompanion::defaultTaxBp>("defaultTaxBp"),
        storeField<&StoreRow::taxInclusive, &StoresCompanion::taxInclusive>("taxInclusive"),
        storeField<&StoreRow::vatNumber, &StoresCompanion::vatNumber>("vatNumber"),
        storeField<&StoreRow::cashRoundingStep, &StoresCompanion::cashRoundingStep>("cashRoundingStep"),
        storeField<&StoreRow::creditSalesEnabled, &StoresCompanion::creditSalesEnabled>("creditSalesEnabled"),
        storeField<&StoreRow::reservationsEnabled, &StoresCompanion::reservationsEnabled>("reservationsEnabled"),
        storeField<&StoreRow::shiftsEnabled, &StoresCompanion::shiftsEnabled>("shiftsEnabled"),
        storeField<&StoreRow::cashRoundingMode, &StoresCompanion::cashRoundingMode>("cashRoundingMode"),
        storeField<&StoreRow::serviceFeeEnabled, &StoresCompanion::serviceFeeEnabled>("serviceFeeEnabled"),
        storeField<&StoreRow::serviceFeeBp, &StoresCompanion::serviceFeeBp>("serviceFeeBp"),
        storeField<&StoreRow::serviceFeeMode, &StoresCompanion::serviceFeeMode>("serviceFeeMode"),
        storeField<&StoreRow::serviceFeeFixedMinor, &StoresCompanion::serviceFeeFixedMinor>("serviceFeeFixedMinor"),
        storeField<&StoreRow::businessTypeKey, &StoresCompanion::businessTypeKey>("businessTypeKey", true),
        storeField<&StoreRow::kitchenPrintEnabled, &StoresCompanion::kitchenPrintEnabled>("kitchenPrintEnabled"),
        storeField<&StoreRow::printStations, &StoresCompanion::printStations>("printStations"),
        storeField<&StoreRow::pickupEnabled, &StoresCompanion::pickupEnabled>("pickupEnabled"),
        storeField<&StoreRow::deliveryEnabled, &StoresCompanion::deliveryEnabled>("deliveryEnabled"),
        storeField<&StoreRow::catalogBackupEnabled, &StoresCompanion::catalogBackupEnabled>("catalogBackupEnabled"),
        storeField<&StoreRow::customersEnabled, &StoresCompanion::customersEnabled>("customersEnabled"),
        storeField<&StoreRow::expensesEnabled, &StoresCompanion::expensesEnabled>("expensesEnabled"),
        storeField<&StoreRow::payrollEnabled, &StoresCompanion::payrollEnabled>("payrollEnabled"),
        storeField<&StoreRow::cashierExpensesAllowed, &StoresCompanion::cashierExpensesAllowed>(
            "cashierExpensesAllowed"),
        storeField<&StoreRow::pharmacyFieldsEnabled, &StoresCompanion::pharmacyFieldsEnabled>("pharmacyFieldsEnabled"),
        storeField<&StoreRow::customAmountEnabled, &StoresCompanion::customAmountEnabled>("customAmountEnabled"),
    };
    return fields;
}

// Walking the table instead of the input also drops repeats and unknown names: ["phone", "name",
// "phone"] gives ["name", "phone"].
QStringList inTableOrder(const QStringList& names)
{
    QStringList ordered;
    for (const QString& name : storePushFields()) {
        if (names.contains(name))
            ordered.push_back(name);
    }
    return ordered;
}

} // namespace

const QStringList& storePushFields()
{
    static const QStringList names = [] {
        QStringList list;
        for (const StoreField& field : storeFieldTable())
            list.push_back(QString::fromLatin1(field.name));
        return list;
    }();
    return names;
}

Json storeToPush(const StoreRow& row, const QStringList& fields)
{
    // A changed switch or rate pulls the fee mode along: the fields ["serviceFeeBp"] send "id",
    // "serviceFeeBp", "serviceFeeMode" and "updatedAt".
    const bool feeChanged
        = fields.contains(QStringLiteral("serviceFeeEnabled")) || fields.contains(QStringLiteral("serviceFeeBp"));
    Json r = Json::object();
    r["id"] = codec::jsonOf(row.id);
    for (const StoreField& field : storeFieldTable()) {
        const QString name = QString::fromLatin1(field.name);
        // The empty list stands for a full push, without the business type. A list that names only
        // unknown fields is not empty and sends no settings at all.
        const bool send = fields.contains(name) || (fields.isEmpty() && !field.onlyWhenChanged)
            || (feeChanged && name == QLatin1String("serviceFeeMode"));
        if (send)
            r[field.name] = field.wire(row);
    }
    // Set only for a recorded change; a full push carries neither the business type nor this mark.
    if (fields.contains(QStringLiteral("businessTypeKey")))
        r["businessTypeChange"] = true;
    r["updatedAt"] = codec::jsonOf(codec::iso(row.updatedAt));
    return r;
}

// Never throws for unusable text itself, it gives an empty list. applyPulledReference reads that
// as "all settings were changed here", so a damaged entry keeps local values instead of losing
// them.
QStringList decodeStoreFields(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return {};
    const std::optional<Json> value = readJsonText(*text);
    if (!value || !value->is_array())
        return {};
    QStringList names;
    for (const Json& element : *value) {
        if (!element.is_string())
            continue;
        const QString name = QString::fromStdString(element.get<std::string>());
        // The names keep the order of the stored array; repeats and names outside the table are
        // dropped.
        if (storePushFields().contains(name) && !names.contains(name))
            names.push_back(name);
    }
    return names;
}

// Only names from the table get through inTableOrder, so the same set of fields gives the same
// text whatever the order of the input.
QString encodeStoreFields(const QStringList& fields)
{
    Json list = Json::array();
    for (const QString& name : inTableOrder(fields))
        list.push_back(name.toStdString());
    return QString::fromStdString(list.dump());
}

QStringList changedStoreFields(const StoreRow& before, const StoreRow& after)
{
    QStringList changed;
    for (const StoreField& field : storeFieldTable()) {
        if (!field.same(before, after))
            changed.push_back(QString::fromLatin1(field.name));
    }
    return changed;
}

// Works on its own copy. If the changes hold name = "A" and phone = "1" while the row has name "A"
// and phone "2", only phone stays.
StoresCompanion onlyStoreFieldsChangedFrom(StoresCompanion changes, const StoreRow& row)
{
    for (const StoreField& field : storeFieldTable()) {
        if (field.sameAsRow(changes, row))
            field.without(changes);
    }
    return changes;
}

StoresCompanion storeWithoutFields(StoresCompanion store, const QStringList& fields)
{
    // Dropped even when no fields are named, so the local row keeps its own update time while its
    // edit waits.
    store.updatedAt = Value<QDateTime>::absent();
    for (const StoreField& field : storeFieldTable()) {
        if (fields.contains(QString::fromLatin1(field.name)))
            field.without(store);
    }
    return store;
}

} // namespace tarlex
