/*
 * Empties the local database down to a kept set of settings, and records in the settings whether
 * the start guide is still due. The demo's kept set builds on the default one, and a wipe runs in
 * one transaction, so a failure midway leaves the old data in place.
 */
#include "data/repositories/onboarding_repository.h"

#include "data/db/app_database.h"
#include "data/db/table_access.h"
#include "data/repositories/kv_repository.h"

namespace tarlex {

const QSet<QString>& defaultWipeKeep()
{
    static const QSet<QString> keep { QStringLiteral("locale"), QStringLiteral("themeMode"),
        QStringLiteral("installId"), QStringLiteral("serverUrl") };
    return keep;
}

const QSet<QString>& demoWipeKeep()
{
    // Starts from a copy of the default set, so a key added there survives a demo wipe too.
    static const QSet<QString> keep = [] {
        QSet<QString> keys = defaultWipeKeep();
        for (const char* key : { "demo.id", "demo.token", "demo.contact", "demo.businessType", "demo.registerPending",
                 "demo.lastPingAt", "demo.forgetPending", "demo.contactAsked" })
            keys.insert(QString::fromLatin1(key));
        return keys;
    }();
    return keep;
}

void wipeLocalData(AppDatabase& database, const QSet<QString>& keep)
{
    Database& db = database.db();
    db.transaction([&] {
        // The settings must outlive this call, since the loop below decides on them key by key.
        database.wipeAll();
        // One bound delete per key: the kept set never becomes part of the SQL text.
        for (const KvRow& row : selectRows(db, database.kvEntries())) {
            if (!keep.contains(row.key))
                remove(db, database.kvEntries(), QStringLiteral("\"key\" = ?"), { row.key });
        }
    });
}

void markStartGuidePending(KvRepository& kv, const QString& mode)
{
    kv.write(QString::fromLatin1(kGuidePendingKey), mode);
}

void finishStartGuide(KvRepository& kv, const QDateTime& at)
{
    kv.write(QString::fromLatin1(kGuidePendingKey), std::nullopt);
    kv.write(QString::fromLatin1(kGuideDoneAtKey), QString::number(at.toUTC().toMSecsSinceEpoch()));
}

} // namespace tarlex
