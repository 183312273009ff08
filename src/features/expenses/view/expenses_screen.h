#pragma once

// "/expenses": the store's expenses of one week, month or custom range by day, the total
// against the previous period, the largest categories, category filters, and per expense a
// menu to record it again or void it. What a member may do follows the store's switches and
// the member's role; the repository checks the same rights again on every write.

#include "features/expenses/face/expense_sheet.h"
#include "features/expenses/state/expense_period_view.h"
#include "features/expenses/view/expense_list.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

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

namespace tarlex::expenses {

class ExpensesScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpensesScreen)

public:
    ExpensesScreen(state::ProviderContainer& container, app_state::Router* router, QWidget* parent = nullptr);

    const ExpensePeriodQuery& query() const { return m_query; }
    const std::optional<QString>& filter() const { return m_filter; }
    void setQuery(const ExpensePeriodQuery& query);
    void setFilter(const std::optional<QString>& filter);
    ExpenseRights rights() const;
    // The data shown now: the last that arrived, also while a new period loads.
    const ExpensePeriodValue& shown() const { return m_last; }

    // The sheet for a new expense, or to repeat one.
    void openSheet(const std::optional<ExpensePrefill>& prefill = std::nullopt);
    void repeat(const ExpenseRow& row);
    void voidExpense(const ExpenseRow& row);
    void manageCategories();

private:
    void follow();
    // Changes the shown parts in place while the page's shape holds, else lays the page out.
    void refresh();
    // What the page is laid out from: what its body shows, the rights and the title.
    QString shape() const;
    void rebuild();
    std::vector<QWidget*> content(QWidget& parent);
    // The period's header, total, bar and filters, in the head's box.
    void fillHead();
    // The days' list, its rows in place when it stays.
    void fillDays();
    QString today() const;

    state::ProviderContainer& m_container;
    QPointer<app_state::Router> m_router;
    std::shared_ptr<ExpenseFlow> m_flow;
    ExpensePeriodQuery m_query;
    std::optional<ExpensePeriodQuery> m_followed;
    std::optional<QString> m_filter;
    ExpensePeriodValue m_last;
    ui::KSliverPage* m_page = nullptr;
    ui::ProviderSubscriber* m_dynamic = nullptr;
    QString m_shape;
    QPointer<QWidget> m_head;
    QPointer<QWidget> m_daysHost;
    QPointer<QWidget> m_days;
};

} // namespace tarlex::expenses
