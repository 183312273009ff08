/*
 * Looks up one member of a JSON value and converts it only when its type fits. The readers all
 * reach the member through jsonMember, directly or by way of another reader, and it answers null
 * both for a missing key and for a value that is not an object. Each typed get runs after a type
 * check, so a mismatch gives none or a default instead of throwing.
 */
#include "data/cloud/cloud_json.h"

#include <cmath>
#include <limits>

namespace tarlex {

namespace {

const nlohmann::ordered_json* jsonMember(const nlohmann::ordered_json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    // The pointer leads into the caller's object and holds only while that object lives unchanged.
    return found == object.end() ? nullptr : &*found;
}

} // namespace

std::optional<QString> jsonText(const nlohmann::ordered_json& object, const char* key)
{
    const nlohmann::ordered_json* value = jsonMember(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get<std::string>());
}

std::optional<QString> jsonFilledText(const nlohmann::ordered_json& object, const char* key)
{
    std::optional<QString> text = jsonText(object, key);
    // Trimming serves the test only: " AB " comes back with its spaces, while a text of spaces
    // alone gives none.
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text;
}

bool jsonIsTrue(const nlohmann::ordered_json& object, const char* key)
{
    return jsonBool(object, key).value_or(false);
}

std::optional<bool> jsonBool(const nlohmann::ordered_json& object, const char* key)
{
    const nlohmann::ordered_json* value = jsonMember(object, key);
    if (!value || !value->is_boolean())
        return std::nullopt;
    return value->get<bool>();
}

std::optional<int64_t> jsonRoundedInteger(const nlohmann::ordered_json& object, const char* key)
{
    const nlohmann::ordered_json* value = jsonMember(object, key);
    if (!value)
        return std::nullopt;
    // The library counts unsigned values as integers too, so one above 9223372036854775807 is
    // caught here and gives none instead of wrapping to a negative number.
    if (value->is_number_integer())
        return value->is_number_unsigned() && value->get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max())
            ? std::nullopt
            : std::optional<int64_t>(value->get<int64_t>());
    if (!value->is_number_float())
        return std::nullopt;
    const double real = value->get<double>();
    // Outside this range the conversion to an integer is undefined.
    if (!std::isfinite(real) || std::fabs(real) >= 9.2e18)
        return std::nullopt;
    // 2.5 gives 3 and -2.5 gives -3.
    return static_cast<int64_t>(std::round(real));
}

std::optional<QDateTime> jsonTime(const nlohmann::ordered_json& object, const char* key)
{
    const std::optional<QString> text = jsonText(object, key);
    if (!text)
        return std::nullopt;
    const QDateTime time = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    // 12:00 with the offset +03:00 comes back as 09:00 UTC.
    return time.toUTC();
}

const nlohmann::ordered_json& jsonObjectOf(const nlohmann::ordered_json& object, const char* key)
{
    // Static, because the function returns a reference that must outlive the call.
    static const nlohmann::ordered_json empty = nlohmann::ordered_json::object();
    const nlohmann::ordered_json* value = jsonMember(object, key);
    return value && value->is_object() ? *value : empty;
}

} // namespace tarlex
