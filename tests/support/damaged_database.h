#pragma once

// A database file with a damaged page, as a disk or a pulled plug leaves it: the file still
// opens, the damaged table can no longer be read.

#include "data/db/database.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace tarlex::test {

// Overwrites the head of the first page of `table` (its kind and cell pointers) in the file
// at `path`, which no connection may hold open.
inline void damageTablePage(const QString& path, const QString& table)
{
    int64_t root = 0;
    int64_t pageSize = 0;
    {
        std::unique_ptr<Database> db = Database::openReadOnly(path);
        Statement rootPage = db->prepare(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"));
        rootPage.bind(1, table);
        ASSERT_TRUE(rootPage.step());
        root = rootPage.integer(0);
        Statement size = db->prepare(QStringLiteral("PRAGMA page_size"));
        ASSERT_TRUE(size.step());
        pageSize = size.integer(0);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek((root - 1) * pageSize));
    ASSERT_EQ(file.write(QByteArray(64, char(0x5a))), 64);
}

} // namespace tarlex::test
