/*
 * Checks on real files under a temporary home how data from older macOS folders is taken over.
 * macosLegacySupportPaths gives the candidates in order of preference, and migrateMacosSandboxData
 * copies the first one that holds tarlex.sqlite into the current support folder. It returns true
 * when it has copied and leaves the source alone. A database already in the target stops it, so a
 * second run does nothing.
 */
#include "platform/updater/macos_data_migration.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tarlex::updater {
namespace macos_data_migration_test {
namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// Creates the parent folders first. The file is closed when the function ends, so its bytes are on
// disk before the migration reads them.
void put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The marker tells a file that cannot be opened from an empty one.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class MacosMigration : public ::testing::Test {
protected:
    QString home() const { return m_home.path(); }
    QString support() const { return QDir(home()).filePath(s("Library/Application Support/com.brontive.tarlex")); }
    // The home folder is passed in as a function, so the tests never touch the user's real data.
    bool migrate() const
    {
        const QString h = home();
        return migrateMacosSandboxData(support(), [h] { return h; });
    }

    QTemporaryDir m_home;
};

// The order is the priority, and the other tests pick candidates by index: 0 is the plain folder
// of com.tarlex.pos, 1 the container of com.brontive.tarlex, 2 the container of com.tarlex.pos.
TEST_F(MacosMigration, Candidates)
{
    EXPECT_EQ(macosLegacySupportPaths(s("/Users/a")),
        (QStringList { s("/Users/a/Library/Application Support/com.tarlex.pos"),
            s("/Users/a/Library/Containers/com.brontive.tarlex/Data/Library/Application Support/com.brontive.tarlex"),
            s("/Users/a/Library/Containers/com.tarlex.pos/Data/Library/Application Support/com.tarlex.pos") }));
}

TEST_F(MacosMigration, CopiesTheFirstOlderFolderWithItsLayout)
{
    const QStringList candidates = macosLegacySupportPaths(home());
    // The first candidate has no database; the sandboxed one has, with images and backups.
    put(QDir(candidates[0]).filePath(s("notes.txt")), "not a data folder");
    put(QDir(candidates[1]).filePath(s("tarlex.sqlite")), "db");
    put(QDir(candidates[1]).filePath(s("images/p/1.jpg")), "jpg");
    put(QDir(candidates[1]).filePath(s("backups/auto/a.tarlex")), "backup");
    // This candidate has a database too, but comes after candidate 1 and must lose to it.
    put(QDir(candidates[2]).filePath(s("tarlex.sqlite")), "older db");
    // A file that is already in place is not overwritten.
    put(QDir(support()).filePath(s("images/p/1.jpg")), "newer jpg");

    EXPECT_TRUE(migrate());
    EXPECT_EQ(contentOf(QDir(support()).filePath(s("tarlex.sqlite"))), QByteArray("db"));
    EXPECT_EQ(contentOf(QDir(support()).filePath(s("backups/auto/a.tarlex"))), QByteArray("backup"));
    // The image did not stop the migration either: only a database in the target does.
    EXPECT_EQ(contentOf(QDir(support()).filePath(s("images/p/1.jpg"))), QByteArray("newer jpg"));
    EXPECT_FALSE(QFileInfo::exists(QDir(support()).filePath(s("notes.txt"))));
    EXPECT_EQ(contentOf(QDir(candidates[1]).filePath(s("tarlex.sqlite"))), QByteArray("db")) << "the source stays";

    // Now the build has data of its own: nothing more happens, even with newer data elsewhere.
    put(QDir(candidates[0]).filePath(s("tarlex.sqlite")), "newest db");
    // Candidate 0 now has a database and would win by order, so the false comes from the target
    // alone.
    EXPECT_FALSE(migrate());
    EXPECT_EQ(contentOf(QDir(support()).filePath(s("tarlex.sqlite"))), QByteArray("db"));
}

TEST_F(MacosMigration, ASandboxedBuildSkipsItsOwnFolder)
{
    const QStringList candidates = macosLegacySupportPaths(home());
    put(QDir(candidates[2]).filePath(s("tarlex.sqlite")), "db of com.tarlex.pos");
    // This build runs sandboxed: its own support folder is the second candidate.
    const QString own = candidates[1];
    const QString h = home();
    // The target is itself in the candidate list. It has no database, so the data has to come from
    // candidate 2.
    EXPECT_TRUE(migrateMacosSandboxData(own, [h] { return h; }));
    EXPECT_EQ(contentOf(QDir(own).filePath(s("tarlex.sqlite"))), QByteArray("db of com.tarlex.pos"));
}

TEST_F(MacosMigration, NothingToDo)
{
    EXPECT_FALSE(migrate()) << "no older folder";
    // A run without a source must not leave an empty support folder behind.
    EXPECT_FALSE(QFileInfo::exists(support()));
    put(QDir(macosLegacySupportPaths(home())[0]).filePath(s("tarlex.sqlite")), "db");
    // A usable source exists under the real home now, so the empty home path alone must lead to
    // false.
    EXPECT_FALSE(migrateMacosSandboxData(support(), [] { return QString(); })) << "no HOME (Windows)";
}

} // namespace
} // namespace macos_data_migration_test
} // namespace tarlex::updater
