/*
 * Gives each derived test a database in its own temporary directory and reads single values back
 * through stored and count. A derived SetUp must call this one before using app or db, since both
 * dereference the pointer it fills.
 */
#pragma once

// A fresh database file per test, with small helpers for reading stored values back.

#include "data/db/app_database.h"
#include "data/db/table_access.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace tarlex::testing {

class TableTest : public ::testing::Test {
protected:
    void SetUp() override { m_app = AppDatabase::open(m_dir.filePath(QStringLiteral("tables.sqlite"))); }

    AppDatabase& app() { return *m_app; }
    Database& db() { return m_app->db(); }

    // 2024-03-01 09:30:00 UTC plus `offsetMs`.
    static QDateTime at(int64_t offsetMs = 0)
    {
        return QDateTime::fromMSecsSinceEpoch(1709285400000 + offsetMs, QTimeZone::utc());
    }
    SqlValue stored(const QString& sql, const std::vector<SqlValue>& args = {})
    {
        return db().select(sql, args).at(0).values().at(0);
    }
    int64_t count(const QString& sql, const std::vector<SqlValue>& args = {})
    {
        // std::get throws when the value is not a 64-bit integer, so text fails the test.
        return std::get<int64_t>(stored(sql, args));
    }

    // Declared before m_app so that the database is destroyed before its directory is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<AppDatabase> m_app;
};

} // namespace tarlex::testing
