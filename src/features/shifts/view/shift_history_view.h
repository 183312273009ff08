#pragma once

// The list of earlier shifts: when and who, then expected, counted and variance of the
// primary currency (dashes and the running badge while a shift is open or has no count).

#include "core/format/datetime.h"
#include "features/shifts/state/sales_env.h"
#include "features/shifts/state/shift_history.h"

#include <QWidget>

#include <functional>

namespace tarlex::shifts {

// "DD.MM · 08:00–16:00" (the span kept left to right), the closing day when it differs;
// the opening time alone while open.
QString shiftSpanText(const ShiftRow& shift, const QString& localeTag, const ZoneSetting& zone);
// "<member> · <till>" (the till left out when unknown).
QString shiftWhoText(const ShiftRow& shift, const SalesEnv& env);

QWidget* shiftHistoryView(QWidget* parent, const std::vector<ShiftListItem>& items, const SalesEnv& env,
    std::function<void(const QString& shiftId)> onOpen, bool compact);

} // namespace tarlex::shifts
