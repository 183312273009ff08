#pragma once

// How single values are written into sync records (push bodies, backups) and read back from
// pulled pages and backup files. The readers are tolerant: a value may come as a number or
// as text, blanks around text do not count, a missing optional value takes its default.
// They fail only with FormatException and the texts below.

#include "core/time/clock.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex::codec {

using Json = nlohmann::ordered_json;

// The ordinary text form of a value: a text unchanged, an integer in decimal digits, a real
// number in its shortest form with at least one decimal ("2.5", "3.0"), "true"/"false",
// "null" for null.
QString textOf(const Json& value);
Json jsonOf(const QString& text);
Json jsonOf(const std::optional<QString>& text);

// The instant in UTC, cut to whole milliseconds.
QDateTime ms(const QDateTime& time);
// "YYYY-MM-DDTHH:MM:SS.mmmZ" in UTC; a year outside 0..9999 as its sign and six digits.
QString iso(const QDateTime& time);
Json isoOrNull(const std::optional<QDateTime>& time);

// Null or a blank text gives none; a text is read as ISO 8601 (date, optional time with
// fraction, optional "Z" or numeric offset; without a zone it is a time of `localZone`, by default the machine's zone
// or UTC). A text that does not parse, and any number, fails with the parser's message.
std::optional<QDateTime> dateOrNullFromJson(const Json& value, const QTimeZone& localZone = machineTimeZone());
// As above; none fails with "Zeitpunkt fehlt: " and the value's text form.
QDateTime dateFromJson(const Json& value, const QTimeZone& localZone = machineTimeZone());

// Rates and other large integers: a JSON integer, a real cut toward zero, or decimal text
// (a "0x" prefix reads hexadecimal); a blank text is none, any other text that is no
// integer fails.
std::optional<int64_t> bigFromJson(const Json& value);
int64_t seqFromJson(const Json& value);
Json bigToJson(const std::optional<int64_t>& value);

// Plain integers: a real rounds half away from zero; a text that is no integer is none.
std::optional<int64_t> intOrNull(const Json& value);
int64_t intOf(const Json& value, int64_t fallback = 0);
// A present integer as a JSON number, none as null.
Json intOrNullJson(const std::optional<int64_t>& value);
// The record is an object that carries the key (a null value counts as carried).
bool hasKey(const Json& record, const char* key);

// Thousandths: an integer counts whole units, a real is rounded half away from zero, a text
// is a plain decimal ("-.25", "+3.", "2.4675" rounds on the fourth digit only). Null gives
// the fallback, or fails with "Menge fehlt"; anything else fails with "Keine Menge: " and
// the value's text form.
int64_t milliFromJson(const Json& value, std::optional<int64_t> fallback = std::nullopt);
// [-]I.FFF: 1500 -> "1.500", -250 -> "-0.250".
QString milliToJson(int64_t milli);

bool boolOf(const Json& value, bool fallback);
QString strOr(const Json& value, const QString& fallback);
std::optional<QString> strOrNull(const Json& value);
// The value under `key` as text; null or absent fails with "Feld <key> fehlt".
QString reqStr(const Json& object, const char* key);
// The elements of a list that are objects, in order; any other value gives none.
std::vector<Json> listOfMaps(const Json& value);
// An object itself, anything else an empty object.
Json mapOf(const Json& value);
// The value under `key` of an object, null when absent or when `object` is no object.
const Json& field(const Json& object, const char* key);

} // namespace tarlex::codec
