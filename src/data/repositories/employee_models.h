#pragma once

// The record that crosses the employee repository: the draft of an employee to add or edit.

#include <QString>

#include <cstdint>
#include <optional>

namespace tarlex {

struct EmployeeDraft {
    std::optional<QString> id; // none for a new employee
    QString name;
    QString phone; // blank means none
    QString jobTitle = QStringLiteral("cashier");
    QString salaryTypeKey = QStringLiteral("monthly");
    QString salaryCurrency;
    int64_t baseSalaryMinor = 0;
    QString hireDate; // "YYYY-MM-DD"; blank means none
    bool isActive = true;
};

} // namespace tarlex
