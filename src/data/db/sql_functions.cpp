#include "data/db/sql_functions.h"

#include "core/catalog/shown_name_fold.h"
#include "core/money/checked_math.h"

#include <nlohmann/json.hpp>

#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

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

// A quick reading of a names text, straight from its bytes, for the usual shape: an object
// whose members of the asked languages are strings or null. Anything else (a member of
// another type, a text that does not parse from its bytes as they are) is left to the full
// reading of shownSortKey. Like that reading, the last of two equal members counts.
class ShownNamesReader : public nlohmann::json_sax<Json> {
public:
    explicit ShownNamesReader(std::vector<std::string_view> languages)
        : m_languages(std::move(languages))
        , m_values(m_languages.size())
    {
    }

    enum class Outcome { names, notAnObject, unusual };

    // What the text holds: the members read, no object (the search text counts) or a shape
    // for the full reading.
    Outcome read(const char* text, std::size_t size)
    {
        const bool parsed = Json::sax_parse(text, text + size, this);
        if (m_notObject)
            return Outcome::notAnObject;
        return parsed && !m_unusual ? Outcome::names : Outcome::unusual;
    }

    // The first member along the languages that is not blank, trimmed of spaces.
    std::optional<std::string_view> chosen() const
    {
        for (const std::optional<std::string>& value : m_values) {
            if (!value)
                continue;
            std::string_view text = *value;
            while (!text.empty() && text.front() == ' ')
                text.remove_prefix(1);
            while (!text.empty() && text.back() == ' ')
                text.remove_suffix(1);
            if (!text.empty())
                return text;
        }
        return std::nullopt;
    }

