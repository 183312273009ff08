#pragma once

// The running shift as the till's status sheet and the shifts screen show it: a header with
// the open time and the opener, what was sold so far, what the drawer should hold per
// currency, and the actions; and the two cards shown when no shift runs.

#include "features/shifts/state/sales_env.h"
#include "features/shifts/state/shift_access.h"
#include "features/shifts/state/shift_figures.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

namespace tarlex::shifts {

// The clock circle, the title (with an "Open" badge when `badge`) and "Since <time> · <name>".
QWidget* shiftHeader(QWidget* parent, const QString& title, bool badge, const ShiftRow& shift, const SalesEnv& env,
    const QDateTime& now);

// "So far in this shift" with receipts, revenue and (above 0) the credit part.
QWidget* soFarGroup(QWidget* parent, const ShiftFigures& figures, const SalesEnv& env);
// "The drawer should hold" with one drawer line per currency.
QWidget* drawerGroup(QWidget* parent, const ShiftFigures& figures, bool expensesOn);

struct ShiftActions {
    std::function<void()> onClose; // none: closing is not offered
    std::function<void()> onSecondary; // the report or the details
};

// Puts new figures into a status body or running card made by the functions here, in place:
// the two groups are swapped for fresh ones and the header title (when given) is set, so that
// a sale does not lay the whole page out again. False when `root` shows no groups (another
// cashier's shift), and nothing was changed.
bool refreshShiftFigures(QWidget* root, const ShiftFigures& figures, const SalesEnv& env, bool expensesOn,
    const std::optional<QString>& title = std::nullopt);

// The body of the till's status sheet.
QWidget* shiftStatusBody(QWidget* parent, const ShiftFigures& figures, const SalesEnv& env, const QDateTime& now,
    CloseBlock block, bool expensesOn, ShiftActions actions);

// The card of the shifts screen; for another cashier's shift seen by a cashier only the
// header and a note.
QWidget* runningShiftCard(QWidget* parent, const ShiftFigures& figures, const SalesEnv& env, const QDateTime& now,
    CloseBlock block, bool expensesOn, ShiftActions actions);

QWidget* noShiftCard(QWidget* parent, std::function<void()> onOpen);
QWidget* shiftsOffCard(QWidget* parent, std::function<void()> onOpenSettings);

} // namespace tarlex::shifts
