#pragma once

// An employee's salary payouts on the list kit, newest first: the month paid for, the day it
// was paid and the net amount, with the way on to its payslip. One a month for years builds
// no widget per payout.

#include "ui/lists/adaptive_list_view.h"
#include "ui/lists/list_item_delegate.h"
#include "ui/lists/list_model.h"

#include <QString>

#include <functional>
#include <memory>

namespace tarlex::payroll {

// One payout, its texts made for the screen's language.
struct PayoutHistoryItem {
    QString id;
    QString month;
    QString day;
    QString amount;

    friend bool operator==(const PayoutHistoryItem&, const PayoutHistoryItem&) = default;
};

using PayoutHistoryModel = ui::ListModel<PayoutHistoryItem>;
enum PayoutHistoryRole { PayoutIdRole = Qt::UserRole + 1 };
std::unique_ptr<PayoutHistoryModel> payoutHistoryModel();
const PayoutHistoryModel* payoutHistoryModelOf(const ui::AdaptiveListView& list);

class PayoutRowDelegate final : public ui::ListItemDelegate {
public:
    explicit PayoutRowDelegate(const PayoutHistoryModel& model, QObject* parent = nullptr);
    bool pressableAt(const QStyleOptionViewItem&, const QModelIndex&, const QPoint&) const override { return true; }

protected:
    double itemHeight(ui::ListForm form, const QModelIndex& index, double width) const override;
    void paintContent(QPainter& painter, const ui::ListItemPaint& item, const QModelIndex& index) const override;

private:
    const PayoutHistoryModel& m_model;
};

// The list, as tall as its rows: a click on a payout, or Enter or Space on it, opens it.
ui::AdaptiveListView* payoutHistoryList(
    PayoutHistoryModel& model, std::function<void(const QString& payoutId)> open, QWidget* parent);

} // namespace tarlex::payroll
