#pragma once

#include <QString>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace tarlex {

// A status a new store starts with.
struct StatusSeed {
    QString key;
    QString name;
    QString colorKey;
    int64_t sortOrder = 0;
    bool isDefault = false;

    friend bool operator==(const StatusSeed&, const StatusSeed&) = default;
};

// The label text colour and background tint of a status, as 32-bit ARGB.
struct StatusTone {
    uint32_t text = 0;
    uint32_t tint = 0;

    friend bool operator==(const StatusTone&, const StatusTone&) = default;
};

struct StatusPair {
    StatusTone light;
    StatusTone dark;

    friend bool operator==(const StatusPair&, const StatusPair&) = default;
};

// What sorting and reordering look at of a status.
struct StatusSortKey {
    QString id;
    QString name;
    int64_t sortOrder = 0;
};

// new, regular and vip with their names in the language (Arabic for any other language).
std::vector<StatusSeed> defaultStatusRows(const QString& languageCode);

// "grey", "blue", "green", "amber", "red", "purple", "teal", "orange", "pink", "brown".
const std::vector<QString>& statusColorKeys();
bool isStatusColorKey(const QString& text);
// An unknown colour key counts as grey.
StatusPair statusPair(const QString& colorKey);
StatusTone statusTone(const QString& colorKey, bool dark);

// Trimmed, white-space runs made one blank, lower case.
QString statusNameKey(const QString& name);
bool isDuplicateStatusName(const QString& name, const std::vector<std::pair<QString, QString>>& statuses,
    const std::optional<QString>& exceptId = std::nullopt);

// The largest of 0 and the given orders, plus 10.
int64_t nextSortOrder(const std::vector<int64_t>& sortOrders);

// Sort order, then name (code units), then id.
bool statusSortsBefore(const StatusSortKey& a, const StatusSortKey& b);

// A sorted copy; keyOf gives each item's StatusSortKey.
template <typename Item, typename KeyOf> std::vector<Item> sortStatuses(std::vector<Item> items, KeyOf keyOf)
{
    std::stable_sort(items.begin(), items.end(),
        [&keyOf](const Item& a, const Item& b) { return statusSortsBefore(keyOf(a), keyOf(b)); });
    return items;
}

// Moves a status by delta places and renumbers 10, 20, ...; the (id, sort order) pairs
// that changed, in position order. Empty for an unknown id or a move off the list.
std::vector<std::pair<QString, int64_t>> moveStatus(
    const std::vector<StatusSortKey>& statuses, const QString& id, int64_t delta);

} // namespace tarlex
