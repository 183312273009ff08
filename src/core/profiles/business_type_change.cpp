/*
 * Works out what switching a store from one business profile to another would change, whether the
 * switch must wait, and which default categories it brings. describeTypeChange compares the two
 * resolved profiles. checkTypeChange builds on that result and weighs the store's counts only for
 * modules that go off. categoriesToAdd stands apart and matches names rather than keys. Everything
 * is computed from the arguments and the built-in profiles, and nothing is stored.
 */
#include "core/profiles/business_type_change.h"

#include "core/js_string.h"
#include "core/profiles/business_profiles.h"

#include <nlohmann/json.hpp>

#include <set>

namespace tarlex {

namespace {

std::optional<ModuleChange> moduleChange(bool before, bool after)
{
    if (before == after)
        return std::nullopt;
    return after ? ModuleChange::on : ModuleChange::off;
}

nlohmann::ordered_json changeJson(const std::optional<ModuleChange>& change)
{
    // An unchanged module becomes JSON null, so its key stays in the object instead of vanishing.
    if (!change)
        return nullptr;
    return *change == ModuleChange::on ? "on" : "off";
}

// Names compare trimmed and lower-cased. QString::toLower applies full Unicode lower
// casing; the names compared here are the built-in ones and the store's own.
QString nameKey(const QString& name)
{
    return jsTrim(name).toLower();
}

} // namespace

QString toString(ModuleChange change)
{
    return change == ModuleChange::on ? QStringLiteral("ModuleChange.on") : QStringLiteral("ModuleChange.off");
}

nlohmann::ordered_json TypeChange::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["same"] = same;
    json["tables"] = changeJson(tables);
    json["kitchen"] = changeJson(kitchen);
    json["lots"] = changeJson(lots);
    json["posStart"] = posStart;
    return json;
}

nlohmann::ordered_json TypeChangeCheck::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["blocked"] = blocked;
    json["openTableBills"] = openTableBills;
    json["reservationsWarning"] = reservationsWarning;
    json["lotsWarning"] = lotsWarning;
    return json;
}

QString toString(const CategoryToAdd& category)
{
    return QStringLiteral("CategoryToAdd(") + category.name + QStringLiteral(", ") + category.colorCode
        + QLatin1Char(')');
}

QString startLayoutOf(const BusinessProfile& profile)
{
    // The search layout is tested first and therefore wins over the key: a "CAFE" profile with
    // that layout would start as "list", not "pictures".
    if (profile.posLayout == PosLayout::search)
        return QStringLiteral("list");
    if (profile.key == QLatin1String("CAFE") || profile.key == QLatin1String("RESTAURANT")
        || profile.posLayout == PosLayout::tables)
        return QStringLiteral("pictures");
    return QStringLiteral("standard");
}

TypeChange describeTypeChange(const std::optional<QString>& fromKey, const std::optional<QString>& toKey)
{
    const BusinessProfile& from = profileFor(fromKey);
    const BusinessProfile& to = profileFor(toKey);
    TypeChange change;
    // Compares resolved profiles, not the raw arguments: no key against "SUPERMARKET" counts as
    // the same type, because profileFor maps both to one profile.
    change.same = from.key == to.key;
    change.tables = moduleChange(from.modules.tables, to.modules.tables);
    change.kitchen = moduleChange(from.modules.kitchen, to.modules.kitchen);
    change.lots = moduleChange(from.modules.lots, to.modules.lots);
    change.posStart = startLayoutOf(from) != startLayoutOf(to);
    return change;
}

TypeChangeCheck checkTypeChange(
    const std::optional<QString>& fromKey, const std::optional<QString>& toKey, const TypeChangeFacts& facts)
{
    const TypeChange change = describeTypeChange(fromKey, toKey);
    TypeChangeCheck check;
    // Table counts matter only when tables go off; otherwise they stay 0 and cannot block.
    if (change.tables == ModuleChange::off) {
        check.openTableBills = facts.openTableBills;
        check.pendingTableSync = facts.pendingTableSync;
        check.reservationsWarning = facts.upcomingReservations;
    }
    // Reservations and lots only warn. With tables going off, no open bills and 2 pending syncs,
    // the change is blocked although toJson shows openTableBills as 0.
    check.blocked = check.openTableBills >= 1 || check.pendingTableSync >= 1;
    check.lotsWarning = change.lots == ModuleChange::off ? facts.lotsWithStock : 0;
    return check;
}

std::vector<CategoryToAdd> categoriesToAdd(
    const BusinessProfile& profile, const QString& languageCode, const std::vector<LocalizedText>& existingNames)
{
    // Holds the names of all languages together, so a match in any language counts.
    std::set<QString> taken;
    for (const LocalizedText& names : existingNames) {
        for (const auto& entry : names) {
            const QString key = nameKey(entry.second);
            if (!key.isEmpty())
                taken.insert(key);
        }
    }
    QString language = QStringLiteral("en");
    // The first category decides the language for the whole list; if it has no entry in the user's
    // language, English is tried first throughout.
    if (!profile.categories.empty() && localizedEntry(profile.categories.front().nameI18n, languageCode))
        language = languageCode;

    std::vector<CategoryToAdd> out;
    for (const ProfileCategory& category : profile.categories) {
        std::vector<QString> keys;
        bool skip = false;
        for (const auto& entry : category.nameI18n) {
            keys.push_back(nameKey(entry.second));
            if (taken.count(keys.back()))
                skip = true;
        }
        if (!skip) {
            QString nameLanguage = language;
            const QString* name = localizedEntry(category.nameI18n, nameLanguage);
            // A single category may still lack the chosen language. With "de" chosen and only "en"
            // and "ar" present, the English name is used and `language` reports "en".
            for (const QString& fallback : { QStringLiteral("en"), QStringLiteral("ar") }) {
                if (!name) {
                    nameLanguage = fallback;
                    name = localizedEntry(category.nameI18n, fallback);
                }
            }
            out.push_back(
                CategoryToAdd { name ? *name : QString(), category.colorCode, name ? nameLanguage : QString() });
        }
        // Names are recorded for skipped categories too, so a later category of the profile that
        // shares one of them is left out as well.
        taken.insert(keys.begin(), keys.end());
    }
    return out;
}

} // namespace tarlex
