/*
 * Keeps each account as JSON text under its user's key, and the users without an account as one
 * JSON array under a shared key. Nothing is held in memory, so every call goes to the store, which
 * must outlive this object. The two records are independent: write does not touch the list, and
 * markNone does not touch a cached account.
 */
#include "data/cloud/account_cache.h"

#include "core/json_text.h"
#include "data/repositories/kv_repository.h"

#include <QStringList>

namespace tarlex::cloud {

namespace {

const QString kNoneKey = QStringLiteral("account.none");

QStringList noneSet(KvRepository& kv)
{
    QStringList ids;
    const std::optional<QString> text = kv.read(kNoneKey);
    const std::optional<nlohmann::ordered_json> list = text ? readJsonText(*text) : std::nullopt;
    // A missing, unreadable or non-array value counts as an empty list. Within an array, ["a", 5,
    // "a", "b"] gives a, b.
    if (!list || !list->is_array())
        return ids;
    for (const nlohmann::ordered_json& entry : *list) {
        if (!entry.is_string())
            continue;
        const QString id = QString::fromStdString(entry.get<std::string>());
        if (!ids.contains(id))
            ids.append(id);
    }
    return ids;
}

} // namespace

AccountCache::AccountCache(KvRepository& kv)
    : m_kv(kv)
{
}

QString AccountCache::keyFor(const QString& userId)
{
    return QStringLiteral("account.cache.") + userId;
}

std::optional<AccountInfo> AccountCache::read(const QString& userId) const
{
    const std::optional<QString> text = m_kv.read(keyFor(userId));
    if (!text)
        return std::nullopt;
    const std::optional<nlohmann::ordered_json> value = readJsonText(*text);
    return value ? AccountInfo::tryParse(*value) : std::nullopt;
}

void AccountCache::write(const AccountInfo& account) const
{
    m_kv.write(keyFor(account.userId),
        QString::fromStdString(
            account.toJson().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)));
}

void AccountCache::markNone(const QString& userId) const
{
    QStringList ids = noneSet(m_kv);
    // A user already listed costs no write. Otherwise the whole list is written back from its
    // cleaned form, which also replaces a damaged value.
    if (ids.contains(userId))
        return;
    ids.append(userId);
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const QString& id : ids)
        list.push_back(id.toStdString());
    m_kv.write(
        kNoneKey, QString::fromStdString(list.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)));
}

bool AccountCache::isNone(const QString& userId) const
{
    return noneSet(m_kv).contains(userId);
}

} // namespace tarlex::cloud
