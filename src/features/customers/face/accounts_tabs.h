#pragma once

// The tab bar at the top of the customers, expenses and payroll screens: one segment per
// screen the member may open, none with fewer than two.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

namespace tarlex::app_state {
class Router;
}

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class ProviderSubscriber;
}

namespace tarlex::customers {

class AccountsTabs final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AccountsTabs)

public:
    // `current` is "customers", "expenses" or "payroll"; without a router a choice goes nowhere.
    AccountsTabs(
        QString current, state::ProviderContainer& container, app_state::Router* router, QWidget* parent = nullptr);
    // The tabs shown now, in order; empty when the bar is hidden.
    const std::vector<QString>& tabs() const { return m_tabs; }

private:
    void rebuild();

    QString m_current;
    QPointer<app_state::Router> m_router;
    std::vector<QString> m_tabs;
    QWidget* m_bar = nullptr;
    ui::ProviderSubscriber* m_subscriber = nullptr; // a child of this widget
};

// The location of a tab.
QString accountsTabPath(const QString& tab);

} // namespace tarlex::customers
