#include "core/release/canonical_json.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarlex {

namespace {

QString canonicalText(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

const char* typeNameOf(const nlohmann::ordered_json& value)
{
    return value.type_name();
}

QString hexEscape(char16_t unit)
{
    return QStringLiteral("\\u%1").arg(static_cast<unsigned>(unit), 4, 16, QLatin1Char('0'));
}

void writeString(QString& out, const QString& text)
{
    out += QLatin1Char('"');
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t unit = text.at(i).unicode();
        switch (unit) {
        case u'"':
            out += QLatin1String("\\\"");
            continue;
        case u'\\':
            out += QLatin1String("\\\\");
            continue;
        case 8:
            out += QLatin1String("\\b");
            continue;
        case 9:
            out += QLatin1String("\\t");
            continue;
        case 10:
            out += QLatin1String("\\n");
            continue;
        case 12:
            out += QLatin1String("\\f");
            continue;
        case 13:
            out += QLatin1String("\\r");
            continue;
        default:
            break;
        }
        if (unit < 0x20) {
            out += hexEscape(unit);
        } else if (QChar::isHighSurrogate(unit)) {
            if (i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
                out += text.at(i);
                out += text.at(i + 1);
                ++i;
            } else {
                out += hexEscape(unit);
            }
        } else if (QChar::isLowSurrogate(unit)) {
            out += hexEscape(unit);
        } else {
            out += QChar(unit);
        }
    }
    out += QLatin1Char('"');
}

void checkSafeMagnitude(double magnitude)
{
    if (magnitude > static_cast<double>(kMaxSafeJsonInteger))
        throw CanonicalJsonException(QStringLiteral("Ganze Zahl jenseits 2^53"));
}

void writeCanonical(QString& out, const nlohmann::ordered_json& value)
{
    using Type = nlohmann::ordered_json::value_t;
    switch (value.type()) {
    case Type::null:
        out += QLatin1String("null");
        return;
    case Type::boolean:
        out += value.get<bool>() ? QLatin1String("true") : QLatin1String("false");
        return;
    case Type::number_integer: {
        const int64_t number = value.get<int64_t>();
        if (number > kMaxSafeJsonInteger || number < -kMaxSafeJsonInteger)
            throw CanonicalJsonException(QStringLiteral("Ganze Zahl jenseits 2^53"));
        out += QString::number(number);
        return;
    }
    case Type::number_unsigned: {
        const uint64_t number = value.get<uint64_t>();
        if (number > static_cast<uint64_t>(kMaxSafeJsonInteger))
            throw CanonicalJsonException(QStringLiteral("Ganze Zahl jenseits 2^53"));
        out += QString::number(number);
        return;
    }
    case Type::number_float: {
        const double number = value.get<double>();
        if (!std::isfinite(number) || std::trunc(number) != number)
            throw CanonicalJsonException(QStringLiteral("Kanonisches JSON erlaubt keine Fließkommazahlen"));
        checkSafeMagnitude(std::fabs(number));
        // Within 2^53 the conversion is exact; -0.0 becomes 0.
        out += QString::number(static_cast<int64_t>(number));
        return;
    }
    case Type::string:
        writeString(out, canonicalText(value.get_ref<const std::string&>()));
        return;
    case Type::array: {
        out += QLatin1Char('[');
        bool first = true;
        for (const auto& item : value) {
            if (!first)
                out += QLatin1Char(',');
            first = false;
            writeCanonical(out, item);
        }
        out += QLatin1Char(']');
        return;
    }
    case Type::object: {
        // nlohmann keys are always text; sorted here by UTF-16 code units, which differs
        // from the UTF-8 byte order for characters beyond the basic plane.
        std::vector<std::pair<QString, const nlohmann::ordered_json*>> entries;
        entries.reserve(value.size());
        for (auto it = value.begin(); it != value.end(); ++it)
            entries.emplace_back(canonicalText(it.key()), &it.value());
        std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return QString::compare(a.first, b.first, Qt::CaseSensitive) < 0; });
        out += QLatin1Char('{');
        bool first = true;
        for (const auto& [key, item] : entries) {
            if (!first)
                out += QLatin1Char(',');
            first = false;
            writeString(out, key);
            out += QLatin1Char(':');
            writeCanonical(out, *item);
        }
        out += QLatin1Char('}');
        return;
    }
    default:
        throw CanonicalJsonException(QStringLiteral("Nicht serialisierbar: ") + QString::fromLatin1(typeNameOf(value)));
    }
}

} // namespace

CanonicalJsonException::CanonicalJsonException(QString message)
    : FormatException(std::move(message))
{
}

QString CanonicalJsonException::toString() const
{
    return QStringLiteral("CanonicalJsonException: ") + message();
}

QString canonicalJson(const nlohmann::ordered_json& value)
{
    QString out;
    writeCanonical(out, value);
    return out;
}

QByteArray canonicalJsonBytes(const nlohmann::ordered_json& value)
{
    return canonicalJson(value).toUtf8();
}

} // namespace tarlex
