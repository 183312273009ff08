/*
 * Turns catalog JSON text into a DemoCatalog: parse checks the top level, picks the product reader
 * by version and runs each list through the matching fromRow or fromJson. Those readers fetch
 * values with demoCell or demoField, which answer a JSON null for what is absent, so missing and
 * null are treated alike, and convert them with the text, integer and name helpers. A wrong shape
 * or a missing required number throws and ends the whole parse, while optional values become none,
 * empty or a default. demoPick chooses one text from a localized map by language.
 */
#include "data/demo/demo_catalog.h"

#include "core/errors.h"
#include "core/json_text.h"

#include <charconv>
#include <cmath>

namespace tarlex {

namespace {

using json = nlohmann::ordered_json;

const QString kDefaultColor = QStringLiteral("#3B82F6");

// A value as text, the way the catalog's keys and cells are meant when they are not texts
// already: numbers in decimal (a real keeps its ".0"), true/false, and "null" for nothing.
QString demoTextForm(const json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string&>());
    if (value.is_null())
        return QStringLiteral("null");
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.is_number_integer())
        return QString::fromStdString(value.dump());
    if (value.is_number_float()) {
        const double number = value.get<double>();
        char buffer[64];
        // to_chars writes the shortest text that reads back as the same double: 2.0 comes out as
        // "2" and gets its ".0" below, 1.5 has a point already, and 1e+30 has an exponent and
        // stays as it is.
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
        QString text = QString::fromLatin1(buffer, int(end - buffer));
        if (std::isfinite(number) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
            text += QStringLiteral(".0");
        return text;
    }
    // Arrays and objects end up here as compact JSON. The replace handler puts a substitute for
    // invalid UTF-8, where dump would throw by default.
    return QString::fromStdString(value.dump(-1, ' ', false, json::error_handler_t::replace));
}

// A person's or a place's text cell: nothing reads as the empty text.
QString demoPlainText(const json& value)
{
    return value.is_null() ? QString() : demoTextForm(value);
}

// A JSON number truncated toward zero; none for anything else and for a real outside the
// range of int64, which no amount of ours comes near.
std::optional<int64_t> demoInteger(const json& value)
{
    if (value.is_number_integer()) {
        // The parser stores non-negative integers as unsigned, so 9223372036854775808 arrives
        // intact but would turn negative in the conversion to int64_t.
        if (value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(INT64_MAX))
            return std::nullopt;
        return value.get<int64_t>();
    }
    if (value.is_number_float()) {
        const double number = std::trunc(value.get<double>());
        // The bound lies just inside the int64 limit of about 9.223e18, since casting a double
        // beyond that limit is undefined. Within it, 12.9 gives 12 and -12.9 gives -12.
        if (!std::isfinite(number) || number < -9.2e18 || number > 9.2e18)
            return std::nullopt;
        return int64_t(number);
    }
    return std::nullopt;
}

// Throws where demoInteger gives none, so null, a missing field and a number written as text
// ("12") all fail. `what` serves only to name the field in the message.
int64_t demoRequiredInteger(const json& value, const char* what)
{
    if (const auto number = demoInteger(value))
        return *number;
    throw FormatException(QStringLiteral("Demo-Katalog: Zahl erwartet für ") + QLatin1String(what),
        QString::fromStdString(value.dump(-1, ' ', false, json::error_handler_t::replace)));
}

// Present (not null) and not empty as text; else none.
std::optional<QString> demoOptionalText(const json& value)
{
    if (value.is_null())
        return std::nullopt;
    QString text = demoTextForm(value);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// The result refers into `object`, or to a shared null when the key is absent, so it must not be
// used after the document is gone. Callers can chain lookups without testing for presence first.
const json& demoField(const json& object, const char* key)
{
    static const json none;
    const auto it = object.find(key);
    return it == object.end() ? none : *it;
}

// A row may be shorter than the reader expects: the cells past its end read as null, which
// optional cells accept and required numbers refuse.
const json& demoCell(const json& row, size_t index)
{
    static const json none;
    return index < row.size() ? row.at(index) : none;
}

// A localized map: entries whose value is null or empty as text are left out; anything
// but an object is the empty map.
LocalizedText demoNames(const json& value)
{
    LocalizedText names;
    if (!value.is_object())
        return names;
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (it.value().is_null())
            continue;
        QString text = demoTextForm(it.value());
        if (!text.isEmpty())
            names.emplace_back(QString::fromStdString(it.key()), std::move(text));
    }
    return names;
}

// Sets `code` to `text`, in place when the code is there already.
void demoSetName(LocalizedText& names, const QString& code, const QString& text)
{
    // A linear search that overwrites in place keeps the entry's position, which matters to
    // demoPick, whose last resort is the first non-empty entry.
    for (auto& [key, value] : names) {
        if (key == code) {
            value = text;
            return;
        }
    }
    names.emplace_back(code, text);
}

const json& demoRequireArray(const json& value, const char* what)
{
    if (!value.is_array())
        throw FormatException(QStringLiteral("Demo-Katalog: Liste erwartet für ") + QLatin1String(what));
    return value;
}

// An optional list at the top level: missing or null is an empty list.
template <class Entry, class Read> std::vector<Entry> demoList(const json& top, const char* key, Read read)
{
    std::vector<Entry> entries;
    const json& value = demoField(top, key);
    if (value.is_null())
        return entries;
    // Entries keep the order of the file. The first bad one throws out of the loop, so no partial
    // list is returned.
    for (const json& entry : demoRequireArray(value, key))
        entries.push_back(read(entry));
    return entries;
}

} // namespace

