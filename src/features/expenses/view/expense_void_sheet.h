#pragma once

// The sheet that voids one expense with its reason ("wrong_amount", "duplicate", "other").

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace tarlex::expenses {
class ExpenseFlow;
}

namespace tarlex::ui {
class SheetSubmit;
}

namespace tarlex::expenses {

class ExpenseVoidForm final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpenseVoidForm)

public:
    ExpenseVoidForm(
        std::shared_ptr<ExpenseFlow> flow, QString expenseId, ui::SheetSubmit& submit, QWidget* parent = nullptr);
    const QString& reason() const { return m_reason; }
    void setReason(const QString& reason);

private:
    std::optional<QVariant> save();
    void rebuild();

    std::shared_ptr<ExpenseFlow> m_flow;
    QString m_expenseId;
    QString m_reason = QStringLiteral("wrong_amount");
    QWidget* m_pills = nullptr;
};

// `done` gets the reason once the expense is voided, or none.
void showVoidExpenseSheet(const QWidget* context, std::shared_ptr<ExpenseFlow> flow, const QString& expenseId,
    std::function<void(std::optional<QString>)> done = {});

} // namespace tarlex::expenses
