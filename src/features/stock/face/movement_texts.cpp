/*
 * Builds the display texts of a stock movement from its amount, time and note. The overloads that
 * take a widget only look up its catalogue and pass the rest on.
 */
#include "features/stock/face/movement_texts.h"

#include "core/catalog/stock_text.h"
#include "core/js_string.h"
#include "l10n/gen/app_localizations.h"
#include "ui/catalogue.h"

#include <QWidget>

namespace tarlex::stock {

QString signedMovement(const AppLocalizations& l, const QString& unitKey, int64_t milli, const UnitText& units)
{
    const QString sign = milli < 0 ? QString(QChar(0x2212)) : QStringLiteral("+");
    // The sign is written separately, so the formatter gets the bare amount: -2000 becomes U+2212
    // and 2000, while 0 takes the plus.
    const int64_t magnitude = milli < 0 ? -milli : milli;
    return QChar(0x2066) + sign + formatStockMilli(l.localeName(), units.def(unitKey), magnitude) + QChar(0x2069);
}

QString signedMovement(const QWidget* context, const QString& unitKey, int64_t milli, const UnitText& units)
{
    return signedMovement(ui::catalogueOf(context), unitKey, milli, units);
}

QString movementDayLabel(
    const AppLocalizations& l, const QDateTime& createdAt, const ZoneSetting& zone, const QString& todayKey)
{
    const QString key = storeDayKey(createdAt, zone);
    if (key == todayKey)
        return l.commonToday();
    // An hour before today began is always yesterday, whatever the zone's day length.
    const int64_t yesterdayMs = startOfStoreDayMs(todayKey, zone) - 3600 * 1000;
    // If today began at 00:00, the moment tested is 23:00 of the day before. Going back 24 hours
    // instead would skip a day of 23 hours.
    if (key == storeDayKey(yesterdayMs, zone))
        return l.commonYesterday();
    return formatDayKey(key, l.localeName());
}

QString movementDayLabel(
    const QWidget* context, const QDateTime& createdAt, const ZoneSetting& zone, const QString& todayKey)
{
    return movementDayLabel(ui::catalogueOf(context), createdAt, zone, todayKey);
}

std::optional<QString> movementNoteText(const AppLocalizations& l, const std::optional<QString>& note)
{
    if (!note)
        return std::nullopt;
    // Codes are compared before trimming, so a code with spaces around it is shown as ordinary
    // text.
    if (*note == u"lotAssigned")
        return l.expiryNoteLotAssigned();
    if (*note == u"lotRemoved")
        return l.expiryNoteLotRemoved();
    const QString trimmed = jsTrim(*note);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace tarlex::stock
