#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <utility>

namespace tarlex {

// Store calendar and date texts. Every operation that takes a time-zone setting resolves
// it with StoreZone::resolve, so a missing or unreadable setting means Asia/Baghdad.
// Day keys are "YYYY-MM-DD", month keys "YYYY-MM", time texts "hh:mm" (24 hours).

using ZoneSetting = std::optional<QString>;

// An instant from a value: a QDateTime unchanged; a text "YYYY-MM-DD" as midnight UTC of
// that (normalised) date; another ISO 8601 text with or without zone designator (without
// one it is read in the device's own zone); anything else, numbers included, nothing.
std::optional<QDateTime> toInstant(const QVariant& value);

// A UTC QDateTime of epoch milliseconds.
QDateTime instantFromMs(int64_t epochMs);

QString storeDayKey(int64_t epochMs, const ZoneSetting& timeZone);
QString storeDayKey(const QDateTime& instant, const ZoneSetting& timeZone);
// The day key and the time text of the instant's wall clock in the store's zone.
std::pair<QString, QString> storeLocalParts(int64_t epochMs, const ZoneSetting& timeZone);
std::pair<QString, QString> storeLocalParts(const QDateTime& instant, const ZoneSetting& timeZone);

// The instant at which the store day begins, and the instant at which the next store day
// begins (23, 24 or 25 hours later). A part of the key that is not an integer raises a
// FormatException; fewer than three parts, or a day whose instant does not fit int64
// milliseconds, raise a RangeError.
QDateTime startOfStoreDay(const QString& dayKey, const ZoneSetting& timeZone);
QDateTime endOfStoreDay(const QString& dayKey, const ZoneSetting& timeZone);
int64_t startOfStoreDayMs(const QString& dayKey, const ZoneSetting& timeZone);
int64_t endOfStoreDayMs(const QString& dayKey, const ZoneSetting& timeZone);

// The instant of a wall-clock time ("h:m"; a missing or non-numeric part counts as 0) on a
// store day. A time in a spring-forward gap or fall-back overlap resolves as the zone's
// offset lookup at the wall time decides (see the implementation).
// An instant that does not fit int64 milliseconds raises a RangeError.
QDateTime storeLocalToInstant(const QString& dayKey, const QString& time, const ZoneSetting& timeZone);

// Date texts; each gives "" for a value toInstant cannot read. Right-to-left languages
// write the year first behind U+200E ("\u200E2025.03.07"), others "07.03.2025".
QString formatDay(const QVariant& value, const QString& locale, const ZoneSetting& timeZone = std::nullopt);
QString formatDayShort(const QVariant& value, const QString& locale, const ZoneSetting& timeZone);
QString formatDayTime(const QVariant& value, const QString& locale, const ZoneSetting& timeZone);
QString formatTime(const QVariant& value, const ZoneSetting& timeZone);

// The date text of a day key itself (no zone shift); a text of another form is returned
// unchanged.
QString formatDayKey(const QString& dayKey, const QString& locale, bool shortForm = false);
// A day key in the form the date field is typed in, day first in every language
// ("07.03.2025"), behind U+200E in right-to-left languages; for days a person types (an
// expiry), so that they read back as they were typed. A text of another form is returned
// unchanged.
QString formatTypedDayKey(const QString& dayKey, const QString& locale);
// The month text of a month key ("03.2025", "\u200E2025.03"); other texts unchanged.
QString formatMonthKey(const QString& monthKey, const QString& locale);

} // namespace tarlex
