#pragma once

// The sheet that records an advance, a bonus or a deduction for one employee, in the
// employee's salary currency.

#include "data/db/generated/payroll_tables.g.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace tarlex::payroll {
class PayrollFlow;
}

namespace tarlex::ui {
class SheetSubmit;
class TextController;
}

namespace tarlex::payroll {

class EntryForm final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EntryForm)

public:
    EntryForm(
        EmployeeRow employee, std::shared_ptr<PayrollFlow> flow, ui::SheetSubmit& submit, QWidget* parent = nullptr);
    const QString& type() const { return m_type; }
    void setType(const QString& type);

private:
    std::optional<QVariant> save();

    EmployeeRow m_employee;
    std::shared_ptr<PayrollFlow> m_flow;
    QString m_type = QStringLiteral("advance");
    ui::TextController* m_amount = nullptr;
    ui::TextController* m_reason = nullptr;
};

// `done` gets the recorded entry's type, or none.
void showEntrySheet(const QWidget* context, const EmployeeRow& employee, std::shared_ptr<PayrollFlow> flow,
    std::function<void(std::optional<QString>)> done = {});

} // namespace tarlex::payroll
