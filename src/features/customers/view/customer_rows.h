#pragma once

// The rows of the customers screen's three views on the list kit: a
// page of customers, debtors or absent customers builds no widget per row. A wide page paints
// each row as a line of the table card under its header, a compact one as a card of its own;
// the debtor's reminder and the absent customer's call and WhatsApp buttons are painted, with
// hit areas of their own and a keyboard path (the arrow keys move between a row and its
// buttons, Enter runs what is focused).

#include "core/customers/ledger.h"
#include "data/customers/debt_book.h"
#include "ui/controls/state_views.h"
#include "ui/lists/adaptive_list_view.h"
#include "ui/lists/list_item_delegate.h"
#include "ui/lists/list_model.h"

#include <QLayout>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex::customers {

// One row as the views show it, its texts made for the screen's language.
struct CustomerRowItem {
    enum class Kind { customer, debtor, absent };

    Kind kind = Kind::customer;
    bool compact = false;
    // Wide rows: the last line of the table card is rounded at the bottom. Compact cards: a
    // gap follows every card but the last.
    bool last = false;
    QString id;
    QString name;
    QString phone; // formatted, empty without one
    QString storedPhone; // as stored, for the links
    QString statusName; // empty without a known status
    QString statusColorKey;
    OrderedBalances balances; // the chips
    QStringList balanceTexts; // one per balance
    QString zeroBalance; // the muted 0 shown without balances
    ui::StatusTone standingTone = ui::StatusTone::ok;
    QString standing; // the standing badge; empty for none
    QString limit; // the credit limit, empty for "—"
    // Debtors: the age columns (up to 30, 31 to 90, older) and the bar.
    std::array<int64_t, 3> ages {};
    QStringList ageTexts;
    AgingBuckets aging;
    QString remind; // the reminder's label; empty without a WhatsApp number
    // Absent customers.
    QString visit;
    QString call; // the call button's accessible label; empty without a phone
    QString whatsApp; // the WhatsApp button's accessible label; empty without a number

    friend bool operator==(const CustomerRowItem&, const CustomerRowItem&) = default;
};

// A row's own buttons, in reading order after the row itself.
enum class CustomerRowPart { row, remind, call, whatsApp };

// The rows' model: rows come, go and change in place by their customer.
using CustomerRowsModel = ui::ListModel<CustomerRowItem>;
enum CustomerRowRole { CustomerIdRole = Qt::UserRole + 1, PhoneRole };
std::unique_ptr<CustomerRowsModel> customerRowsModel(QObject* parent = nullptr);

// Where the parts of a row stand, in the view's coordinates and the row's direction.
struct CustomerRowGeometry {
    QRect card;
    QRect name; // the name's line
    QRect phone; // the phone's line or table cell; empty without a phone
    QRect remind;
    QRect call;
    QRect whatsApp;
};

class CustomerRowDelegate final : public ui::ListItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerRowDelegate)

public:
    // `view`: the list it paints, for its theme and catalogue.
    CustomerRowDelegate(const CustomerRowsModel& model, QWidget* view);

    int heightOf(const CustomerRowItem& item, int width) const;
    CustomerRowGeometry geometryOf(const CustomerRowItem& item, const QRect& rect, Qt::LayoutDirection direction) const;
    // The name as it is drawn in its line: whole when it fits, else cut with an ellipsis.
    QString shownName(const CustomerRowItem& item, const QRect& nameLine) const;
    // The part of the current row the keyboard is on.
    CustomerRowPart focusedPart() const { return m_part; }
    void setFocusedPart(CustomerRowPart part) { m_part = part; }

    bool pressableAt(const QStyleOptionViewItem& option, const QModelIndex& index, const QPoint& at) const override;

Q_SIGNALS:
    void partActivated(int row, CustomerRowPart part);

protected:
    double itemHeight(ui::ListForm form, const QModelIndex& index, double width) const override;
    // The card, or the table card's line, with its hover and the keyboard's ring.
    void paintSurface(QPainter& painter, const ui::ListItemPaint& item, const QModelIndex& index) const override;
    void paintContent(QPainter& painter, const ui::ListItemPaint& item, const QModelIndex& index) const override;
    // The surface shows the state; nothing is selected.
    void paintState(QPainter&, const ui::ListItemPaint&, const QModelIndex&) const override { }
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

private:
    struct Measure;
    Measure measure(const CustomerRowItem& item, int width) const;
    // Where the name's line begins, left to right, and how wide it is.
    QRect nameLineOf(const CustomerRowItem& item, const Measure& m, const QRect& rect) const;
    void paintWide(QPainter& painter, const CustomerRowItem& item, const Measure& m, const QRect& rect,
        Qt::LayoutDirection direction) const;
    void paintCompact(QPainter& painter, const CustomerRowItem& item, const Measure& m, const QRect& rect,
        Qt::LayoutDirection direction) const;
    void paintButtons(QPainter& painter, const CustomerRowItem& item, const CustomerRowGeometry& g,
        std::optional<CustomerRowPart> focused) const;

    const CustomerRowsModel& m_model;
    QPointer<QWidget> m_view;
    CustomerRowPart m_part = CustomerRowPart::row;
};

// The list of `model`'s rows, as tall as its rows, so that the page around it scrolls. A press
// on a row or one of its buttons, or Enter or Space on the part of the current row the arrow
// keys across the row are on, activates that part.
ui::AdaptiveListView* customerRowsList(
    CustomerRowsModel& model, std::function<void(int row, CustomerRowPart part)> activated, QWidget* parent);
const CustomerRowsModel* customerRowsModelOf(const ui::AdaptiveListView& list);
CustomerRowDelegate* customerRowDelegate(const ui::AdaptiveListView& list);
// Where the parts of `row` stand in the list's viewport; empty when it is not listed.
CustomerRowGeometry customerRowGeometry(const ui::AdaptiveListView& list, int row);

// Keeps the pager under a view's rows on page `shown` of `pages`: the one standing stays while
// both hold, else it goes, and a new one is added at the end of `column` when there is more
// than one page. `pager` is the view's own pointer to it.
void keepPager(QWidget*& pager, QLayout& column, int shown, int pages, const QString& objectName,
    const std::function<void(int)>& onPage);

// The parts of a row the keyboard visits: the row, then its buttons.
std::vector<CustomerRowPart> partsOf(const CustomerRowItem& item);

} // namespace tarlex::customers
