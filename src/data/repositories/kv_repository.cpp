/*
 * Stores text entries in the local table and converts them to and from whole numbers, JSON
 * objects, instants and the server offset. Typed fields encode on the way in and decode on the way
 * out, and a text that cannot be decoded becomes none. The server offset also steers the clock:
 * storing it stamps the entry with wall time and then adjusts the clock. Reading a setting from
 * another file uses none of this and opens a read-only connection of its own.
 */
#include "data/repositories/kv_repository.h"

#include "data/repositories/device_identity.h"
#include "data/repositories/device_preferences.h"
#include "data/repositories/sync_progress.h"

#include "core/errors.h"
#include "core/format/datetime.h"
#include "core/json_text.h"
#include "data/db/database.h"
#include "data/db/generated/local_tables.g.h"
#include "data/db/kv_entry.h"
#include "data/db/table_access.h"

#include <QFileInfo>
#include <QTimeZone>

#include <charconv>

namespace tarlex {

namespace {

const QString kKvTable = QStringLiteral("kv");

std::optional<int64_t> decimalInteger(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QByteArray bytes = text.toLatin1();
    // from_chars takes a leading "-" but no "+" and no spaces, exactly the form we write.
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    // The error code catches a text without digits and a number beyond 64 bits; the end pointer
    // catches a tail, as in "12a", where 12 is read but parsing stops before the "a".
    if (ec != std::errc() || end != bytes.constData() + bytes.size())
        return std::nullopt;
    // toLatin1 turns characters outside Latin-1 into "?", which from_chars refuses; a digit
    // outside ASCII never reaches this point as a digit.
    return value;
}

} // namespace

std::optional<int64_t> KvInt::decode(const QString& text) const
{
    return decimalInteger(text);
}

QString KvInt::encode(const int64_t& value) const
{
    return QString::number(value);
}

std::optional<nlohmann::ordered_json> KvJson::decode(const QString& text) const
{
    std::optional<nlohmann::ordered_json> value = readJsonText(text);
    if (!value || !value->is_object())
        return std::nullopt;
    return value;
}

QString KvJson::encode(const nlohmann::ordered_json& value) const
{
    if (!value.is_object())
        throw ArgumentError(QStringLiteral("value"), {}, QStringLiteral("Kein JSON-Objekt"));
    // Written compactly on one line. Bytes that are not valid UTF-8 become the replacement
    // character, where the default handler would throw.
    return QString::fromStdString(value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

std::optional<QDateTime> KvDateTime::decode(const QString& text) const
{
    const std::optional<QDateTime> instant = toInstant(QVariant(text));
    if (!instant || !instant->isValid())
        return std::nullopt;
    return instant->toUTC();
}

QString KvDateTime::encode(const QDateTime& value) const
{
    // The "Z" is appended by hand and is true only because of the conversion to UTC before it:
    // 14:30 at +02:00 is written as 12:30:00.000Z.
    return value.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

KvServerOffset::KvServerOffset(KvRepository& repository, QString key, AppClock& clock)
    : KvInt(repository, std::move(key))
    , m_clock(clock)
{
}

// "1500@9000" gives offset 1500 measured at 9000 ms; "1500" and "1500@x" give the offset without a
// time; "@9000" gives none, because the offset is required.
std::optional<StoredServerOffset> KvServerOffset::parse(const QString& text)
{
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    const std::optional<int64_t> offset = decimalInteger(at < 0 ? QStringView(text) : QStringView(text).left(at));
    if (!offset)
        return std::nullopt;
    StoredServerOffset stored { .measuredAt = std::nullopt, .offsetMs = *offset };
    if (at >= 0) {
        if (const std::optional<int64_t> measured = decimalInteger(QStringView(text).mid(at + 1)))
            stored.measuredAt = QDateTime::fromMSecsSinceEpoch(*measured, QTimeZone::utc());
    }
    return stored;
}

std::optional<int64_t> KvServerOffset::decode(const QString& text) const
{
    const std::optional<StoredServerOffset> stored = parse(text);
    if (!stored)
        return std::nullopt;
    return stored->offsetMs;
}

QString KvServerOffset::encode(const int64_t& value) const
{
    return QString::number(value) + QLatin1Char('@') + QString::number(wallMillis(m_clock));
}

// Hides the base method, which is not virtual: a call through a KvInt or KvField reference would
// store the offset without telling the clock. The entry is written first, so a write that throws
// leaves the clock unchanged.
void KvServerOffset::set(const std::optional<int64_t>& offsetMs)
{
    KvInt::set(offsetMs);
    if (offsetMs)
        m_clock.adoptServerOffset(*offsetMs);
}

std::optional<StoredServerOffset> KvServerOffset::getStored() const
{
    const std::optional<QString> text = repository().read(key());
    if (!text)
        return std::nullopt;
    return parse(*text);
}

// The sync part receives the clock by reference, so the clock pointer has to be declared, and
// thereby set, before it. The parts get the repository while it is still being built.
KvRepository::KvRepository(AppDatabase& database, AppClock* clock)
    : m_app(database)
    , m_ownClock(clock ? nullptr : std::make_unique<AppClock>())
    , m_clock(clock ? clock : m_ownClock.get())
    , m_identity(std::make_unique<DeviceIdentity>(*this))
    , m_preferences(std::make_unique<DevicePreferences>(*this))
    , m_syncProgress(std::make_unique<SyncProgress>(*this, *m_clock))
{
}

// Defined here because the header only forward-declares the three parts, and deleting them through
// unique_ptr needs their full types.
KvRepository::~KvRepository() = default;

std::optional<QString> KvRepository::read(const QString& key)
{
    const auto rows = selectRows(m_app.db(), KvEntriesTable(), QStringLiteral("WHERE \"key\" = ?"), { key });
    if (rows.empty())
        return std::nullopt;
    return rows.front().value;
}

void KvRepository::write(const QString& key, const std::optional<QString>& value)
{
    writeKvEntry(m_app.db(), key, value);
}

Watch<std::optional<QString>> KvRepository::watch(const QString& key, WatchListener<std::optional<QString>> listener)
{
    // The query reads through this repository each time it runs, so the watch must not outlive it.
    // The row mark limits wake-ups to this key and to writes of the whole table.
    return std::make_unique<WatchedQuery<std::optional<QString>>>(
        m_app.db(), TableSet { rowMark(kKvTable, key) }, [this, key] { return read(key); }, std::move(listener));
}

int64_t wallMillis(const AppClock& clock)
{
    // Read the corrected time first: that read may drop the offset, and the offset read after
    // it is the one that time was corrected by.
    const int64_t corrected = clock.nowMillis();
    // The corrected time is wall time plus offset: 10500 with an offset of 500 gives 10000.
    return corrected - clock.offsetMs();
}

std::optional<QString> readSettingOfFile(const QString& path, const QString& key)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    try {
        std::unique_ptr<Database> file = Database::openReadOnly(path);
        // Declared after the connection, so the statement is destroyed before the connection
        // closes, on an early return too.
        Statement value = file->prepare(QStringLiteral("SELECT value FROM kv WHERE key = ?"));
        value.bind(1, key);
        // A stored NULL counts as no setting, just like a missing row.
        if (value.step() && !value.isNull(0))
            return value.text(0);
    } catch (const std::exception&) {
        // No such table, no database, or no file that SQLite can read: no setting.
    }
    return std::nullopt;
}

} // namespace tarlex
