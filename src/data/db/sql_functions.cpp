#include "data/db/sql_functions.h"

#include "core/catalog/shown_name_fold.h"

#include <nlohmann/json.hpp>

#include <sqlite3.h>

#include <cstdio>

namespace tarlex {

namespace {

using Json = nlohmann::json;

std::optional<QString> textOf(sqlite3_value* value)
{
    if (sqlite3_value_type(value) == SQLITE_NULL)
        return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return QString::fromUtf8(text, sqlite3_value_bytes(value));
}

// What json_extract gives for a member as text: strings as they are, integers in decimal,
// reals as SQLite writes them ("%!.15g"), true and false as 1 and 0, arrays and objects as
// minified JSON; null and a missing member are NULL.
std::optional<QString> memberText(const Json& object, const QString& language)
{
    const auto found = object.find(language.toStdString());
    if (found == object.end() || found->is_null())
        return std::nullopt;
    const Json& v = *found;
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    if (v.is_boolean())
        return v.get<bool>() ? QStringLiteral("1") : QStringLiteral("0");
    if (v.is_number_integer())
        return QString::number(v.get<int64_t>());
    if (v.is_number_unsigned())
        return QString::number(v.get<uint64_t>());
    if (v.is_number_float()) {
        char buffer[64];
        sqlite3_snprintf(sizeof buffer, buffer, "%!.15g", v.get<double>());
        return QString::fromLatin1(buffer);
    }
    return QString::fromStdString(v.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// SQLite's one-argument TRIM: spaces (U+0020) only, at both ends.
QString trimSpaces(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start) == u' ')
        ++start;
    while (end > start && text.at(end - 1) == u' ')
        --end;
    return text.mid(start, end - start);
}

// SQLite's LOWER without ICU: ASCII letters only.
QString lowerAscii(QString text)
{
    for (QChar& c : text) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    return text;
}

void shownKey(sqlite3_context* context, int argc, sqlite3_value** values)
{
    std::vector<QString> languages;
    for (int i = 2; i < argc; ++i)
        languages.push_back(textOf(values[i]).value_or(QString()));
    const std::optional<QString> key = shownSortKey(textOf(values[0]), textOf(values[1]), languages);
    if (!key) {
        sqlite3_result_null(context);
        return;
    }
    const QByteArray utf8 = key->toUtf8();
    sqlite3_result_text(context, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

} // namespace

std::optional<QString> shownSortKey(const std::optional<QString>& names, const std::optional<QString>& nameSearch,
    const std::vector<QString>& languages)
{
    std::optional<QString> chosen;
    if (names) {
        const Json parsed = Json::parse(names->toStdString(), nullptr, false);
        if (!parsed.is_discarded() && parsed.is_object()) {
            for (const QString& language : languages) {
                if (std::optional<QString> text = memberText(parsed, language)) {
                    const QString trimmed = trimSpaces(*text);
                    if (!trimmed.isEmpty()) {
                        chosen = trimmed;
                        break;
                    }
                }
            }
        }
    }
    if (!chosen)
        chosen = nameSearch;
    if (!chosen)
        return std::nullopt;
    return foldShownName(lowerAscii(*chosen));
}

void registerSqlFunctions(sqlite3* db)
{
    sqlite3_create_function_v2(db, "tarlex_shown_key", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
        nullptr, shownKey, nullptr, nullptr, nullptr);
}

} // namespace tarlex
