/*
 * Writes a fulfilment as JSON and reads station lists and fulfilments back leniently, with an
 * empty list or none in place of an error. Texts are first cleaned by collapseSpaces() and then
 * measured by codePoints(), so the limits apply to what is kept, not to what was sent. One broken
 * entry or part discards the whole value.
 */
#include "data/db/column_parsers.h"

#include "core/js_string.h"

#include <QRegularExpression>

#include <set>

namespace tarlex {

using nlohmann::ordered_json;

// Absent parts are left out and not written as null, because parseFulfillment below treats a null
// part as broken and would give none for the whole value.
ordered_json Fulfillment::toJson() const
{
    ordered_json j = ordered_json::object();
    j["type"] = type == Type::delivery ? "delivery" : "pickup";
    if (name)
        j["name"] = toJsonString(*name);
    if (phone)
        j["phone"] = toJsonString(*phone);
    if (address)
        j["address"] = toJsonString(*address);
    return j;
}

namespace column_parsers {
namespace {

// Runs of white space become one blank; both ends trimmed.
QString collapseSpaces(const QString& text)
{
    return jsTrim(collapseJsWhiteSpace(text));
}

// Counts characters beyond the 16-bit range once, although QString stores them as two units, so an
// emoji does not use up two places of a limit.
qsizetype codePoints(const QString& text)
{
    return text.toUcs4().size();
}

} // namespace

PrintStations parsePrintStations(const std::optional<ordered_json>& value)
{
    static const QRegularExpression idPattern(QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Za-z_-]{1,64}")));
    // Nine entries give an empty list, not the first eight.
    if (!value || !value->is_array() || value->size() > 8)
        return {};
    PrintStations out;
    std::set<QString> seen;
    for (const auto& entry : *value) {
        if (!entry.is_object())
            return {};
        const auto id = entry.find("id");
        if (id == entry.end() || !id->is_string())
            return {};
        const QString idText = fromJsonString(id->get<std::string>());
        // The word "none" is refused as an id, and so is a repeated id. Comparison is
        // case-sensitive, so "Bar" and "bar" can stand side by side.
        if (!idPattern.match(idText).hasMatch() || idText == QLatin1String("none") || seen.count(idText))
            return {};
        const auto name = entry.find("name");
        if (name == entry.end() || !name->is_string())
            return {};
        const QString nameText = collapseSpaces(fromJsonString(name->get<std::string>()));
        if (nameText.isEmpty() || codePoints(nameText) > 40)
            return {};
        // Only a missing member means true; an explicit null is not a boolean and discards the
        // list.
        bool autoPrint = true;
        if (const auto ap = entry.find("autoPrint"); ap != entry.end()) {
            if (!ap->is_boolean())
                return {};
            autoPrint = ap->get<bool>();
        }
        seen.insert(idText);
        out.push_back({idText, nameText, autoPrint});
    }
    return out;
}

std::optional<Fulfillment> parseFulfillment(const std::optional<ordered_json>& value)
{
    if (!value || !value->is_object())
        return std::nullopt;
    const auto type = value->find("type");
    if (type == value->end() || !type->is_string())
        return std::nullopt;
    Fulfillment f;
    if (type->get<std::string>() == "pickup")
        f.type = Fulfillment::Type::pickup;
    else if (type->get<std::string>() == "delivery")
        f.type = Fulfillment::Type::delivery;
    else
        return std::nullopt;

    // The lambda gives none both for an absent part and for a bad one; this flag tells them apart
    // once the parts have been read.
    bool broken = false;
    const auto part = [&](const char* key, qsizetype limit, bool multiline) -> std::optional<QString> {
        const auto it = value->find(key);
        if (it == value->end())
            return std::nullopt;
        if (!it->is_string()) {
            broken = true;
            return std::nullopt;
        }
        QString text = fromJsonString(it->get<std::string>());
        // Lines are cleaned one by one, since collapsing the whole text would also swallow the
        // breaks between them. Empty lines go: " a  b\r\n\r\nc " becomes "a b\nc".
        if (multiline) {
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
            QStringList lines;
            for (const QString& line : text.split(QLatin1Char('\n'))) {
                const QString cleaned = collapseSpaces(line);
                if (!cleaned.isEmpty())
                    lines << cleaned;
            }
            text = lines.join(QLatin1Char('\n'));
        } else {
            text = collapseSpaces(text);
        }
        // A text of exactly the limit passes; a longer one is never cut but breaks the fulfilment.
        if (codePoints(text) > limit) {
            broken = true;
            return std::nullopt;
        }
        if (text.isEmpty())
            return std::nullopt;
        return text;
    };
    f.name = part("name", 60, false);
    f.phone = part("phone", 40, false);
    // For a pickup the address is not looked at, so even one of the wrong type neither breaks the
    // value nor survives.
    if (f.type == Fulfillment::Type::delivery)
        f.address = part("address", 200, true);
    if (broken)
        return std::nullopt;
    return f;
}

} // namespace column_parsers
} // namespace tarlex
