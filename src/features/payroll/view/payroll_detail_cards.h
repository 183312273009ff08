#pragma once

// The parts of an employee's payroll page: the card of the month the next payout is for (its
// figures, or that it is paid, with the way to its payslip), the card of the entries still
// open, and the small pieces the page builds with. Made again in place on every refresh.

#include "features/payroll/state/payroll_providers.h"
#include "ui/controls/app_button.h"

#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QWidget;

namespace tarlex::payroll {

ui::AppButton* detailButton(const QString& key, const QString& label, ui::AppButtonVariant variant,
    std::optional<char32_t> icon, std::function<void()> onPressed, QWidget* parent);
// A line of muted text that wraps, at the reading start.
QLabel* detailMutedLine(const QString& text, QWidget* parent);
// A box of widgets one under the other, without margins.
QWidget* detailColumn(QWidget* parent, int spacing);

// `openSlip` opens the payslip of the month's payout, when there is one.
QWidget* payrollMonthCard(
    const PayrollDetail& detail, std::function<void(const QString& payoutId)> openSlip, QWidget* parent);
// The entries' days are written in the store's time zone `zone`.
QWidget* payrollEntriesCard(const PayrollDetail& detail, const std::optional<QString>& zone, QWidget* parent);

} // namespace tarlex::payroll
