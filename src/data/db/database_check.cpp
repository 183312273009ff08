#include "data/db/database_check.h"

#include "data/db/database.h"
#include "data/db/db_errors.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>

#include <exception>

namespace tarlex {

namespace {

// The pages the header of the file at `path` counts and the whole pages the file holds, when
// the header is there and its count valid (SQLite keeps it only with a matching change
// counter); none otherwise.
std::optional<std::pair<int64_t, int64_t>> headerPages(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray head = file.read(100);
    if (head.size() < 100 || !head.startsWith("SQLite format 3"))
        return std::nullopt;
    const auto byteAt = [&head](int at) { return static_cast<uint32_t>(static_cast<unsigned char>(head[at])); };
    const auto word
        = [&](int at) { return byteAt(at) << 24 | byteAt(at + 1) << 16 | byteAt(at + 2) << 8 | byteAt(at + 3); };
    const uint32_t sizeField = byteAt(16) << 8 | byteAt(17);
    const int64_t pageSize = sizeField == 1 ? 65536 : sizeField;
    if (pageSize < 512 || word(24) != word(92))
        return std::nullopt;
    return std::pair<int64_t, int64_t>(word(28), file.size() / pageSize);
}

// The first page number a finding names ("Page 22: …", "On tree page 22 cell 3: …").
std::optional<int64_t> pageNamedIn(const QString& finding)
{
    static const QRegularExpression page(QStringLiteral("\\bpage (\\d+)"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = page.match(finding);
    return match.hasMatch() ? std::optional<int64_t>(match.captured(1).toLongLong()) : std::nullopt;
}

} // namespace

std::optional<DatabaseDamage> quickCheckFile(const QString& path)
{
    DatabaseDamage damage;
    std::optional<QString> failure;
    bool notDatabase = false;
    try {
        std::unique_ptr<Database> db = Database::openReadOnly(path);
        // The pragma's argument caps its findings; "ok" alone is the one answer of a sound file.
        Statement check = db->prepare(QStringLiteral("PRAGMA quick_check(%1)").arg(kMaxDamageFindings));
        while (check.step()) {
            // One answer may hold several findings, a line each, under the heading "*** in
            // database main ***", which is no finding itself.
            for (const QString& line : check.text(0).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                if (line != QLatin1String("ok") && !line.startsWith(QLatin1String("*** in database")))
                    damage.findings.push_back(line);
            }
        }
    } catch (const DatabaseError& error) {
        failure = QString::fromUtf8(error.what());
        notDatabase = (error.sqliteCode() & 0xff) == SQLITE_NOTADB;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (damage.findings.isEmpty() && !failure)
        return std::nullopt;
    // Only named once SQLite found the file damaged: while the program writes, a checkpoint may
    // stand for a moment with the header's new count written before the pages it counts.
    const std::optional<std::pair<int64_t, int64_t>> pages = headerPages(path);
    const bool cutShort = pages && pages->second < pages->first;
    // The check stops on the first page it cannot read, after the findings it has: the stop is
    // their consequence and says less than they do.
    if (damage.findings.isEmpty() && failure)
        damage.findings.push_back(*failure);
    // Pages left unused are what a damaged page leaves behind: the damage itself comes first.
    std::stable_partition(damage.findings.begin(), damage.findings.end(),
        [](const QString& finding) { return !finding.endsWith(QLatin1String(" is never used")); });
    if (damage.findings.size() > kMaxDamageFindings)
        damage.findings.resize(kMaxDamageFindings);
    if (cutShort) {
        damage.kind = DamageKind::cutShort;
        damage.page = pages->second;
        damage.expectedPages = pages->first;
    } else if (notDatabase) {
        damage.kind = DamageKind::notDatabase;
    } else {
        damage.page = pageNamedIn(damage.findings.front());
    }
    return damage;
}

bool isDamageError(const DatabaseError& error)
{
    const int primary = error.sqliteCode() & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

namespace {

// Copies `from` to `to` through a partial file that is renamed into place only when whole.
void copyWhole(const QString& from, const QString& to)
{
    const QString partial = to + QStringLiteral(".part");
    QFile::remove(partial);
    QFile source(from);
    if (!source.copy(partial)) {
        QFile::remove(partial);
        throw DatabaseError(QStringLiteral("Kopie der beschädigten Datenbank fehlgeschlagen: ") + source.errorString());
    }
    if (!QFile::rename(partial, to)) {
        QFile::remove(partial);
        throw DatabaseError(QStringLiteral("Kopie der beschädigten Datenbank fehlgeschlagen: ") + to);
    }
}

} // namespace

QString keepDamagedCopy(const QString& path, const QDateTime& at)
{
    const QFileInfo live(path);
    const QString stamp = at.toTimeZone(QTimeZone::utc()).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString copy = live.dir().filePath(
        live.completeBaseName() + QStringLiteral("-beschaedigt-") + stamp + QStringLiteral(".sqlite"));
    // The journal first: a copy whose main file exists is one that SQLite would open whole.
    const QString journal = path + QStringLiteral("-wal");
    if (QFileInfo::exists(journal))
        copyWhole(journal, copy + QStringLiteral("-wal"));
    copyWhole(path, copy);
    return copy;
}

} // namespace tarlex
