/*
 * Splits location text into a path and query items, and joins them back into text. The path stays
 * encoded the whole time and is decoded only piece by piece in segments(), while query items are
 * held decoded and encoded again by toString(). Text is therefore cut at its separators before it
 * is decoded, and parts are encoded before they are joined. Both constructors leave a path that
 * begins with "/".
 */
#include "app_state/router/location.h"

#include <QByteArray>
#include <QStringList>

namespace tarlex::app_state {

namespace {

bool isUnreserved(char c)
{
    // The bytes of a multi-byte UTF-8 character lie outside these ASCII ranges, whether char is
    // signed or not, so they are escaped.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Not a valid digit value, so the caller can tell a bad character from the digit 0.
    return -1;
}

QString normalisedPath(QString path)
{
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    return path;
}

} // namespace

QString encodeLocationPart(const QString& text)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QString out;
    out.reserve(utf8.size());
    for (const char byte : utf8) {
        if (isUnreserved(byte)) {
            out.append(QLatin1Char(byte));
        } else {
            // Where char is signed, a byte such as 0xC3 is negative and would give a negative
            // index below. As unsigned it splits into 12 and 3, written "%C3".
            const auto value = static_cast<unsigned char>(byte);
            out.append(QLatin1Char('%'));
            out.append(QLatin1Char(digits[value >> 4]));
            out.append(QLatin1Char(digits[value & 0x0F]));
        }
    }
    return out;
}

QString decodeLocationPart(const QString& text)
{
    if (!text.contains(QLatin1Char('%')))
        return text;
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        // Both digits must exist: i + 2 is the last index read, so a "%4" at the end is copied as
        // plain text.
        if (utf8[i] == '%' && i + 2 < utf8.size()) {
            const int high = hexValue(utf8[i + 1]);
            const int low = hexValue(utf8[i + 2]);
            if (high >= 0 && low >= 0) {
                // Bytes are gathered first and read as UTF-8 at the end, because one character may
                // take several escapes: "%C3%A9" is a single "é".
                out.append(static_cast<char>(high * 16 + low));
                // Steps over the two digits, and the loop steps over "%". Decoded output is not
                // scanned again, so "%2541" becomes "%41", not "A".
                i += 2;
                continue;
            }
        }
        out.append(utf8[i]);
    }
    return QString::fromUtf8(out);
}

Location::Location()
    : m_path(QStringLiteral("/"))
{
}

Location::Location(QString path, std::vector<QueryItem> query)
    : m_path(normalisedPath(std::move(path)))
    , m_query(std::move(query))
{
}

Location Location::fromSegments(const std::vector<QString>& segments, std::vector<QueryItem> query)
{
    QString path;
    for (const QString& segment : segments) {
        path += QLatin1Char('/');
        path += encodeLocationPart(segment);
    }
    return Location(path.isEmpty() ? QStringLiteral("/") : path, std::move(query));
}

Location Location::parse(const QString& text)
{
    QString rest = text;
    // The fragment goes first, so a "?" behind the "#" starts no query: "/orders#a?b=1" has the
    // path "/orders" and no items.
    const qsizetype hash = rest.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        rest.truncate(hash);
    const qsizetype question = rest.indexOf(QLatin1Char('?'));
    const QString path = question >= 0 ? rest.left(question) : rest;
    std::vector<QueryItem> query;
    if (question >= 0) {
        const QStringList items = rest.mid(question + 1).split(QLatin1Char('&'), Qt::SkipEmptyParts);
        for (const QString& item : items) {
            const qsizetype equals = item.indexOf(QLatin1Char('='));
            // An item without "=" gets an empty value, so "flag" is written back as "flag=".
            if (equals < 0)
                query.push_back({ decodeLocationPart(item), QString() });
            else
                query.push_back({ decodeLocationPart(item.left(equals)), decodeLocationPart(item.mid(equals + 1)) });
        }
    }
    return Location(path.isEmpty() ? QStringLiteral("/") : path, std::move(query));
}

std::vector<QString> Location::segments() const
{
    std::vector<QString> out;
    for (const QString& piece : m_path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        out.push_back(decodeLocationPart(piece));
    return out;
}

std::optional<QString> Location::queryValue(const QString& key) const
{
    // A key that is present with an empty value gives an empty string, not none.
    for (const QueryItem& item : m_query) {
        if (item.key == key)
            return item.value;
    }
    return std::nullopt;
}

Location Location::withQueryValue(const QString& key, const QString& value) const
{
    std::vector<QueryItem> query;
    bool placed = false;
    // The new value takes the place of the first match: a=1, b=2, a=3 with a set to 9 becomes a=9,
    // b=2.
    for (const QueryItem& item : m_query) {
        if (item.key != key) {
            query.push_back(item);
        } else if (!placed) {
            query.push_back({ key, value });
            placed = true;
        }
    }
    if (!placed)
        query.push_back({ key, value });
    return Location(m_path, std::move(query));
}

QString Location::toString() const
{
    if (m_query.empty())
        return m_path;
    QStringList items;
    for (const QueryItem& item : m_query)
        items.append(encodeLocationPart(item.key) + QLatin1Char('=') + encodeLocationPart(item.value));
    return m_path + QLatin1Char('?') + items.join(QLatin1Char('&'));
}

} // namespace tarlex::app_state
