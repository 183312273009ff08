#pragma once

// The list of earlier shifts: when and who, then expected, counted and variance of the
// primary currency (dashes and the running badge while a shift is open or has no count).

#include "core/format/datetime.h"
#include "features/shifts/state/sales_env.h"
#include "features/shifts/state/shift_history.h"
#include "ui/lists/column_rows.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace tarlex {
class AppLocalizations;
}

namespace tarlex::ui {
class ColumnList;
}

namespace tarlex::shifts {

// "DD.MM · 08:00–16:00" (the span kept left to right), the closing day when it differs;
// the opening time alone while open.
QString shiftSpanText(const ShiftRow& shift, const QString& localeTag, const ZoneSetting& zone);
// "<member> · <till>" (the till left out when unknown).
QString shiftWhoText(const ShiftRow& shift, const SalesEnv& env);

// The columns of the history, the variance second on a compact list (the value of a card's
// headline), and the rows of the shifts, each named by its shift.
std::vector<ui::TableColumn> shiftHistoryColumns(const AppLocalizations& texts, bool compact);
std::vector<ui::ColumnRow> shiftHistoryRows(
    const QWidget& context, const std::vector<ShiftListItem>& items, const SalesEnv& env, bool compact);

// The list of the shifts, without rows (the screen sets them, in place over a refresh); a
// click, or Return or Space on the current row, opens the shift.
ui::ColumnList* shiftHistoryList(QWidget* parent, bool compact, std::function<void(const QString& shiftId)> onOpen);
// What the history shows while there is no earlier shift.
QWidget* shiftHistoryEmpty(QWidget* parent);

} // namespace tarlex::shifts
