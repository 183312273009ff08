/*
 * Each test case works on its own SQLite file: SetUp opens it, seed fills it through the seeder,
 * and the query helpers read values back for the checks. Seeding and checks share one database
 * object and a clock set to now(). The seeding's callback is turned into a plain return value or a
 * thrown exception, which works only while the hasher answers synchronously.
 */
#pragma once

// A fresh database per case for the sample shop's seeding, with a clock standing at a fixed
// time and PIN hashers that answer at once.

#include "core/security/pin_hash.h"
#include "data/db/app_database.h"
#include "data/db/table_access.h"
#include "data/demo/demo_seeder.h"
#include "support/fake_clock.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>

namespace tarlex::testing {

class DemoSeedTest : public ::testing::Test {
protected:
    void SetUp() override { reopen(); }

    // A new, empty database file.
    void reopen()
    {
        // The fixture's hold on the old database is dropped before the next file opens. The old
        // directory stays in m_dirs, so a second call in one case leaves the first file on disk
        // until the fixture is destroyed.
        m_database.reset();
        m_dirs.push_back(std::make_unique<QTemporaryDir>());
        m_database = AppDatabase::open(m_dirs.back()->filePath(QStringLiteral("demo.sqlite")));
    }

    // Wednesday 2026-03-18 10:00 UTC.
    static QDateTime now() { return QDateTime(QDate(2026, 3, 18), QTime(10, 0), QTimeZone::utc()); }

    AppDatabase& app() { return *m_database; }
    Database& db() { return m_database->db(); }

    // A stand-in hash for cases that do not check PINs.
    static DemoPinHasher quickHasher()
    {
        return [](const QString& pin, std::function<void(std::optional<QString>)> done) {
            done(QStringLiteral("hash-") + pin);
        };
    }
    static DemoPinHasher realHasher()
    {
        return [](const QString& pin, std::function<void(std::optional<QString>)> done) { done(PinHash::hash(pin)); };
    }

    // Runs the seeding, whose hasher answers at once; rethrows its error.
    DemoSeedResult seed(const QString& type, const QString& baseCatalog,
        std::optional<DemoTypeCatalogLoader> loader
        = DemoTypeCatalogLoader([](const QString&) { return std::optional<QString>(); }),
        std::optional<QString> language = QStringLiteral("en"), DemoPinHasher hasher = quickHasher())
    {
        int calls = 0;
        std::optional<DemoSeedResult> result;
        std::exception_ptr error;
        // The callback writes to locals of this function by reference, so it must run before
        // seedDemo returns. A hasher that answers later would leave calls at 0 and then write to
        // dead variables.
        seedDemo(m_database, type, baseCatalog, std::move(hasher), std::move(loader), std::move(language), m_clock,
            [&](std::optional<DemoSeedResult> r, std::exception_ptr e) {
                ++calls;
                result = std::move(r);
                error = std::move(e);
            });
        EXPECT_EQ(calls, 1);
        // Exactly one of result and error must be set: both or neither makes the two sides equal.
        EXPECT_NE(result.has_value(), error != nullptr);
        if (error)
            std::rethrow_exception(error);
        return result.value_or(DemoSeedResult {});
    }

    int64_t count(const QString& table, const QString& where = {}, const std::vector<SqlValue>& args = {})
    {
        // The where text is spliced in as SQL, so values belong in args, bound to its
        // placeholders.
        QString sql = QStringLiteral("SELECT COUNT(*) FROM \"") + table + QLatin1Char('"');
        if (!where.isEmpty())
            sql += QStringLiteral(" WHERE ") + where;
        return std::get<int64_t>(db().select(sql, args).at(0).values().at(0));
    }
    SqlValue value(const QString& sql, const std::vector<SqlValue>& args = {})
    {
        return db().select(sql, args).at(0).values().at(0);
    }
    QString textOf(const QString& sql, const std::vector<SqlValue>& args = {})
    {
        // std::get throws if the column holds another type, NULL included.
        return std::get<QString>(value(sql, args));
    }
    int64_t integerOf(const QString& sql, const std::vector<SqlValue>& args = {})
    {
        return std::get<int64_t>(value(sql, args));
    }
    // Rows in every table, the key-value table included.
    int64_t allRows()
    {
        int64_t total = 0;
        for (const TableInfo* table : app().allTables())
            total += count(table->tableName());
        return total;
    }

    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>(now());

private:
    // Declared before m_database so that it is destroyed after it: the directories go once the
    // fixture has released the database.
    std::vector<std::unique_ptr<QTemporaryDir>> m_dirs;
    std::shared_ptr<AppDatabase> m_database;
};

} // namespace tarlex::testing
