#pragma once

// The picker of a custom span of calendar days: the first tap marks the first day, the second
// the last (in either order), then the sheet closes with both. Days are calendar days as they
// are picked, with no zone applied; nothing after today can be picked.

#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QWidget;

namespace tarlex::orders {

struct DateRangeRequest {
    QString first; // the span marked when the sheet opens
    QString last;
    QString today;
    int minYear = 2000; // 1 January of it is the first day offered
};

void showDateRangeSheet(QWidget* context, const DateRangeRequest& request,
    std::function<void(std::optional<std::pair<QString, QString>>)> done);

} // namespace tarlex::orders
