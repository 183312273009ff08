#pragma once

// The days of the expenses screen as one item model painted by a delegate: a label per day
// over one card of its expenses, each with its category, note, who recorded it, its amount
// and, while it counts, its menu. A busy month builds no widget per expense; the menu is a
// painted button whose hit area (or the menu key on the current row) opens the row's menu.

#include "features/expenses/state/expense_period_view.h"
#include "ui/lists/fitted_list_view.h"
#include "ui/lists/item_list_model.h"

#include <QPointer>
#include <QString>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace tarlex::expenses {

struct ExpenseRights {
    bool record = false;
    bool voiding = false;
    bool manageCategories = false;
};

struct ExpenseListActions {
    std::function<void(const ExpenseRow&)> repeat;
    std::function<void(const ExpenseRow&)> voidExpense;
};

// One line of the list: a day's label, or one expense of that day's card, its texts made for
// the screen's language.
struct ExpenseListItem {
    enum class Kind { day, expense };
    // Where an expense stands in its day's card: the card is rounded where it begins and ends.
    enum class Segment { whole, first, middle, last };

    Kind kind = Kind::expense;
    QString day; // the store day, of both kinds
    QString label; // a day: "Today", "Yesterday" or the date; an expense: its category's name
    bool firstDay = false; // a day label with no day above it
    ExpenseRow row; // an expense only
    Segment segment = Segment::whole;
    char32_t icon = 0;
    QString note;
    QString line; // "Voided · reason", else "From the drawer" and the member, joined
    QString amount; // in the expense's own currency
    bool voided = false;
    bool menu = false;

    friend bool operator==(const ExpenseListItem&, const ExpenseListItem&) = default;
};

// The days to show under a filter: those with an expense of the category, with only those.
std::vector<ExpenseDay> filteredDays(const ExpensePeriodData& data, const std::optional<QString>& filter);

// The lines of the shown days; `today` and `yesterday` are store days. `context` gives the
// language and the money format.
std::vector<ExpenseListItem> expenseListItems(const QWidget& context, const ExpensePeriodData& data,
    const std::optional<QString>& filter, const ExpenseRights& rights, const QString& today, const QString& yesterday);

class ExpenseListModel final : public ui::ItemListModel<ExpenseListItem> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpenseListModel)

public:
    enum Role { ExpenseIdRole = Qt::UserRole + 1, DayRole, VoidedRole, MenuRole };

    explicit ExpenseListModel(QObject* parent = nullptr);

    // The row of an expense, -1 when it is not listed.
    int rowOfExpense(const QString& expenseId) const;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

class ExpenseRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpenseRowDelegate)

public:
    explicit ExpenseRowDelegate(QWidget* view);

    int heightOf(const ExpenseListItem& item, int width) const;
    // The menu button of an expense row in `rect` (the row's rectangle); empty without one.
    QRect menuRect(const ExpenseListItem& item, const QRect& rect, Qt::LayoutDirection direction) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

Q_SIGNALS:
    void menuRequested(int row);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
    // The menu button's tooltip ("Options"); elsewhere on the row none.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

private:
    struct Measure;
    Measure measure(const ExpenseListItem& item, int width) const;
    void paintDay(QPainter& painter, const ExpenseListItem& item, const QRect& rect) const;
    void paintExpense(QPainter& painter, const ExpenseListItem& item, const QRect& rect, bool current) const;

    QPointer<QWidget> m_view;
};

// The list: as tall as its rows, so that the page around it scrolls.
class ExpenseListView final : public ui::FittedListView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpenseListView)

public:
    ExpenseListView(ExpenseListModel& model, QWidget* parent);

    ExpenseListModel& listModel() const { return m_model; }
    // Where the menu button of `row` stands in the viewport; empty when the row has none.
    QRect menuRect(int row) const;

Q_SIGNALS:
    void menuRequested(int row);

protected:
    int measuredRowCount() const override;
    int measureRow(int row, int width) const override;
    int rowsGeneration() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    ExpenseListModel& m_model;
    ExpenseRowDelegate* m_delegate;
};

// The list of days, or its empty state, and the hint under it; `today` and `yesterday` are
// store days.
QWidget* buildExpenseDays(const ExpensePeriodData& data, const std::optional<QString>& filter,
    const ExpenseRights& rights, const ExpenseListActions& actions, const QString& today, const QString& yesterday,
    QWidget* parent);

} // namespace tarlex::expenses
