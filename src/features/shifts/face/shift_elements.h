#pragma once

// The small elements of the shift sheets, cards and report: the button row at the foot of a
// sheet, label/value rows, the variance in words or as a cell, and one currency's drawer
// line with its parts.

#include "core/back_office/shift.h"
#include "ui/controls/app_button.h"
#include "ui/controls/state_views.h"

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

namespace tarlex::shifts {

// The till's larger buttons inside the till's theme, the office size elsewhere.
ui::AppButtonSize sheetButtonSize(const QWidget* context);

// The secondary button (disabled without an action) and, after it, the caller's primary
// button: stacked full width on compact windows, together at the end of the line otherwise.
QWidget* sheetButtons(
    QWidget* parent, const QString& cancelLabel, std::function<void()> onCancel, QWidget* primary = nullptr);

// A label at the start and a value at the end that takes at most 66 % of the width.
QWidget* keyValueRow(QWidget* parent, const QString& label, QWidget* value, bool strong = false);
// A value text: semi-bold when strong, at most two lines.
QLabel* valueText(QWidget* parent, const QString& text, bool strong = false);
// An amount in its currency as the rows show it.
QWidget* moneyValue(QWidget* parent, int64_t minor, const QString& currency, bool large = false, bool muted = false,
    bool showSign = false);
// A small heading over a group of rows.
QLabel* groupTitle(QWidget* parent, const QString& text);

// The tone of a variance: danger when serious, warn when small, ok at 0.
ui::StatusTone varianceTone(int64_t varianceMinor, int64_t expectedMinor);

// "Shortfall" / "Surplus" with the absolute amount, or "Balances exactly"; with `hint` (for a
// currency whose cash the till rounds), the rounding hint under a small variance.
// `alignEnd` puts it at the end of the line.
QWidget* varianceLine(QWidget* parent, int64_t varianceMinor, int64_t expectedMinor, const QString& currency, bool hint,
    bool alignEnd = false);

// Aligns a label to the start side of its widget's direction, whatever script its text is in.
void alignToStart(QLabel* label);
// "Balances" as a badge at 0, else a tinted pill with the signed amount.
QWidget* varianceCell(QWidget* parent, int64_t varianceMinor, int64_t expectedMinor, const QString& currency);

// One currency's expected drawer cash with its parts under it.
QWidget* drawerLine(QWidget* parent, const CashExpectation& line, bool expensesOn);

} // namespace tarlex::shifts
