#pragma once

// The days of the expenses screen on the list kit: a label per day
// over one card of its expenses, each with its category, note, who recorded it, its amount
// and, while it counts, its menu. A busy month builds no widget per expense; the menu is a
// painted button whose hit area (or the menu key on the current row) opens the row's menu.

#include "features/expenses/state/expense_period_view.h"
#include "ui/lists/adaptive_list_view.h"
#include "ui/lists/list_item_delegate.h"
#include "ui/lists/list_model.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex::ui {
class TarlexTheme;
}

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

// The lines' model: an expense is named by its id, a day's label by its day, so that lines
// come, go and change in place.
using ExpenseListModel = ui::ListModel<ExpenseListItem>;
enum ExpenseListRole { ExpenseIdRole = Qt::UserRole + 1, DayRole, VoidedRole, MenuRole };
std::unique_ptr<ExpenseListModel> expenseListModel();

// A day's label over the rows of its card; the card's border shows the current row.
class ExpenseRowDelegate final : public ui::ListItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpenseRowDelegate)

public:
    explicit ExpenseRowDelegate(const ExpenseListModel& model, QObject* parent = nullptr);

    int heightOf(const ExpenseListItem& item, int width) const;
    // The menu button of an expense row in `rect` (the row's rectangle); empty without one.
    static QRect menuRect(const ExpenseListItem& item, const QRect& rect, Qt::LayoutDirection direction);

    bool pressableAt(const QStyleOptionViewItem& option, const QModelIndex& index, const QPoint& at) const override;

Q_SIGNALS:
    void menuRequested(int row);

protected:
    double itemHeight(ui::ListForm form, const QModelIndex& index, double width) const override;
    void paintSurface(QPainter& painter, const ui::ListItemPaint& item, const QModelIndex& index) const override;
    void paintContent(QPainter& painter, const ui::ListItemPaint& item, const QModelIndex& index) const override;
    // The card's border marks the current row; nothing is selected.
    void paintState(QPainter&, const ui::ListItemPaint&, const QModelIndex&) const override { }
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
    // The menu button's tooltip ("Options"); elsewhere on the row none.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

private:
    struct Measure;
    Measure measure(const ui::TarlexTheme& theme, const ExpenseListItem& item, int width) const;
    void paintDay(QPainter& painter, const ui::ListItemPaint& paint, const ExpenseListItem& item) const;
    void paintExpense(QPainter& painter, const ui::ListItemPaint& paint, const ExpenseListItem& item) const;

    const ExpenseListModel& m_model;
};

// The list of the lines, as tall as its rows, so that the page around it scrolls. A press on a
// row's menu button, or Enter, Space or the menu key on the current row, asks for its menu.
ui::AdaptiveListView* expenseList(
    ExpenseListModel& model, std::function<void(ui::AdaptiveListView* list, int row)> menuRequested, QWidget* parent);
// The model of the expense list.
const ExpenseListModel* expenseModelOf(const ui::AdaptiveListView& list);
// Where the menu button of `row` stands in the list's viewport; empty when the row has none.
QRect expenseMenuRect(const ui::AdaptiveListView& list, int row);

// The list of days, or its empty state, and the hint under it; `today` and `yesterday` are
// store days.
QWidget* buildExpenseDays(const ExpensePeriodData& data, const std::optional<QString>& filter,
    const ExpenseRights& rights, const ExpenseListActions& actions, const QString& today, const QString& yesterday,
    QWidget* parent);
// Puts the lines into the list that `days` (made by buildExpenseDays) shows, in place, so that
// its current row stays; false when `days` holds no list or there are no lines to show, and
// nothing was changed.
bool refreshExpenseDays(QWidget& days, const ExpensePeriodData& data, const std::optional<QString>& filter,
    const ExpenseRights& rights, const QString& today, const QString& yesterday);

} // namespace tarlex::expenses
