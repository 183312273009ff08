#pragma once

// "/payroll": the payroll month's overview of all employees: what is still due in each
// salary currency, how many active employees are paid, and one tile per employee. From here
// employees are added, entries recorded for anyone, and an employee's page opened.

#include "features/payroll/state/payroll_providers.h"

#include <QPointer>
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

class PayrollScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PayrollScreen)

public:
    PayrollScreen(state::ProviderContainer& container, app_state::Router* router, QWidget* parent = nullptr);
    const PayrollOverviewValue& shown() const { return m_last; }

private:
    // Makes the body again in its box while the page's shape holds (the same title, subtitle,
    // rights and kind of content), so that the page and its scroll stay; else lays it out.
    void refresh();
    void readLast();
    QString shape() const;
    void rebuild();
    std::vector<QWidget*> content(QWidget& parent);
    // The entry button, the totals and the employees' tiles, in the body's box; the control
    // that had the keys hands them to its like in the new body.
    void fillBody();

    state::ProviderContainer& m_container;
    QPointer<app_state::Router> m_router;
    PayrollOverviewValue m_last;
    ui::KSliverPage* m_page = nullptr;
    QString m_shape;
    QPointer<QWidget> m_body;
    bool m_wide = true;
};

// The employee form for a new employee; the notice "Employee added." once saved.
void createEmployee(QWidget* context, state::ProviderContainer& container);
// The employee chooser, then the entry sheet for the chosen one.
void recordEntryForAnyone(QWidget* context, state::ProviderContainer& container, std::vector<EmployeeRow> employees);

// One employee's tile of the overview.
class PayrollEmployeeTile final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PayrollEmployeeTile)

public:
    // `wide`: the content has 560 or more of width, and the tile stands in one row.
    PayrollEmployeeTile(const PayrollLine& line, const QString& month, bool wide, std::function<void()> onTap,
        QWidget* parent = nullptr);
    // The badge's text, empty without one.
    const QString& badge() const { return m_badge; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> m_onTap;
    QString m_badge;
};

} // namespace tarlex::payroll
