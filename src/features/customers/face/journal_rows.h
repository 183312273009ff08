#pragma once

// The painting of the journal's lines: a day's label over one card of its entries, each with
// its type's icon, what it was and the invoice it refers to, the time, member and method, its
// note, the balance after it and its amount, in either direction.

#include "features/customers/face/ledger_timeline.h"
#include "ui/lists/list_item_delegate.h"

#include <functional>

namespace tarlex::ui {

class TarlexTheme;

class JournalRowDelegate final : public ListItemDelegate {
public:
    explicit JournalRowDelegate(const JournalModel& model, QObject* parent = nullptr);

    // The parts of `item` painted in `rect` (the row's rectangle).
    static JournalRowGeometry layout(
        const TarlexTheme& theme, const JournalItem& item, const QRect& rect, Qt::LayoutDirection direction);
    // The line's height at `width`.
    static int heightOf(const TarlexTheme& theme, const JournalItem& item, int width);

    bool pressableAt(const QStyleOptionViewItem& option, const QModelIndex& index, const QPoint& at) const override;

protected:
    double itemHeight(ListForm form, const QModelIndex& index, double width) const override;
    void paintSurface(QPainter& painter, const ListItemPaint& item, const QModelIndex& index) const override;
    void paintContent(QPainter& painter, const ListItemPaint& item, const QModelIndex& index) const override;
    void paintState(QPainter& painter, const ListItemPaint& item, const QModelIndex& index) const override;

private:
    const JournalModel& m_model;
};

// The list of the lines, as tall as its rows: a click on an entry that refers to an order, or
// Enter or Space on it, opens the order through `openOrder`.
AdaptiveListView* journalRowList(JournalModel& model, std::function<void(const QString&)> openOrder, QWidget* parent);

} // namespace tarlex::ui
