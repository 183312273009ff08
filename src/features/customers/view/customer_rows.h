#pragma once

// The rows of the customers screen's three views as one item model painted by a delegate: a
// page of customers, debtors or absent customers builds no widget per row. A wide page paints
// each row as a line of the table card under its header, a compact one as a card of its own;
// the debtor's reminder and the absent customer's call and WhatsApp buttons are painted, with
// hit areas of their own and a keyboard path (the arrow keys move between a row and its
// buttons, Enter runs what is focused).

#include "core/customers/ledger.h"
#include "data/customers/debt_book.h"
#include "ui/controls/state_views.h"
#include "ui/lists/fitted_list_view.h"
#include "ui/lists/item_list_model.h"

#include <QLayout>
#include <QPointer>
#include <QStyledItemDelegate>

#include <array>
#include <functional>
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

class CustomerRowsModel final : public ui::ItemListModel<CustomerRowItem> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerRowsModel)

public:
    enum Role { CustomerIdRole = Qt::UserRole + 1, PhoneRole };

    explicit CustomerRowsModel(QObject* parent = nullptr);

    // The row of a customer, -1 when it is not listed.
    int rowOf(const QString& customerId) const;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

// Where the parts of a row stand, in the view's coordinates and the row's direction.
struct CustomerRowGeometry {
    QRect card;
    QRect name; // the name's line
    QRect phone; // the phone's line or table cell; empty without a phone
    QRect remind;
    QRect call;
    QRect whatsApp;
};

class CustomerRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerRowDelegate)

public:
    explicit CustomerRowDelegate(QWidget* view);

    int heightOf(const CustomerRowItem& item, int width) const;
    CustomerRowGeometry geometryOf(const CustomerRowItem& item, const QRect& rect, Qt::LayoutDirection direction) const;
    // The name as it is drawn in its line: whole when it fits, else cut with an ellipsis.
    QString shownName(const CustomerRowItem& item, const QRect& nameLine) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

Q_SIGNALS:
    void partActivated(int row, CustomerRowPart part);

protected:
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

    QPointer<QWidget> m_view;
};

// The list: as tall as its rows, so that the page around it scrolls.
class CustomerRowsView final : public ui::FittedListView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerRowsView)

public:
    CustomerRowsView(CustomerRowsModel& model, QWidget* parent);

    CustomerRowsModel& listModel() const { return m_model; }
    CustomerRowDelegate& rowDelegate() const { return *m_delegate; }
    CustomerRowGeometry geometryOfRow(int row) const;
    // The part of the current row the keyboard is on.
    CustomerRowPart focusedPart() const { return m_part; }

Q_SIGNALS:
    void partActivated(int row, CustomerRowPart part);

protected:
    int measuredRowCount() const override;
    int measureRow(int row, int width) const override;
    int rowsGeneration() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    CustomerRowsModel& m_model;
    CustomerRowDelegate* m_delegate;
    CustomerRowPart m_part = CustomerRowPart::row;
};

// Keeps the pager under a view's rows on page `shown` of `pages`: the one standing stays while
// both hold, else it goes, and a new one is added at the end of `column` when there is more
// than one page. `pager` is the view's own pointer to it.
void keepPager(QWidget*& pager, QLayout& column, int shown, int pages, const QString& objectName,
    const std::function<void(int)>& onPage);

// The parts of a row the keyboard visits: the row, then its buttons.
std::vector<CustomerRowPart> partsOf(const CustomerRowItem& item);

} // namespace tarlex::customers