DemoCategory DemoCategory::fromJson(const json& value)
{
    if (!value.is_object())
        throw FormatException(QStringLiteral("Demo-Katalog: Kategorie ist kein Objekt"));
    DemoCategory category;
    category.key = demoTextForm(demoField(value, "key"));
    for (const char* code : { "ar", "ckb", "kmr", "en", "de" }) {
        const json& name = demoField(value, code);
        // Unlike demoNames, this keeps a name that is an empty text; demoPick passes over such
        // entries.
        if (!name.is_null())
            category.names.emplace_back(QLatin1String(code), demoTextForm(name));
    }
    const json& color = demoField(value, "color");
    category.color = color.is_string() ? demoTextForm(color) : kDefaultColor;
    return category;
}

DemoProduct DemoProduct::fromRow(const json& row)
{
    if (!row.is_array())
        throw FormatException(QStringLiteral("Demo-Katalog: Produktzeile ist keine Liste"));
    DemoProduct product;
    product.categoryKey = demoTextForm(demoCell(row, 0));
    // Cells 1 to 3 in this order, hence the i + 1 below: cell 2 is the "ckb" name.
    const char* codes[] = { "ar", "ckb", "en" };
    for (size_t i = 0; i < 3; ++i) {
        const json& name = demoCell(row, i + 1);
        if (name.is_null())
            continue;
        QString text = demoTextForm(name);
        if (!text.isEmpty())
            product.names.emplace_back(QLatin1String(codes[i]), std::move(text));
    }
    const json& barcode = demoCell(row, 4);
    if (!barcode.is_null())
        product.barcode = demoTextForm(barcode);
    product.costMinor = demoRequiredInteger(demoCell(row, 5), "cost");
    product.sellMinor = demoRequiredInteger(demoCell(row, 6), "sell");
    product.unitKey = demoTextForm(demoCell(row, 7));
    // A row must state its stock, whereas a product object may leave it out to mean untracked.
    product.stock = demoRequiredInteger(demoCell(row, 8), "stock");
    // With "ar" set from cell 1, a map of "ar" and "de" in cell 9 replaces the "ar" text and
    // appends "de". demoNames has dropped null and empty entries, so the map cannot blank a name.
    for (const auto& [code, text] : demoNames(demoCell(row, 9)))
        demoSetName(product.names, code, text);
    product.defaultSaleUnit = QStringLiteral("base");
    return product;
}

DemoProduct DemoProduct::fromJson(const json& value)
{
    if (!value.is_object())
        throw FormatException(QStringLiteral("Demo-Katalog: Produkt ist kein Objekt"));
    DemoProduct product;
    product.categoryKey = demoTextForm(demoField(value, "cat"));
    product.names = demoNames(demoField(value, "n"));
    product.barcode = demoOptionalText(demoField(value, "barcode"));
    product.costMinor = demoRequiredInteger(demoField(value, "cost"), "cost");
    product.sellMinor = demoRequiredInteger(demoField(value, "sell"), "sell");
    product.unitKey = demoOptionalText(demoField(value, "unit")).value_or(QStringLiteral("piece"));
    // From here on demoInteger is used without the required check: a missing value, or one that is
    // not a number, becomes none and does not fail the product.
    product.stock = demoInteger(demoField(value, "stock"));
    product.packQty = demoInteger(demoField(value, "packQty"));
    product.packNameKey = demoOptionalText(demoField(value, "packNameKey"));
    product.packSellMinor = demoInteger(demoField(value, "packSellMinor"));
    product.packBarcode = demoOptionalText(demoField(value, "packBarcode"));
    product.midQty = demoInteger(demoField(value, "midQty"));
    product.midNameKey = demoOptionalText(demoField(value, "midNameKey"));
    product.midSellMinor = demoInteger(demoField(value, "midSellMinor"));
    product.defaultSaleUnit = demoOptionalText(demoField(value, "defaultSaleUnit")).value_or(QStringLiteral("base"));
    const json& attributes = demoField(value, "attributes");
    // Anything but an object leaves the member's initial empty object, so `attributes` is an
    // object in either case.
    if (attributes.is_object())
        product.attributes = attributes;
    return product;
}

