#include "data/db/column_parsers.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <set>

namespace tarlex {

using nlohmann::ordered_json;

ordered_json DiscountPolicy::toJson() const
{
    ordered_json j = ordered_json::object();
    j["allowed"] = allowed;
    j["maxPercentBp"] = maxPercentBp;
    j["maxPerDay"] = maxPerDay ? ordered_json(*maxPerDay) : ordered_json(nullptr);
    return j;
}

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

// ECMAScript white space and line terminators.
bool isJsSpace(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A)
        || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// Runs of white space become one blank; both ends trimmed.
QString collapseSpaces(const QString& text)
{
    QString out;
    bool pendingSpace = false;
    for (const char32_t c : text.toUcs4()) {
        if (isJsSpace(c)) {
            pendingSpace = !out.isEmpty();
            continue;
        }
        if (pendingSpace)
            out += QLatin1Char(' ');
        pendingSpace = false;
        out += QString::fromUcs4(&c, 1);
    }
    return out;
}

qsizetype codePoints(const QString& text)
{
    return text.toUcs4().size();
}

std::optional<int64_t> flooredNumber(const ordered_json& v)
{
    if (v.is_number_integer())
        return v.get<int64_t>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (!std::isfinite(d))
            return std::nullopt;
        const double f = std::floor(d);
        if (f >= 9.2e18)
            return std::numeric_limits<int64_t>::max();
        if (f <= -9.2e18)
            return std::numeric_limits<int64_t>::min();
        return static_cast<int64_t>(f);
    }
    return std::nullopt;
}

} // namespace

PrintStations parsePrintStations(const std::optional<ordered_json>& value)
{
    static const QRegularExpression idPattern(QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Za-z_-]{1,64}")));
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
        if (!idPattern.match(idText).hasMatch() || idText == QLatin1String("none") || seen.count(idText))
            return {};
        const auto name = entry.find("name");
        if (name == entry.end() || !name->is_string())
            return {};
        const QString nameText = collapseSpaces(fromJsonString(name->get<std::string>()));
        if (nameText.isEmpty() || codePoints(nameText) > 40)
            return {};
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
    if (f.type == Fulfillment::Type::delivery)
        f.address = part("address", 200, true);
    if (broken)
        return std::nullopt;
    return f;
}

std::optional<DiscountPolicy> discountPolicyFromJson(const ordered_json& value)
{
    if (!value.is_object())
        return std::nullopt;
    DiscountPolicy p;
    if (const auto a = value.find("allowed"); a != value.end() && a->is_boolean())
        p.allowed = a->get<bool>();
    if (const auto m = value.find("maxPercentBp"); m != value.end())
        p.maxPercentBp = flooredNumber(*m).value_or(10000);
    if (const auto d = value.find("maxPerDay"); d != value.end())
        p.maxPerDay = flooredNumber(*d);
    p.maxPercentBp = std::clamp<int64_t>(p.maxPercentBp, 0, 10000);
    if (p.maxPerDay && *p.maxPerDay < 0)
        p.maxPerDay = 0;
    return p;
}

} // namespace column_parsers
} // namespace tarlex
