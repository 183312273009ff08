/*
 * Fills a repository test database with rows and image files chosen for their edge cases, then
 * provides the pieces to run a backup job on them. A test calls seedStore, takes a snapshot with
 * takeSnapshot and passes its path to jobFor, which describes the job but does not run it. Rows go
 * into the live database, images into a folder beside it. Changes made after the snapshot are not
 * in the copy, while images are looked up in the folder the job names.
 */
#pragma once

// A small store with something in every section, the product image folder beside it, and the
// snapshot a backup starts from.

#include "../repo_fixture.h"
#include "data/backup/backup_images.h"
#include "data/backup/backup_job.h"
#include "data/db/table_access.h"

#include <QDir>
#include <QFile>

namespace tarlex::testing {

class BackupTest : public RepoTest {
protected:
    // The eight bytes of the PNG signature plus filler, 72 bytes by default. That is enough for a
    // check of the leading bytes, but it is no picture that could be decoded.
    static QByteArray pngBytes(int size = 64) { return QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(size, 'p'); }
    static QByteArray jpgBytes() { return QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(40, 'j'); }

    QString imagesDir() const { return m_dir.filePath(QStringLiteral("images")); }

    void putImage(const QString& reference, const QByteArray& bytes)
    {
        QDir().mkpath(imagesDir());
        // The file is named by cacheFileName, the same mapping the backup code offers, and not by
        // the reference itself. Just the images folder is created, so a reference such as
        // "remote/a/b.jpg" has to map to a single file name.
        QFile file(QDir(imagesDir()).filePath(backup::cacheFileName(reference)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    void addImageProduct(const QString& id, const std::optional<QString>& imagePath, bool deleted = false)
    {
        ProductsCompanion product = ProductsCompanion::insert(id, QStringLiteral("s1"), at(), at());
        product.imagePath = imagePath;
        // A deleted product keeps its row and its image path; deletedAt is the one thing that
        // marks it.
        if (deleted)
            product.deletedAt = std::optional<QDateTime>(at(5000));
        insert(db(), app().products(), product);
    }

    // Store, currencies and a rate, a member with a PIN, products with stock, a customer with
    // a balance, a closed shift with an order, and device state that must not travel.
    void seedStore()
    {
        addStore();
        addMember(QStringLiteral("u1"), QStringLiteral("OWNER"));
        // Has no WHERE clause, so it sets the hash of every member present; at this point that is
        // u1.
        db().execute(QStringLiteral("UPDATE members SET pin_hash = 'argon-hash-of-u1'"));
        insert(db(), app().currencies(), CurrenciesCompanion::insert(QStringLiteral("IQD"), QStringLiteral("د.ع")));
        insert(db(), app().currencies(), CurrenciesCompanion::insert(QStringLiteral("USD"), QStringLiteral("$")));
        StoreCurrenciesCompanion primary
            = StoreCurrenciesCompanion::insert(QStringLiteral("s1"), QStringLiteral("IQD"));
        primary.isPrimary = true;
        // Both currencies are inactive, the primary one too, so the seed also covers a primary
        // currency that is not active.
        primary.isActive = false;
        primary.displayOrder = 1;
        insert(db(), app().storeCurrencies(), primary);
        StoreCurrenciesCompanion second = StoreCurrenciesCompanion::insert(QStringLiteral("s1"), QStringLiteral("USD"));
        second.isActive = false;
        second.displayOrder = 2;
        insert(db(), app().storeCurrencies(), second);
        insert(db(), app().exchangeRates(),
            ExchangeRatesCompanion::insert(QStringLiteral("r1"), QStringLiteral("s1"), QStringLiteral("USD"),
                QStringLiteral("IQD"), 1310000000, at()));

        ProductsCompanion stocked = ProductsCompanion::insert(QStringLiteral("p1"), QStringLiteral("s1"), at(), at());
        // The stock is written directly and is not the sum of the movements: the one movement
        // below is -500 while the product holds 2000.
        stocked.stockQtyMilli = 2000;
        stocked.syncSeq = 41;
        stocked.imagePath = QStringLiteral("local/shared.png");
        insert(db(), app().products(), stocked);
        // Five references for six products: p1 and p2 share one image, p4 is deleted but its file
        // exists, p5 has no file at all, and the file of p6 holds text under a .png name. Four
        // files are written below.
        addImageProduct(QStringLiteral("p2"), QStringLiteral("local/shared.png"));
        addImageProduct(QStringLiteral("p3"), QStringLiteral("remote/a/b.jpg"));
        addImageProduct(QStringLiteral("p4"), QStringLiteral("local/deleted.png"), true);
        addImageProduct(QStringLiteral("p5"), QStringLiteral("local/missing.png"));
        addImageProduct(QStringLiteral("p6"), QStringLiteral("local/not-an-image.png"));
        insert(db(), app().stockMovements(),
            StockMovementsCompanion::insert(
                QStringLiteral("m1"), QStringLiteral("s1"), QStringLiteral("p1"), QStringLiteral("SALE"), -500, at()));
        putImage(QStringLiteral("local/shared.png"), pngBytes());
        putImage(QStringLiteral("remote/a/b.jpg"), jpgBytes());
        putImage(QStringLiteral("local/deleted.png"), pngBytes());
        putImage(QStringLiteral("local/not-an-image.png"), QByteArray("just some text, no picture"));

        insert(db(), app().customers(),
            CustomersCompanion::insert(QStringLiteral("c1"), QStringLiteral("s1"), QStringLiteral("Aso"), at(), at()));
        const auto ledger = [&](const char* id, const char* currency, int64_t amount, int64_t offset) {
            insert(db(), app().customerLedgerEntries(),
                CustomerLedgerEntriesCompanion::insert(QString::fromLatin1(id), QStringLiteral("s1"),
                    QStringLiteral("c1"), QStringLiteral("SALE"), QString::fromLatin1(currency), amount, at(offset)));
        };
        // The IQD entries cancel out, 1000 - 1000 = 0, and the USD entry leaves 500, so the
        // customer has one settled and one open currency.
        ledger("l1", "IQD", 1000, 0);
        ledger("l2", "IQD", -1000, 1000);
        ledger("l3", "USD", 500, 2000);

        CashierShiftsCompanion shift
            = CashierShiftsCompanion::insert(QStringLiteral("sh1"), QStringLiteral("s1"), QStringLiteral("u1"), at());
        shift.statusKey = QStringLiteral("closed");
        insert(db(), app().cashierShifts(), shift);
        insert(db(), app().shiftCashCounts(),
            ShiftCashCountsCompanion::insert(QStringLiteral("sh1"), QStringLiteral("IQD")));
        insert(db(), app().orders(),
            OrdersCompanion::insert(QStringLiteral("o1"), QStringLiteral("s1"), QStringLiteral("INV-1"),
                QStringLiteral("u1"), QStringLiteral("IQD"), at(), at()));

        for (const auto& [key, value] : std::vector<std::pair<const char*, const char*>> { { "storeId", "s1" },
                 { "appMode", "offline" }, { "invoiceSeq", "7" }, { "deviceSecret", "s3cr3t" },
                 { "sync.lastPullSeq", "99" }, { "backup.lastAutoAt", "2024-03-01T00:00:00.000Z" } })
            insert(db(), app().kvEntries(),
                KvEntriesCompanion::insert(QString::fromLatin1(key), QString::fromLatin1(value)));
        insert(db(), app().outbox(), OutboxCompanion::insert(QStringLiteral("products"), QStringLiteral("p1"), at()));
    }

    // The consistent copy a backup is made from, as the device's backup files take it.
    QString takeSnapshot(const QString& name = QStringLiteral("snapshot.sqlite"))
    {
        const QString path = m_dir.filePath(name);
        // VACUUM INTO fails if the target exists and is not empty, so a second snapshot in the
        // same test needs another name. It cannot run inside an open transaction either.
        db().execute(QStringLiteral("VACUUM INTO ?"), { path });
        return path;
    }

    backup::BackupJob jobFor(const QString& snapshot, const QString& output, backup::BackupRequest request)
    {
        backup::BackupJob job;
        job.snapshotPath = snapshot;
        job.outputPath = output;
        job.imagesDir = imagesDir();
        job.request = std::move(request);
        // A fixed time, so that the output does not depend on the real clock. Its offset lies
        // beyond those of the seeded rows, which go up to 5000.
        job.createdAt = at(60000);
        return job;
    }

    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace tarlex::testing
