#pragma once

// The wage breakdown of a payroll result (base salary, bonuses, advances, deductions and the
// net payable in a highlighted box, with notes on a deficit and on entries in another
// currency), and the coloured note it uses.

#include "core/back_office/payroll.h"
#include "ui/controls/state_views.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace tarlex::payroll {

class PayrollNote final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PayrollNote)

public:
    // `amount` (optional) is shown after the text; the note takes it over.
    PayrollNote(ui::StatusTone tone, const QString& text, QWidget* amount = nullptr, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ui::StatusTone m_tone;
};

class PayrollBreakdown final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PayrollBreakdown)

public:
    PayrollBreakdown(
        const PayrollResult& result, const std::optional<QString>& caption = std::nullopt, QWidget* parent = nullptr);
};

// A label at the start and an amount at the end of one line.
QWidget* payrollAmountRow(
    const QString& key, const QString& label, int64_t minor, const QString& currency, int tone, QWidget* parent);
// The highlighted box of a net amount.
QWidget* payrollNetBox(const QString& caption, int64_t minor, const QString& currency, QWidget* parent);

} // namespace tarlex::payroll
