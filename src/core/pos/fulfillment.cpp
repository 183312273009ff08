/*
 * Cleans the pickup or delivery details of a sale from JSON and writes them back to JSON.
 * cleanFulfillment does the whole check, and parseFulfillment passes on its result without the
 * error text. The first bad field ends the check, so a refused input gives one error and no partly
 * filled fulfilment. Texts are cleaned before they are measured.
 */
#include "core/pos/fulfillment.h"

#include "core/kitchen/print_stations.h"

#include <QHash>
#include <QStringList>

#include <nlohmann/json.hpp>

namespace tarlex {

namespace {

QString cleanAddress(const QString& text)
{
    QString normalized = text;
    // All line endings become "\n" before the split, and each line is collapsed by itself so that
    // the breaks between lines survive. Empty lines fall away: "a\r\n\r\nb" gives "a\nb".
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList kept;
    for (const QString& line : normalized.split(QLatin1Char('\n'))) {
        const QString cleaned = collapseJsWhitespace(line);
        if (!cleaned.isEmpty())
            kept.push_back(cleaned);
    }
    return kept.join(QLatin1Char('\n'));
}

} // namespace

QString fulfillmentTypeName(FulfillmentType type)
{
    return type == FulfillmentType::delivery ? QStringLiteral("delivery") : QStringLiteral("pickup");
}

nlohmann::ordered_json Fulfillment::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["type"] = fulfillmentTypeName(type).toStdString();
    if (name)
        json["name"] = name->toStdString();
    if (phone)
        json["phone"] = phone->toStdString();
    if (address)
        json["address"] = address->toStdString();
    return json;
}

size_t qHash(const Fulfillment& fulfillment, size_t seed) noexcept
{
    // An absent text counts as 0. The + 1 keeps an empty text apart from it even if the hash of
    // the empty text is 0.
    auto part = [](const std::optional<QString>& text) { return text ? ::qHash(*text) + 1 : 0; };
    return qHashMulti(seed, static_cast<int>(fulfillment.type), part(fulfillment.name), part(fulfillment.phone),
        part(fulfillment.address));
}

QString toString(const Fulfillment& fulfillment)
{
    auto text = [](const std::optional<QString>& value) { return value ? *value : QStringLiteral("null"); };
    return QStringLiteral("Fulfillment(") + fulfillmentTypeName(fulfillment.type) + QStringLiteral(", ")
        + text(fulfillment.name) + QStringLiteral(", ") + text(fulfillment.phone) + QStringLiteral(", ")
        + text(fulfillment.address) + QLatin1Char(')');
}

FulfillmentResult cleanFulfillment(const nlohmann::ordered_json& value)
{
    auto fail = [](QString error) { return FulfillmentResult { std::nullopt, std::move(error) }; };
    if (value.is_null())
        return {};
    if (!value.is_object())
        return fail(QStringLiteral("Objekt erwartet"));
    const auto type = value.find("type");
    if (type == value.end() || !type->is_string() || (*type != "pickup" && *type != "delivery"))
        return fail(QStringLiteral("type: pickup oder delivery"));

    Fulfillment result;
    result.type = *type == "delivery" ? FulfillmentType::delivery : FulfillmentType::pickup;
    struct Field {
        const char* key;
        qsizetype limit;
        // The member pointer lets one loop fill all three fields, and it also tells the loop which
        // field is the address.
        std::optional<QString> Fulfillment::*slot;
    };
    const Field fields[] = { { "name", 60, &Fulfillment::name }, { "phone", 40, &Fulfillment::phone },
        { "address", 200, &Fulfillment::address } };
    for (const Field& field : fields) {
        const bool isAddress = field.slot == &Fulfillment::address;
        const auto entry = value.find(field.key);
        if (entry == value.end() || entry->is_null())
            continue;
        // This comes before the type and length checks, so a pickup with an overlong or non-text
        // address is still accepted, just without the address.
        if (isAddress && result.type == FulfillmentType::pickup)
            continue;
        const QString key = QString::fromLatin1(field.key);
        if (!entry->is_string())
            return fail(key + QStringLiteral(": Text erwartet"));
        const QString raw = QString::fromStdString(entry->get<std::string>());
        const QString cleaned = isAddress ? cleanAddress(raw) : collapseJsWhitespace(raw);
        // The limit is inclusive: a name that counts 60 after cleaning passes, one that counts 61
        // is refused and not cut.
        if (codePointCount(cleaned) > field.limit)
            return fail(
                key + QStringLiteral(": höchstens ") + QString::number(field.limit) + QStringLiteral(" Zeichen"));
        // A text that is empty after cleaning leaves the field unset, so toJson omits its key.
        if (!cleaned.isEmpty())
            result.*field.slot = cleaned;
    }
    return FulfillmentResult { result, std::nullopt };
}

std::optional<Fulfillment> parseFulfillment(const nlohmann::ordered_json& value)
{
    return cleanFulfillment(value).fulfillment;
}

std::vector<FulfillmentType> offeredFulfillments(bool deliveryEnabled, bool pickupEnabled)
{
    // The order is fixed, pickup first, although the parameters name delivery first. With both
    // switched off the list is empty.
    std::vector<FulfillmentType> kinds;
    if (pickupEnabled)
        kinds.push_back(FulfillmentType::pickup);
    if (deliveryEnabled)
        kinds.push_back(FulfillmentType::delivery);
    return kinds;
}

} // namespace tarlex
