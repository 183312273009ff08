// A backup file of a seeded store read by the standard tools, as someone without this program
// would read it: zipinfo for the entries, unzip and sha256sum against the manifest, sqlite3
// on the database inside.

#include "backup_fixture.h"
#include "data/backup/backup_job.h"
#include "data/backup/tarlex_format.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace tarlex::testing {
namespace backup_tools_test {
namespace {

// The defaults describe a tool that never launched: exitCode stays -1, so a check for 0 cannot
// pass by accident, and out stays empty.
struct ToolRun {
    bool started = false;
    int exitCode = -1;
    QByteArray out;
};

// Blocks until the tool ends. The arguments go to the program as a list without a shell, so a path
// with spaces arrives whole. Only standard output is kept; messages on standard error do not reach
// out.
ToolRun runTool(const QString& program, const QStringList& arguments)
{
    ToolRun run;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return run;
    run.started = true;
    process.waitForFinished(60000);
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    return run;
}

class BackupToolsTest : public BackupTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first because the seeding and m_dir below belong to it.
        BackupTest::SetUp();
        // The tools are looked up before anything is built. GTEST_SKIP returns from SetUp and the
        // test body does not run. sh is in the list because two of the tests need a pipe or a
        // redirection.
        for (const char* tool : { "zipinfo", "unzip", "sqlite3", "sha256sum", "sh" }) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << "*** TOOL MISSING: " << tool
                             << " is not installed; install the packages of packages.txt to run this check ***";
        }
        // Seeding has to precede takeSnapshot, since the backup is built from that snapshot.
        seedStore();
        output = m_dir.filePath(QStringLiteral("seeded.tarlex"));
        backup::BackupRequest request;
        request.includeImages = true;
        request.appVersion = QStringLiteral("2.4.0+31");
        request.mode = QStringLiteral("offline");
        manifest = backup::buildTarlexFile(jobFor(takeSnapshot(), output, request));
    }

    QString output;
    // Kept from the build itself, so the checksum test compares the file with what the writer
    // reported.
    backup::TarlexManifest manifest;
};

TEST_F(BackupToolsTest, ZipinfoShowsTheEntriesInOrderWithTheirMethodsAndModes)
{
    // The verbose listing is needed: the patterns below match its labelled lines for each entry.
    const ToolRun info = runTool(QStringLiteral("zipinfo"), { QStringLiteral("-v"), output });
    ASSERT_TRUE(info.started);
    ASSERT_EQ(info.exitCode, 0);
    const QString text = QString::fromUtf8(info.out);
    // Each central directory entry: its name, then its method and its Unix mode further down.
    static const QRegularExpression entry(
        QStringLiteral("Central directory entry #\\d+:\\s*\\n-+\\s*\\n\\s*(\\S+)\\s*\\n"
                       "(.*?)(?=Central directory entry #|$)"),
        QRegularExpression::DotMatchesEverythingOption);
    // Captures one word only, so "none (stored)" yields "none".
    static const QRegularExpression method(QStringLiteral("compression method:\\s+(\\S+)"));
    static const QRegularExpression mode(QStringLiteral("Unix file attributes \\((\\d+) octal\\)"));
    QStringList names;
    // Matches come in the order of the central directory, so names keeps the entry order that is
    // checked after the loop.
    for (auto it = entry.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1);
        const QString details = match.captured(2);
        names.append(name);
        SCOPED_TRACE(name.toStdString());
        // A pattern that finds nothing captures an empty string, which fails the comparisons
        // below.
        const QString how = method.match(details).captured(1);
        if (name.endsWith(QStringLiteral(".json")))
            EXPECT_EQ(how, QStringLiteral("deflated"));
        else
            EXPECT_EQ(how, QStringLiteral("none")) << "images and the database are stored as they are";
        // 100644 is a regular file (100000) with permissions 644.
        EXPECT_EQ(mode.match(details).captured(1), QStringLiteral("100644"));
    }
    // Without any match the loop would have checked nothing, and last() below needs a non-empty
    // list.
    ASSERT_FALSE(names.isEmpty()) << text.toStdString();
    EXPECT_EQ(names.mid(0, 4),
        QStringList({ QStringLiteral("data/store.json"), QStringLiteral("data/catalog.json"),
            QStringLiteral("data/customers.json"), QStringLiteral("data/sales.json") }));
    // The manifest carries the checksums of the other entries, so it can only follow them.
    EXPECT_EQ(names.last(), QStringLiteral("manifest.json"));
    EXPECT_TRUE(names.contains(QStringLiteral("db/tarlex.sqlite")));
    EXPECT_TRUE(names.contains(QStringLiteral("images/index.json")));
}

