#pragma once

// "/payroll/payout/<id>": the slip of one salary payout (who was paid, for which month, when
// and by whom, the booked amounts, the entries it settled, two signature lines) and its
// print through the receipt printer.

#include "features/payroll/state/payslip_providers.h"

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
