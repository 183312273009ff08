#pragma once

// The sheet that pays one employee's wage for one month: it shows what will be booked and,
// confirmed, books the payout and settles the entries it offsets, in one transaction.

#include "data/repositories/payroll_models.h"
#include "features/payroll/state/payroll_providers.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace tarlex::ui {
class SheetSubmit;
}

namespace tarlex::payroll {

class PayrollFlow;

class PayBody final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PayBody)

public:
    // `booked` (optional) receives the outcome of a payout made here.
    PayBody(PayrollLine line, QString month, std::shared_ptr<PayrollFlow> flow, ui::SheetSubmit& submit,
        QWidget* parent = nullptr, std::shared_ptr<std::optional<PayoutOutcome>> booked = nullptr);
    // The outcome of the last payout made here.
    const std::optional<PayoutOutcome>& outcome() const { return m_outcome; }

private:
    std::optional<QVariant> pay();

    std::shared_ptr<std::optional<PayoutOutcome>> m_booked;
    PayrollLine m_line;
    QString m_month;
    std::shared_ptr<PayrollFlow> m_flow;
    std::optional<PayoutOutcome> m_outcome;
};

void showPaySheet(const QWidget* context, const PayrollLine& line, const QString& month,
    std::shared_ptr<PayrollFlow> flow, std::function<void(std::optional<PayoutOutcome>)> done = {});

} // namespace tarlex::payroll
