#pragma once

// "/payroll/<id>": one employee's wage for the month the next payout is for, the entries
// still open and every payout; from here an entry is recorded, the wage paid, a payslip
// opened, the employee edited or deleted.

#include "features/payroll/state/payroll_providers.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class Router;
}

namespace tarlex::ui {
class KSliverPage;
}

namespace tarlex::payroll {

class PayrollFlow;

class PayrollDetailScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PayrollDetailScreen)

public:
    PayrollDetailScreen(
        state::ProviderContainer& container, app_state::Router* router, QString employeeId, QWidget* parent = nullptr);

    void addEntry();
    void pay();
    void edit();
    void deleteEmployee();

private:
    void rebuild();
    std::vector<QWidget*> content(QWidget& parent, const PayrollDetail& detail);
    QWidget* monthCard(const PayrollDetail& detail, QWidget* parent);
    QWidget* entriesCard(const PayrollDetail& detail, QWidget* parent);
    QWidget* payoutsCard(const PayrollDetail& detail, QWidget* parent);
    std::optional<QString> timeZone() const;

    state::ProviderContainer& m_container;
    QPointer<app_state::Router> m_router;
    QString m_employeeId;
    std::shared_ptr<PayrollFlow> m_flow;
    PayrollDetailValue m_detail;
    ui::KSliverPage* m_page = nullptr;
};

} // namespace tarlex::payroll
