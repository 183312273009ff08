#pragma once

// The top of the expenses screen: the period choice with its back and forward buttons (or
// the two days of a custom range), the total card against the previous period, and the
// category filter chips.

#include "features/expenses/state/expense_period_view.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace tarlex::expenses {

class PeriodHeader final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PeriodHeader)

public:
    PeriodHeader(const ExpensePeriodData& data, const ExpensePeriodQuery& query, const QString& today,
        std::function<void(const ExpensePeriodQuery&)> onQuery, QWidget* parent = nullptr);

private:
    void pick(bool from);

    ExpensePeriodQuery m_query;
    QString m_today;
    QString m_shownFrom;
    QString m_shownTo;
    std::function<void(const ExpensePeriodQuery&)> m_onQuery;
};

class MonthTotalCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MonthTotalCard)

public:
    explicit MonthTotalCard(const ExpensePeriodData& data, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class ExpenseFilterChips final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpenseFilterChips)

public:
    ExpenseFilterChips(const ExpensePeriodData& data, const std::optional<QString>& filter,
        std::function<void(std::optional<QString>)> onFilter, QWidget* parent = nullptr);
};

} // namespace tarlex::expenses
