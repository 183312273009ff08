#pragma once

// The cards of a shift's on-screen report: who worked when, what was sold, and the till count
// per currency (the running drawer of an open shift, the stored count of a closed one).

#include "features/shifts/state/sales_env.h"
#include "features/shifts/state/shift_figures.h"

#include <QWidget>

namespace tarlex::shifts {

QWidget* shiftOverviewCard(QWidget* parent, const ShiftFigures& figures, const SalesEnv& env);
QWidget* shiftSalesCard(QWidget* parent, const ShiftFigures& figures, const SalesEnv& env);
// `roundedCurrency`: the currency whose cash the till rounds, if any (its small variances get
// the rounding hint).
QWidget* shiftTillCard(QWidget* parent, const ShiftFigures& figures, const QString& primaryCode, bool expensesOn,
    const std::optional<QString>& roundedCurrency);

} // namespace tarlex::shifts