TEST_F(BackupToolsTest, EveryEntryUnzippedMatchesTheManifestsSha256)
{
    // An empty manifest would let the loop pass without a single comparison.
    ASSERT_FALSE(manifest.files.empty());
    // In the command below sh takes the first argument after the script as $0 and the next as $1:
    // the backup, then the entry.
    for (const auto& [path, sha] : manifest.files) {
        SCOPED_TRACE(path.toStdString());
        // The paths are the fixed ones of the format; nothing here is shell syntax.
        const ToolRun sum = runTool(QStringLiteral("sh"),
            { QStringLiteral("-c"), QStringLiteral("unzip -p \"$0\" \"$1\" | sha256sum"), output, path });
        // The pipeline's exit code is that of sha256sum, so a failed extraction shows up in the
        // sum instead.
        ASSERT_TRUE(sum.started);
        // For piped input sha256sum prints the hash, spaces and "-"; the part before the first
        // space is the hash.
        EXPECT_EQ(QString::fromLatin1(sum.out).section(QLatin1Char(' '), 0, 0), sha);
    }
}

TEST_F(BackupToolsTest, Sqlite3SeesOnlyTheKeptKeysAnEmptyOutboxAndTheDeleteJournal)
{
    // sqlite3 opens a database by its path, so the entry is first written out to a file.
    const QString extracted = m_dir.filePath(QStringLiteral("extracted.sqlite"));
    const ToolRun unzip = runTool(QStringLiteral("sh"),
        { QStringLiteral("-c"), QStringLiteral("unzip -p \"$0\" db/tarlex.sqlite > \"$1\""), output, extracted });
    ASSERT_TRUE(unzip.started);
    // With a redirection instead of a pipe, the exit code is that of unzip itself.
    ASSERT_EQ(unzip.exitCode, 0);
    // The inner query sorts the keys before they are joined, which gives the fixed text expected
    // below.
    const ToolRun keys = runTool(QStringLiteral("sqlite3"),
        { extracted, QStringLiteral("SELECT group_concat(key, ',') FROM (SELECT key FROM kv ORDER BY key);") });
    ASSERT_TRUE(keys.started);
    EXPECT_EQ(QString::fromUtf8(keys.out).trimmed(), QStringLiteral("appMode,invoiceSeq,storeId"))
        << "no device secret, no sync cursor, no automatic-backup time";
    // Searches the raw bytes, which also covers deleted content that no query would return. grep
    // -c prints 0 but exits with 1 when nothing matches, hence the "|| true"; the printed count is
    // what is compared.
    const ToolRun secret = runTool(
        QStringLiteral("sh"), { QStringLiteral("-c"), QStringLiteral("grep -c s3cr3t \"$0\" || true"), extracted });
    EXPECT_EQ(QString::fromLatin1(secret.out).trimmed(), QStringLiteral("0")) << "not even in a free page";
    const ToolRun outbox
        = runTool(QStringLiteral("sqlite3"), { extracted, QStringLiteral("SELECT COUNT(*) FROM outbox;") });
    // A tool that printed nothing would leave an empty string here, not "0".
    EXPECT_EQ(QString::fromUtf8(outbox.out).trimmed(), QStringLiteral("0"));
    // WAL mode is recorded in the database file, so a copy still in it would answer "wal" to this
    // new connection.
    const ToolRun journal = runTool(QStringLiteral("sqlite3"), { extracted, QStringLiteral("PRAGMA journal_mode;") });
    EXPECT_EQ(QString::fromUtf8(journal.out).trimmed(), QStringLiteral("delete"));
    // Prints the single row "ok" when no problem is found, otherwise a description of each one.
    const ToolRun check = runTool(QStringLiteral("sqlite3"), { extracted, QStringLiteral("PRAGMA integrity_check;") });
    EXPECT_EQ(QString::fromUtf8(check.out).trimmed(), QStringLiteral("ok"));
}

} // namespace
} // namespace backup_tools_test
} // namespace tarlex::testing