    bool null() override { return scalar(std::nullopt); }
    bool boolean(bool) override { return other(); }
    bool number_integer(number_integer_t) override { return other(); }
    bool number_unsigned(number_unsigned_t) override { return other(); }
    bool number_float(number_float_t, const string_t&) override { return other(); }
    bool string(string_t& value) override { return scalar(std::move(value)); }
    bool binary(binary_t&) override { return other(); }
    bool start_object(std::size_t) override
    {
        if (m_depth == 1 && m_member >= 0)
            return other();
        ++m_depth;
        return true;
    }
    bool key(string_t& name) override
    {
        if (m_depth == 1) {
            m_member = -1;
            for (std::size_t i = 0; i < m_languages.size(); ++i) {
                if (m_languages[i] == name)
                    m_member = int(i);
            }
        }
        return true;
    }
    bool end_object() override
    {
        --m_depth;
        return true;
    }
    bool start_array(std::size_t) override
    {
        if (m_depth == 0 || (m_depth == 1 && m_member >= 0))
            return other();
        ++m_depth;
        return true;
    }
    bool end_array() override
    {
        --m_depth;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    bool scalar(std::optional<std::string> value)
    {
        if (m_depth == 0) {
            m_notObject = true;
            return false;
        }
        if (m_depth == 1 && m_member >= 0)
            m_values[std::size_t(m_member)] = std::move(value);
        return true;
    }
    bool other()
    {
        if (m_depth == 0)
            m_notObject = true;
        else if (m_depth == 1 && m_member >= 0)
            m_unusual = true;
        else
            return true;
        return false;
    }

    std::vector<std::string_view> m_languages;
    std::vector<std::optional<std::string>> m_values;
    int m_depth = 0;
    int m_member = -1;
    bool m_notObject = false;
    bool m_unusual = false;
};

void resultKey(sqlite3_context* context, const QString& chosen)
{
    const QByteArray utf8 = foldShownName(lowerAscii(chosen)).toUtf8();
    sqlite3_result_text(context, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// The quickest reading, for the names text as the program writes it: an object whose members
// are all strings or null, none with an escape, in valid UTF-8. It takes what the quick
// reading takes (the last of two equal members, the first non-blank along the languages) and
// folds the bytes straight into the key; anything else is left to the quick reading.
class PlainNamesScanner {
public:
    PlainNamesScanner(const char* text, std::size_t size)
        : m_at(reinterpret_cast<const unsigned char*>(text))
        , m_end(m_at + size)
    {
    }

    // Calls `member` (name, value or none for null) for every member; false when the text is
    // not of the plain shape.
    template <class F> bool scan(F&& member)
    {
        skipSpace();
        if (!take('{'))
            return false;
        skipSpace();
        if (take('}'))
            return atEnd();
        for (;;) {
            std::string_view name;
            if (!string(name))
                return false;
            skipSpace();
            if (!take(':'))
                return false;
            skipSpace();
            if (m_at < m_end && *m_at == '"') {
                std::string_view value;
                if (!string(value))
                    return false;
                member(name, std::optional(value));
            } else if (m_end - m_at >= 4 && std::string_view(reinterpret_cast<const char*>(m_at), 4) == "null") {
                m_at += 4;
                member(name, std::optional<std::string_view>());
            } else {
                return false;
            }
            skipSpace();
            if (take(','))
                skipSpace();
            else if (take('}'))
                return atEnd();
            else
                return false;
        }
    }

private:
    bool take(unsigned char c)
    {
        if (m_at < m_end && *m_at == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    void skipSpace()
    {
        while (m_at < m_end && (*m_at == ' ' || *m_at == '\t' || *m_at == '\n' || *m_at == '\r'))
            ++m_at;
    }
    bool atEnd()
    {
        skipSpace();
        return m_at == m_end;
    }
    // A string without escapes or control characters, in valid UTF-8 (no overlong forms, no
    // surrogates, nothing past U+10FFFF), as JSON's own reading accepts it.
    bool string(std::string_view& out)
    {
        if (!take('"'))
            return false;
        const unsigned char* start = m_at;
        while (m_at < m_end) {
            const unsigned char c = *m_at;
            if (c == '"') {
                out = std::string_view(reinterpret_cast<const char*>(start), std::size_t(m_at - start));
                ++m_at;
                return true;
            }
            if (c == '\\' || c < 0x20)
                return false;
            if (c < 0x80) {
                ++m_at;
                continue;
            }
            int length = 0;
            uint32_t lowest = 0;
            if (c >= 0xC2 && c <= 0xDF) {
                length = 2;
                lowest = 0x80;
            } else if (c >= 0xE0 && c <= 0xEF) {
                length = 3;
                lowest = 0x800;
            } else if (c >= 0xF0 && c <= 0xF4) {
                length = 4;
                lowest = 0x10000;
            } else {
                return false;
            }
            if (m_end - m_at < length)
                return false;
            uint32_t cp = c & (0x7F >> length);
            for (int i = 1; i < length; ++i) {
                if ((m_at[i] & 0xC0) != 0x80)
                    return false;
                cp = (cp << 6) | (m_at[i] & 0x3F);
            }
            if (cp < lowest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                return false;
            m_at += length;
        }
        return false;
    }

    const unsigned char* m_at;
    const unsigned char* m_end;
};

// foldShownName(lowerAscii(text)) over valid UTF-8, byte for byte: every folded character lies
// in U+0600 … U+06FF (two bytes) or U+2000 … U+20FF (three).
void appendFoldedUtf8(std::string_view text, std::string& out)
{
    const ShownNameFoldMap& map = shownNameFoldMap();
    const auto append = [&out](int32_t cp) {
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    };
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = at + text.size();
    while (at < end) {
        const unsigned char c = *at;
        if (c < 0x80) {
            out.push_back(c >= 'A' && c <= 'Z' ? char(c + 32) : char(c));
            ++at;
        } else if ((c == 0xD8 || c == 0xD9 || c == 0xDA || c == 0xDB) && end - at >= 2) {
            const uint32_t cp = ((c & 0x1F) << 6) | (at[1] & 0x3F);
            const int32_t to = map.arabic[cp & 0xFF];
            if (to == -2)
                out.append(reinterpret_cast<const char*>(at), 2);
            else if (to >= 0)
                append(to);
            at += 2;
        } else if (c == 0xE2 && end - at >= 3 && at[1] >= 0x80 && at[1] <= 0x83) {
            const int32_t to = map.marks[((at[1] & 0x03) << 6) | (at[2] & 0x3F)];
            if (to == -2)
                out.append(reinterpret_cast<const char*>(at), 3);
            else if (to >= 0)
                append(to);
            at += 3;
        } else {
            const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            out.append(reinterpret_cast<const char*>(at), std::size_t(std::min<std::ptrdiff_t>(length, end - at)));
            at += length;
        }
    }
}

// The key from a plain names text; false when the text is not plain or names nothing, so
// that the quick reading decides.
bool plainShownKey(sqlite3_context* context, int argc, sqlite3_value** values)
{
    constexpr int kMostLanguages = 8;
    if (sqlite3_value_type(values[0]) != SQLITE_TEXT || argc - 2 > kMostLanguages)
        return false;
    std::string_view languages[kMostLanguages];
    std::optional<std::string_view> found[kMostLanguages];
    const int count = argc - 2;
    for (int i = 0; i < count; ++i) {
        if (sqlite3_value_type(values[2 + i]) != SQLITE_TEXT)
            return false;
        languages[i] = std::string_view(reinterpret_cast<const char*>(sqlite3_value_text(values[2 + i])),
            std::size_t(sqlite3_value_bytes(values[2 + i])));
    }
    const auto* names = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
    PlainNamesScanner scanner(names, std::size_t(sqlite3_value_bytes(values[0])));
    const bool plain = scanner.scan([&](std::string_view name, std::optional<std::string_view> value) {
        for (int i = 0; i < count; ++i) {
            if (languages[i] == name)
                found[i] = value;
        }
    });
    if (!plain)
        return false;
    for (int i = 0; i < count; ++i) {
        if (!found[i])
            continue;
        std::string_view text = *found[i];
        while (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
        while (!text.empty() && text.back() == ' ')
            text.remove_suffix(1);
        if (text.empty())
            continue;
        thread_local std::string key;
        key.clear();
        appendFoldedUtf8(text, key);
        sqlite3_result_text(context, key.data(), int(key.size()), SQLITE_TRANSIENT);
        return true;
    }
    return false;
}

// The key from the bytes when the quick reading can tell it; false when the full one must.
bool quickShownKey(sqlite3_context* context, int argc, sqlite3_value** values)
{
    if (sqlite3_value_type(values[0]) != SQLITE_TEXT)
        return false;
    std::vector<std::string_view> languages;
    for (int i = 2; i < argc; ++i) {
        if (sqlite3_value_type(values[i]) != SQLITE_TEXT)
            return false;
        languages.emplace_back(
            reinterpret_cast<const char*>(sqlite3_value_text(values[i])), std::size_t(sqlite3_value_bytes(values[i])));
    }
    const auto* names = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
    ShownNamesReader reader(std::move(languages));
    const ShownNamesReader::Outcome outcome = reader.read(names, std::size_t(sqlite3_value_bytes(values[0])));
    if (outcome == ShownNamesReader::Outcome::unusual)
        return false;
    if (outcome == ShownNamesReader::Outcome::names) {
        if (const std::optional<std::string_view> chosen = reader.chosen()) {
            resultKey(context, QString::fromUtf8(chosen->data(), qsizetype(chosen->size())));
            return true;
        }
    }
    const std::optional<QString> search = textOf(values[1]);
    if (!search)
        sqlite3_result_null(context);
    else
        resultKey(context, *search);
    return true;
}

void shownKey(sqlite3_context* context, int argc, sqlite3_value** values)
{
    if (argc >= 2 && (plainShownKey(context, argc, values) || quickShownKey(context, argc, values)))
        return;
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

// The running state of tarlex_sum, in the memory SQLite hands out (zeroed, aligned for 8
// bytes only: the 128-bit total is kept as bytes).
struct StoredSum {
    unsigned char total[sizeof(Int128)];
    double real;
    bool any;
    bool inexact;
};

void storedSumStep(sqlite3_context* context, int, sqlite3_value** values)
{
    auto* sum = static_cast<StoredSum*>(sqlite3_aggregate_context(context, sizeof(StoredSum)));
    if (!sum) {
        sqlite3_result_error_nomem(context);
        return;
    }
    const int type = sqlite3_value_numeric_type(values[0]);
    if (type == SQLITE_NULL)
        return;
    sum->any = true;
    if (type != SQLITE_INTEGER) {
        // As SUM: a value that is no integer makes the sum a real one.
        sum->inexact = true;
        sum->real += sqlite3_value_double(values[0]);
        return;
    }
    const int64_t value = sqlite3_value_int64(values[0]);
    Int128 total = 0;
    std::memcpy(&total, sum->total, sizeof total);
    // 2^64 rows of the largest value still fit 128 bits.
    total += value;
    std::memcpy(sum->total, &total, sizeof total);
    sum->real += double(value);
}

void storedSumFinal(sqlite3_context* context)
{
    auto* sum = static_cast<StoredSum*>(sqlite3_aggregate_context(context, 0));
    if (!sum || !sum->any) {
        sqlite3_result_null(context);
        return;
    }
    if (sum->inexact) {
        sqlite3_result_double(context, sum->real);
        return;
    }
    Int128 total = 0;
    std::memcpy(&total, sum->total, sizeof total);
    sqlite3_result_int64(context, saturatedInt64(total));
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
    sqlite3_create_function_v2(db, "tarlex_sum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
        nullptr, storedSumStep, storedSumFinal, nullptr);
}

} // namespace tarlex
