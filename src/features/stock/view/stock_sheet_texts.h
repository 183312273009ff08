#pragma once

// The stock sheet's texts: the question over the quantity, an amount with its unit as the
// sheet writes it, the note's hint, the preview of the stock after, the submit button and
// the notice after a booking.

#include "core/catalog/unit_text.h"
#include "core/stock/stock_op.h"
#include "l10n/gen/app_localizations.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tarlex::stock {

// The unit a sheet's amounts are written in, with the catalogue and the language.
struct StockSheetUnit {
    AppLocalizations t;
    UnitText units;
    QString unitKey;
};

QString stockSheetQuestion(const AppLocalizations& t, StockOp op);
QString stockSheetNoteHint(const AppLocalizations& t, StockOp op);
// The signed number isolated left to right, then the unit's short name.
QString stockSheetAmount(const StockSheetUnit& unit, const QString& sign, int64_t milli);
// The submit button: "Enter the quantity" while none parses.
QString stockSheetButtonLabel(
    const StockSheetUnit& unit, StockOp op, const std::optional<int64_t>& quantity, bool minus, bool pastDate);
// The stock as a phrase in the unit.
QString stockSheetStock(const StockSheetUnit& unit, int64_t milli);

// The stock now and after the booking, read in the line's direction: what is shown and what
// a screen reader says.
struct StockSheetPreview {
    QString text;
    QString spoken;
};
StockSheetPreview stockSheetPreview(
    const StockSheetUnit& unit, bool tracked, int64_t current, int64_t after, bool rightToLeft);

// What was booked, before the stock it leaves.
QString stockSheetDoneText(const StockSheetUnit& unit, StockOp op, int64_t quantity, bool minus);

} // namespace tarlex::stock
