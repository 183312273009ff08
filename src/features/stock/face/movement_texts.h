#pragma once

// How stock movements read in the history and the product overview: the signed quantity,
// the day heading and the note.

#include "core/catalog/unit_text.h"
#include "core/format/datetime.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

class QWidget;

namespace tarlex {
class AppLocalizations;
}

namespace tarlex::stock {

// "−2" or "+0" with the unit's number rules, isolated left to right so that the sign stays in
// front in right-to-left languages. `unitKey` is the product's unit ("piece" when unknown).
QString signedMovement(const AppLocalizations& l, const QString& unitKey, int64_t milli, const UnitText& units);
QString signedMovement(const QWidget* context, const QString& unitKey, int64_t milli, const UnitText& units);

// "Today", "Yesterday" or the date, by the movement's day in the store's zone.
QString movementDayLabel(
    const AppLocalizations& l, const QDateTime& createdAt, const ZoneSetting& zone, const QString& todayKey);
QString movementDayLabel(
    const QWidget* context, const QDateTime& createdAt, const ZoneSetting& zone, const QString& todayKey);

// The note as shown: the codes of the lot functions in words, any other note trimmed, none
// for an empty one.
std::optional<QString> movementNoteText(const AppLocalizations& l, const std::optional<QString>& note);

} // namespace tarlex::stock
