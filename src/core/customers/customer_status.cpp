/*
 * Supplies the statuses a store starts with, the colour palette a status can pick from, and the
 * rules for comparing names and ordering statuses. Names meet through one normal form, so variants
 * in case or spacing count as the same name. Sort orders are spaced ten apart: a new status goes
 * after the largest, and a move sorts the list, swaps two entries and reports the rows whose
 * number has to change. Nothing is stored here; the caller applies the returned values.
 */
#include "core/customers/customer_status.h"

#include "core/js_string.h"
#include "core/money/checked_math.h"

#include <array>

namespace tarlex {

namespace {

struct SeedNames {
    const char16_t* language;
    const char16_t* names[3];
};

// The first row is the fallback.
constexpr std::array<SeedNames, 5> kSeedNames { {
    { u"ar", { u"جديد", u"دائم", u"مميز" } },
    { u"ckb", { u"نوێ", u"بەردەوام", u"تایبەت" } },
    { u"kmr", { u"نوی", u"بەردەوام", u"تایبەت" } },
    { u"en", { u"New", u"Regular", u"VIP" } },
    { u"de", { u"Neu", u"Stammkunde", u"VIP" } },
} };

struct ColorRow {
    const char* key;
    StatusPair pair;
};

// Grey must stay in front, because statusPair falls back to the first row. In each row the light
// tone precedes the dark one, and within a tone the text colour precedes the tint. The row order
// is also the order in which statusColorKeys lists the keys.
const std::array<ColorRow, 10> kColors { {
    { "grey", { { 0xFF374151, 0xFFF3F4F6 }, { 0xFFE5E7EB, 0xFF374151 } } },
    { "blue", { { 0xFF1E40AF, 0xFFDBEAFE }, { 0xFFBFDBFE, 0xFF1E3A8A } } },
    { "green", { { 0xFF166534, 0xFFDCFCE7 }, { 0xFFBBF7D0, 0xFF14532D } } },
    { "amber", { { 0xFF92400E, 0xFFFEF3C7 }, { 0xFFFDE68A, 0xFF78350F } } },
    { "red", { { 0xFF991B1B, 0xFFFEE2E2 }, { 0xFFFECACA, 0xFF7F1D1D } } },
    { "purple", { { 0xFF6B21A8, 0xFFF3E8FF }, { 0xFFE9D5FF, 0xFF581C87 } } },
    { "teal", { { 0xFF115E59, 0xFFCCFBF1 }, { 0xFF99F6E4, 0xFF134E4A } } },
    { "orange", { { 0xFF9A3412, 0xFFFFEDD5 }, { 0xFFFED7AA, 0xFF7C2D12 } } },
    { "pink", { { 0xFF9D174D, 0xFFFCE7F3 }, { 0xFFFBCFE8, 0xFF831843 } } },
    { "brown", { { 0xFF6B4423, 0xFFF3E9DF }, { 0xFFE7D3C1, 0xFF4A3222 } } },
} };

} // namespace

std::vector<StatusSeed> defaultStatusRows(const QString& languageCode)
{
    const SeedNames* names = &kSeedNames.front();
    for (const SeedNames& row : kSeedNames) {
        // The comparison is exact, so a tag such as "de-DE" matches no row and keeps the Arabic
        // names.
        if (languageCode == QStringView(row.language))
            names = &row;
    }
    const auto text = [names](int i) { return QString::fromUtf16(names->names[i]); };
    return {
        { QStringLiteral("new"), text(0), QStringLiteral("blue"), 10, true },
        { QStringLiteral("regular"), text(1), QStringLiteral("green"), 20, false },
        { QStringLiteral("vip"), text(2), QStringLiteral("amber"), 30, false },
    };
}

const std::vector<QString>& statusColorKeys()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<QString> keys = [] {
        std::vector<QString> out;
        for (const ColorRow& row : kColors)
            out.push_back(QString::fromLatin1(row.key));
        return out;
    }();
    return keys;
}

bool isStatusColorKey(const QString& text)
{
    const auto& keys = statusColorKeys();
    return std::find(keys.begin(), keys.end(), text) != keys.end();
}

StatusPair statusPair(const QString& colorKey)
{
    for (const ColorRow& row : kColors) {
        if (colorKey == QLatin1String(row.key))
            return row.pair;
    }
    return kColors.front().pair;
}

StatusTone statusTone(const QString& colorKey, bool dark)
{
    const StatusPair pair = statusPair(colorKey);
    return dark ? pair.dark : pair.light;
}

QString statusNameKey(const QString& name)
{
    return collapseJsWhiteSpace(jsTrim(name)).toLower();
}

bool isDuplicateStatusName(const QString& name, const std::vector<std::pair<QString, QString>>& statuses,
    const std::optional<QString>& exceptId)
{
    const QString key = statusNameKey(name);
    // Without an exceptId the first test holds for every status, so all of them are compared; with
    // one, a status being renamed does not collide with itself. " VIP " and "vip" are duplicates.
    return std::any_of(statuses.begin(), statuses.end(),
        [&](const auto& status) { return status.first != exceptId && statusNameKey(status.second) == key; });
}

int64_t nextSortOrder(const std::vector<int64_t>& sortOrders)
{
    // Starting from 0 makes an empty list give 10 and keeps negative orders from counting: {-50}
    // gives 10, {10, 35} gives 45.
    int64_t largest = 0;
    for (const int64_t order : sortOrders)
        largest = std::max(largest, order);
    return checkedAdd(largest, 10); // a stored order at the very top is refused, not wrapped
}

bool statusSortsBefore(const StatusSortKey& a, const StatusSortKey& b)
{
    if (a.sortOrder != b.sortOrder)
        return a.sortOrder < b.sortOrder;
    if (const int byName = QString::compare(a.name, b.name); byName != 0)
        return byName < 0;
    // The id settles ties, so two statuses with the same order and name still sort the same way
    // whatever the input order.
    return QString::compare(a.id, b.id) < 0;
}

std::vector<std::pair<QString, int64_t>> moveStatus(
    const std::vector<StatusSortKey>& statuses, const QString& id, int64_t delta)
{
    std::vector<StatusSortKey> sorted = sortStatuses(statuses, [](const StatusSortKey& s) { return s; });
    const auto found = std::find_if(sorted.begin(), sorted.end(), [&id](const StatusSortKey& s) { return s.id == id; });
    if (found == sorted.end())
        return {};
    const int64_t i = found - sorted.begin();
    const int64_t count = static_cast<int64_t>(sorted.size());
    // Bounding delta by the list size keeps i + delta from overflowing; a larger step would leave
    // the list anyway.
    if (delta < -count || delta > count)
        return {};
    const int64_t j = i + delta;
    if (j < 0 || j >= count)
        return {};
    // The two entries trade places and those between them stay put. With a delta of 0 the order is
    // unchanged, but the renumbering below still runs.
    std::swap(sorted[static_cast<size_t>(i)], sorted[static_cast<size_t>(j)]);
    std::vector<std::pair<QString, int64_t>> changes;
    for (size_t k = 0; k < sorted.size(); ++k) {
        // With A 10, B 20, C 30, moving C by -1 gives A, C, B. A already holds 10 and is left out,
        // so the result is (C, 20), (B, 30).
        const int64_t order = (static_cast<int64_t>(k) + 1) * 10;
        if (sorted[k].sortOrder != order)
            changes.emplace_back(sorted[k].id, order);
    }
    return changes;
}

} // namespace tarlex