DemoCustomer DemoCustomer::fromRow(const json& row)
{
    if (!row.is_array())
        throw FormatException(QStringLiteral("Demo-Katalog: Kundenzeile ist keine Liste"));
    DemoCustomer customer;
    // demoPlainText and not demoTextForm, which would turn a missing cell into the word "null".
    customer.name = demoPlainText(demoCell(row, 0));
    customer.phone = demoPlainText(demoCell(row, 1));
    customer.address = demoPlainText(demoCell(row, 2));
    // Both amounts must be present even when there is no limit or debt: 0 has to be written out,
    // as null throws.
    customer.creditLimitMinor = demoRequiredInteger(demoCell(row, 3), "creditLimit");
    customer.openingDebtMinor = demoRequiredInteger(demoCell(row, 4), "openingDebt");
    customer.names = demoNames(demoCell(row, 5));
    customer.addresses = demoNames(demoCell(row, 6));
    return customer;
}

DemoEmployee DemoEmployee::fromRow(const json& row)
{
    if (!row.is_array())
        throw FormatException(QStringLiteral("Demo-Katalog: Mitarbeiterzeile ist keine Liste"));
    DemoEmployee employee;
    employee.name = demoPlainText(demoCell(row, 0));
    employee.phone = demoPlainText(demoCell(row, 1));
    employee.jobTitle = demoPlainText(demoCell(row, 2));
    // The only cell an employee row cannot do without; the others fall back to empty texts or an
    // empty map.
    employee.baseSalaryMinor = demoRequiredInteger(demoCell(row, 3), "baseSalary");
    employee.names = demoNames(demoCell(row, 4));
    return employee;
}

DemoCatalog DemoCatalog::parse(const QString& jsonText)
{
    const std::optional<json> parsed = readJsonText(jsonText);
    if (!parsed)
        throw FormatException(QStringLiteral("Demo-Katalog: kein gültiges JSON"));
    // The references taken below point into `parsed`, which lives until the return; the catalog
    // holds its own copies of what it reads.
    const json& top = *parsed;
    if (!top.is_object())
        throw FormatException(QStringLiteral("Demo-Katalog: oberste Ebene ist kein Objekt"));

    // A file without a version counts as 1. Fractions are accepted and compared as they are: 1.5
    // is below 2 and reads products as rows, 2.0 reads them as objects.
    double version = 1;
    const json& versionValue = demoField(top, "version");
    if (!versionValue.is_null()) {
        if (!versionValue.is_number())
            throw FormatException(QStringLiteral("Demo-Katalog: \"version\" ist keine Zahl"));
        version = versionValue.get<double>();
    }

    DemoCatalog catalog;
    const json& type = demoField(top, "businessTypeKey");
    if (!type.is_null()) {
        if (!type.is_string())
            throw FormatException(QStringLiteral("Demo-Katalog: \"businessTypeKey\" ist kein Text"));
        catalog.businessTypeKey = demoTextForm(type);
    }
    const json& store = demoField(top, "store");
    if (!store.is_null()) {
        if (!store.is_object())
            throw FormatException(QStringLiteral("Demo-Katalog: \"store\" ist kein Objekt"));
        // Only `store` itself is checked strictly; a name or address in it that is not an object
        // becomes an empty map.
        catalog.storeNames = demoNames(demoField(store, "name"));
        catalog.storeAddress = demoNames(demoField(store, "address"));
    }
    catalog.categories = demoList<DemoCategory>(top, "categories", &DemoCategory::fromJson);
    catalog.products
        = demoList<DemoProduct>(top, "products", version < 2 ? &DemoProduct::fromRow : &DemoProduct::fromJson);
    catalog.customers = demoList<DemoCustomer>(top, "customers", &DemoCustomer::fromRow);
    catalog.employees = demoList<DemoEmployee>(top, "employees", &DemoEmployee::fromRow);
    return catalog;
}

QString demoPick(const LocalizedText& names, const QString& languageCode)
{
    // For "kmr" the order is kmr, ckb, ar, en. For "de" it is de, en, ar, en, where the repeated
    // "en" changes nothing, having failed once already.
    std::vector<QString> order { languageCode };
    if (languageCode == u"kmr")
        order.push_back(QStringLiteral("ckb"));
    else if (languageCode == u"ckb")
        order.push_back(QStringLiteral("kmr"));
    else if (languageCode == u"de")
        order.push_back(QStringLiteral("en"));
    order.push_back(QStringLiteral("ar"));
    order.push_back(QStringLiteral("en"));
    for (const QString& code : order) {
        const QString* text = localizedEntry(names, code);
        // An empty text counts as missing, so the search moves on to the next language.
        if (text && !text->isEmpty())
            return *text;
    }
    // Reached when none of the languages above has a text, as with a map that holds only "de" when
    // "ar" is asked for.
    for (const auto& entry : names) {
        if (!entry.second.isEmpty())
            return entry.second;
    }
    return {};
}

} // namespace tarlex
