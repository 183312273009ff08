#pragma once

// "/payroll/payout/<id>": the slip of one salary payout (who was paid, for which month, when
// and by whom, the booked amounts, the entries it settled, two signature lines) and its
// print through the receipt printer.

#include "core/state/async_provider.h"
#include "core/state/family.h"
#include "data/db/generated/payroll_tables.g.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class Router;
}

namespace tarlex::ui {
class KSliverPage;
class ProviderSubscriber;
}

namespace tarlex::payroll {

struct PayslipData {
    SalaryPayoutRow payout;
    std::optional<EmployeeRow> employee; // deleted ones too
    std::vector<EmployeeAdvanceRow> entries; // settled by the payout, oldest first
    QString timeZone; // "UTC" without a store
};

using PayslipValue = std::shared_ptr<const PayslipData>; // null: no such payout
// Kept once loaded; invalidating a payout's key reads it again.
extern const state::FutureProviderFamily<PayslipValue, QString> payslipProvider;

class PayslipScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PayslipScreen)

public:
    PayslipScreen(
        state::ProviderContainer& container, app_state::Router* router, QString payoutId, QWidget* parent = nullptr);
    bool printing() const { return m_printing; }
    void print();

private:
    void rebuild();

    state::ProviderContainer& m_container;
    QPointer<app_state::Router> m_router;
    QString m_payoutId;
    bool m_printing = false;
    ui::KSliverPage* m_page = nullptr;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    bool m_payerWatched = false;
};

// The slip's content.
QWidget* buildPayslipSheet(const PayslipData& slip, const std::optional<QString>& payerName, QWidget* parent);

} // namespace tarlex::payroll
