#pragma once

// The device's key-value store: settings, identity, sync cursors and small state kept as text
// entries of the local table `kv`, one row per key. Entries here are device-local and never
// marked in the outbox. A typed field binds one key to a codec and caches nothing: every read
// goes to the table. The store's named fields live in three parts by concern: the device's
// identity, its preferences and its sync progress (device_identity.h, device_preferences.h,
// sync_progress.h).

#include "core/time/app_clock.h"
#include "data/db/app_database.h"
#include "data/db/watched_query.h"

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QObject;

namespace tarlex {

class KvRepository;
class DeviceIdentity;
class DevicePreferences;
class SyncProgress;

// One key of the store with its codec. Null stays null both ways; a row exists exactly while
// the key has a value.
template <class T> class KvField {
public:
    KvField(KvRepository& repository, QString key)
        : m_repository(repository)
        , m_key(std::move(key))
    {
    }
    virtual ~KvField() = default;
    KvField(const KvField&) = delete;
    KvField& operator=(const KvField&) = delete;

    const QString& key() const { return m_key; }
    KvRepository& repository() const { return m_repository; }

    std::optional<T> get() const;
    void set(const std::optional<T>& value);
    // The value now, then again after every committed write of this key (the same value may
    // arrive several times in a row) and after a write of the whole table.
    Watch<std::optional<T>> watch(WatchListener<std::optional<T>> listener) const;

    // Text to value; none for a text the codec cannot read (decoding stored text never fails).
    virtual std::optional<T> decode(const QString& text) const = 0;
    virtual QString encode(const T& value) const = 0;

private:
    KvRepository& m_repository;
    QString m_key;
};

class KvString : public KvField<QString> {
public:
    using KvField::KvField;
    std::optional<QString> decode(const QString& text) const override { return text; }
    QString encode(const QString& value) const override { return value; }
};

// Decimal digits, "-" for a negative number; any other text reads as none.
class KvInt : public KvField<int64_t> {
public:
    using KvField::KvField;
    std::optional<int64_t> decode(const QString& text) const override;
    QString encode(const int64_t& value) const override;
};

// A JSON object; a text that is no JSON, or JSON that is no object, reads as none.
class KvJson : public KvField<nlohmann::ordered_json> {
public:
    using KvField::KvField;
    std::optional<nlohmann::ordered_json> decode(const QString& text) const override;
    // Throws ArgumentError for a value that is no object (it could never be read back).
    QString encode(const nlohmann::ordered_json& value) const override;
};

// An instant as ISO 8601 UTC with milliseconds and "Z"; a text without a zone reads as device
// time, an unreadable one as none.
class KvDateTime : public KvField<QDateTime> {
public:
    using KvField::KvField;
    std::optional<QDateTime> decode(const QString& text) const override;
    QString encode(const QDateTime& value) const override;
};

// When the stored server offset was measured (device wall clock, UTC), and the offset.
struct StoredServerOffset {
    std::optional<QDateTime> measuredAt;
    int64_t offsetMs = 0;
    bool operator==(const StoredServerOffset&) const = default;
};

// The server clock offset with its measurement time: "<offset ms>@<device wall ms>".
class KvServerOffset final : public KvInt {
public:
    KvServerOffset(KvRepository& repository, QString key, AppClock& clock);

    std::optional<int64_t> decode(const QString& text) const override;
    // The offset and the device's wall-clock time (not the corrected time) now.
    QString encode(const int64_t& value) const override;

    // Stores the offset, then hands it to the clock. None deletes the entry and leaves the
    // clock alone.
    void set(const std::optional<int64_t>& offsetMs);
    std::optional<StoredServerOffset> getStored() const;

    static std::optional<StoredServerOffset> parse(const QString& text);

private:
    AppClock& m_clock;
};

class KvRepository final {
public:
    // Without a clock the repository uses one of its own (offset 0, system time). The
    // clock's hook for a dropped offset is set to delete the stored offset; the clock must
    // outlive the repository (the hook is removed when the repository goes).
    explicit KvRepository(AppDatabase& database, AppClock* clock = nullptr);
    ~KvRepository();
    KvRepository(const KvRepository&) = delete;
    KvRepository& operator=(const KvRepository&) = delete;

    std::optional<QString> read(const QString& key);
    // None deletes the row; a text inserts it or replaces its value. One statement each; the
    // write wakes the watches of its key and of the whole table.
    void write(const QString& key, const std::optional<QString>& value);
    // The key's text now, then after every write of the key or of the whole table.
    Watch<std::optional<QString>> watch(const QString& key, WatchListener<std::optional<QString>> listener);

    AppDatabase& database() { return m_app; }
    AppClock& clock() { return *m_clock; }

    // Who the device is and how it runs: registration, store, terminal, mode and profile.
    DeviceIdentity& identity() { return *m_identity; }
    // What the people at this device chose: language, theme, auto-lock, printers and labels.
    DevicePreferences& preferences() { return *m_preferences; }
    // How far the device has synced, and the server's clock as last measured.
    SyncProgress& syncProgress() { return *m_syncProgress; }

private:
    AppDatabase& m_app;
    std::unique_ptr<AppClock> m_ownClock;
    AppClock* m_clock;
    std::unique_ptr<DeviceIdentity> m_identity;
    std::unique_ptr<DevicePreferences> m_preferences;
    // Goes first, while the clock whose hook it set is still there.
    std::unique_ptr<SyncProgress> m_syncProgress;
};

template <class T> std::optional<T> KvField<T>::get() const
{
    const std::optional<QString> text = m_repository.read(m_key);
    if (!text)
        return std::nullopt;
    return decode(*text);
}

template <class T> void KvField<T>::set(const std::optional<T>& value)
{
    m_repository.write(m_key, value ? std::optional<QString>(encode(*value)) : std::nullopt);
}

template <class T> Watch<std::optional<T>> KvField<T>::watch(WatchListener<std::optional<T>> listener) const
{
    return std::make_unique<WatchedQuery<std::optional<T>>>(
        m_repository.database().db(), TableSet { rowMark(QStringLiteral("kv"), m_key) },
        [this]() -> std::optional<T> {
            const std::optional<QString> text = m_repository.read(m_key);
            return text ? decode(*text) : std::nullopt;
        },
        std::move(listener));
}

// One setting of the database file at `path`, read without opening it as the program's
// database (so also from a file of another version, which opening refuses) and without
// changing it; none when the file or the setting cannot be read.
std::optional<QString> readSettingOfFile(const QString& path, const QString& key);

// The device wall-clock time behind the corrected clock, in UTC epoch milliseconds.
int64_t wallMillis(const AppClock& clock);

} // namespace tarlex
