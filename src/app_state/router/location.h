#pragma once

// A location of the router: a URL-style path with an optional query. Every location that
// carries a value (an id, a search word, a "from" page) is built through this one encoder, so
// that a value holding "&", "#", "?", "=", "/" or "%" stays inside its own part and never
// changes which page opens or which other keys the query has.

#include <QString>

#include <optional>
#include <vector>

namespace tarlex::app_state {

// Percent-encodes every character but the unreserved ASCII ones (letters, digits, "-", ".",
// "_", "~"), as UTF-8 bytes. The one encoder of path segments, query keys and query values.
QString encodeLocationPart(const QString& text);
// The inverse: "%XX" escapes become their bytes, read as UTF-8; a malformed escape (not two
// hex digits) stays as it stands. "+" is a plus sign.
QString decodeLocationPart(const QString& text);

struct QueryItem {
    QString key;
    QString value;
    bool operator==(const QueryItem&) const = default;
};

class Location {
public:
    // The start location "/".
    Location();
    // A path in its encoded form (segments already encoded, "/" between them) and the query
    // in decoded form. A path that does not begin with "/" gets one.
    explicit Location(QString path, std::vector<QueryItem> query = {});

    // "/" followed by the given segments, each encoded on its own: fromSegments({"orders", id})
    // is "/orders/<id>" whatever the id holds.
    static Location fromSegments(const std::vector<QString>& segments, std::vector<QueryItem> query = {});
    // Reads a location text: the fragment (from the first "#") is dropped, the query starts
    // at the first "?", items are split at "&" and at their first "=". Never fails.
    static Location parse(const QString& text);

    // The path as encoded text, e.g. "/orders/a%2Fb".
    const QString& path() const { return m_path; }
    // The path's segments, decoded, without empty ones.
    std::vector<QString> segments() const;
    const std::vector<QueryItem>& query() const { return m_query; }
    // The value of the first item with this key.
    std::optional<QString> queryValue(const QString& key) const;
    // A copy with the key set to the value (the first item of that key replaced, others of it
    // dropped; appended when absent).
    Location withQueryValue(const QString& key, const QString& value) const;
    Location withoutQuery() const { return Location(m_path); }

    // The text: the path, and "?" with the encoded items joined by "&" when there are any.
    QString toString() const;

    bool operator==(const Location&) const = default;

private:
    QString m_path;
    std::vector<QueryItem> m_query;
};

} // namespace tarlex::app_state
