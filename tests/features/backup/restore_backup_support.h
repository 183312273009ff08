/*
 * Fills a source database in a temporary folder, packs it into a backup and returns the file's
 * bytes, so a caller has nothing to delete. Ids and times are the same on each call. The options
 * choose between the full path through the backup job and an archive put together by hand from
 * JSON sections.
 */
#pragma once

// Backup files for the restore tests, written by the program's own backup job from a small
// store: "Al-Nour" ("s-bak") with its owner Sara (PIN 2580) and one product.

#include "core/security/pin_hash.h"
#include "data/backup/backup_job.h"
#include "data/backup/backup_writer.h"
#include "data/backup/tarlex_zip_writer.h"
#include "data/db/app_database.h"
#include "data/db/table_access.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace tarlex::test {

struct BackupFileOptions {
    bool withDatabase = true;
    std::optional<QString> mode {};
};

inline QByteArray backupFileBytes(const BackupFileOptions& options = {})
{
    QTemporaryDir dir;
    const QDateTime at(QDate(2026, 2, 20), QTime(18, 45), QTimeZone::utc());
    const QString source = dir.filePath(QStringLiteral("source.sqlite"));
    {
        // The handle ends with this block, so the rows are in and the connection is let go before
        // the job, or the second open below, reads the same path.
        auto db = AppDatabase::open(source);
        insert(db->db(), db->stores(),
            StoresCompanion::insert(
                QStringLiteral("s-bak"), QStringLiteral("o1"), QStringLiteral("Al-Nour"), QStringLiteral("IQD"), at));
        MembersCompanion owner = MembersCompanion::insert(
            QStringLiteral("u-sara"), QStringLiteral("s-bak"), QStringLiteral("Sara"), QStringLiteral("OWNER"), at);
        owner.isActive = true;
        owner.pinHash = std::optional<QString>(PinHash::hash(QStringLiteral("2580")));
        insert(db->db(), db->members(), owner);
        insert(db->db(), db->products(),
            ProductsCompanion::insert(QStringLiteral("p-bak"), QStringLiteral("s-bak"), at, at));
        insert(
            db->db(), db->kvEntries(), KvEntriesCompanion::insert(QStringLiteral("storeId"), QStringLiteral("s-bak")));
    }
    backup::BackupRequest request;
    request.mode = options.mode;
    const QString output = dir.filePath(QStringLiteral("backup.tarlex"));
    if (options.withDatabase) {
        backup::BackupJob job;
        job.snapshotPath = source;
        job.outputPath = output;
        job.imagesDir = dir.filePath(QStringLiteral("images"));
        job.request = request;
        job.createdAt = at;
        backup::buildTarlexFile(job);
    } else {
        // A file with the sections only, as a catalog export carries them.
        auto db = AppDatabase::open(source);
        const backup::TarlexDraft draft = backup::BackupWriter::collect(*db, request);
        backup::TarlexZipWriter zip(output, at);
        zip.addJson(QString::fromLatin1(backup::TarlexPaths::store), draft.store);
        zip.addJson(QString::fromLatin1(backup::TarlexPaths::catalog), draft.catalog);
        zip.addJson(QString::fromLatin1(backup::TarlexPaths::customers), draft.customers);
        if (draft.sales)
            zip.addJson(QString::fromLatin1(backup::TarlexPaths::sales), *draft.sales);
        // The manifest comes last because it is made from the list of files, which finish hands to
        // the callback.
        zip.finish([&](const backup::TarlexFiles& files) { return draft.manifest(request, at, files, 0); });
    }
    // Declared after dir and so destroyed before it: the file is closed by the time the folder is
    // removed.
    QFile file(output);
    // An ASSERT would return without a value, which a QByteArray function cannot do. A file that
    // does not open is recorded as a failure and gives empty bytes.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

} // namespace tarlex::test
