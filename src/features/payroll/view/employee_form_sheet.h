#pragma once

// The form that adds an employee or edits one: name, phone, role, wage type, base salary in
// its currency, hire date and, when editing, whether the employee is active.

#include "data/db/generated/payroll_tables.g.h"

#include <QDate>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace tarlex::payroll {
class PayrollFlow;
}

namespace tarlex::ui {
class KTextField;
class SheetSubmit;
class TextController;
}

namespace tarlex::payroll {

struct EmployeeFormInputs {
    std::vector<QString> currencies;
    QString defaultCurrency;
    std::function<QString(const QString&)> currencyLabel;
    std::shared_ptr<PayrollFlow> flow;
    std::optional<EmployeeRow> existing;
    QDate today; // the corrected clock's local day: where the date picker opens without a hire date
};

// The local date of "YYYY-MM-DD" (values out of range roll over), none for anything else.
std::optional<QDate> parseDay(const std::optional<QString>& text);

class EmployeeForm final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EmployeeForm)

public:
    EmployeeForm(EmployeeFormInputs inputs, ui::SheetSubmit& submit, QWidget* parent = nullptr);

    const QString& currency() const { return m_currency; }
    const std::vector<QString>& currencies() const { return m_currencies; }
    const std::optional<QString>& hireDate() const { return m_hireDate; }
    void setCurrency(const QString& code);
    void setJob(const QString& job);
    void setSalaryType(const QString& type);
    void setHireDate(const std::optional<QString>& day);
    void setActive(bool active);

private:
    std::optional<QVariant> save();
    void rebuild();
    void pickDate();

    EmployeeFormInputs m_inputs;
    ui::TextController* m_name = nullptr;
    ui::TextController* m_phone = nullptr;
    ui::TextController* m_salary = nullptr;
    QString m_job = QStringLiteral("cashier");
    QString m_salaryType = QStringLiteral("monthly");
    QString m_currency;
    std::vector<QString> m_currencies;
    std::optional<QString> m_hireDate;
    bool m_active = true;
    bool m_focusName = false;
    bool m_nameChecked = false;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_body = nullptr;
    ui::KTextField* m_nameField = nullptr;
};

// `done` gets the saved employee's id, or none.
void showEmployeeFormSheet(
    const QWidget* context, EmployeeFormInputs inputs, std::function<void(std::optional<QString>)> done = {});

} // namespace tarlex::payroll
