#pragma once

// "/payroll/<id>": one employee's wage for the month the next payout is for, the entries
// still open and every payout; from here an entry is recorded, the wage paid, a payslip
// opened, the employee edited or deleted. A refresh (an entry recorded, a payout booked, a
// pull from another device) puts the new figures into the shown page: the payouts list keeps
// its current row, the control with the keys keeps them and the page keeps its scroll; the
// page is laid out again only when what frames it (its title, subtitle, main action or kind of
// content) changes.

#include "features/payroll/state/payroll_providers.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class Router;
}

namespace tarlex::ui {
class AdaptiveListView;
class KSliverPage;
} // namespace tarlex::ui

namespace tarlex::payroll {

class PayrollFlow;
struct PayoutHistoryItem;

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
    // Reads the employee's page; fills the shown parts in place while the shape holds, else
    // lays the page out again.
    void refresh();
    // What frames the page: its kind of content, title, subtitle, main action and language.
    QString shape() const;
    void rebuild();
    std::vector<QWidget*> content(QWidget& parent);
    // The month's and the entries' cards made again in their boxes, the payouts' rows put into
    // the shown list.
    void fillParts();
    // Puts the kept payout current in the new list, and the keys on it when it had them.
    void takeKeptPayout();
    // Puts `card` in `host` in place of what it held; the control of the old card that had the
    // keys hands them to its like in the new one.
    static void replaceCard(QWidget& host, QWidget* card);
    // Opens a payout's payslip on the router.
    std::function<void(const QString& payoutId)> slipOpener() const;
    QWidget* payoutsCard(const PayrollDetail& detail, QWidget* parent);
    std::vector<PayoutHistoryItem> payoutItems(const PayrollDetail& detail) const;
    std::optional<QString> timeZone() const;

    state::ProviderContainer& m_container;
    QPointer<app_state::Router> m_router;
    QString m_employeeId;
    std::shared_ptr<PayrollFlow> m_flow;
    PayrollDetailValue m_detail;
    ui::KSliverPage* m_page = nullptr;
    QString m_shape;
    // The parts of the shown page that a refresh fills; none while the page shows no employee.
    QPointer<QWidget> m_monthHost;
    QPointer<QWidget> m_entriesHost;
    QPointer<ui::AdaptiveListView> m_payouts;
    // The payout the user was on when the page was laid out again, and whether the list had the
    // keys: the new page's list takes both.
    std::optional<QString> m_keptPayout;
    bool m_keptKeys = false;
};

} // namespace tarlex::payroll
