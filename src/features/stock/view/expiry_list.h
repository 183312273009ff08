#pragma once

// The lots of the expiry screen as one item model painted by a delegate: a shop with
// thousands of dated lots builds no widget per lot. Each row is a card with the product's
// name, the status badge with the day and lot number, the quantity and value at the end
// side, and for an expired lot a write-off button; the delegate's hit areas open the product
// and the write-off.

#include "features/stock/state/expiry_data.h"
#include "ui/controls/state_views.h"
#include "ui/lists/fitted_list_view.h"
#include "ui/lists/item_list_model.h"

#include <QPointer>
#include <QStyledItemDelegate>

#include <vector>

namespace tarlex::stock {

// One lot as the list shows it, its texts made for the screen's language.
struct ExpiryListItem {
    ExpiryRow row;
    QString name;
    QString badge;
    ui::StatusTone tone = ui::StatusTone::warn;
    QString day; // the expiry day, written left to right
    QString lotNumber; // "Lot number …", empty without a lot number
    QString quantity; // quantity and unit, isolated left to right
    QString value; // the lot's value, empty when it is not shown
    bool writeOff = false;
    bool tappable = false;
    friend bool operator==(const ExpiryListItem&, const ExpiryListItem&) = default;
};

class ExpiryListModel final : public ui::ItemListModel<ExpiryListItem> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpiryListModel)

public:
    enum Role {
        LotIdRole = Qt::UserRole + 1,
        ProductIdRole,
        NameRole,
        BadgeRole,
        ToneRole, // ui::StatusTone as int
        DayRole,
        LotNumberRole,
        QuantityRole,
        ValueRole,
        WriteOffRole,
        TappableRole,
    };

    explicit ExpiryListModel(QObject* parent = nullptr);

    // The row of a lot, -1 when it is not listed.
    int rowOfLot(const QString& lotId) const;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

// Where the parts of a row's card stand, in the view's coordinates and the row's direction.
struct ExpiryRowGeometry {
    QRect card;
    QRect tap; // name, badge line and quantity area
    QRect button; // the write-off; empty without one
};

class ExpiryRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpiryRowDelegate)

public:
    static constexpr int kGap = 8;

    explicit ExpiryRowDelegate(QWidget* view);

    // The row's height at `width`, gap under the card included.
    int heightOf(const ExpiryListItem& item, int width) const;
    ExpiryRowGeometry geometryOf(const ExpiryListItem& item, const QRect& rect, Qt::LayoutDirection direction) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

Q_SIGNALS:
    void openRequested(int row);
    void writeOffRequested(int row);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

private:
    struct Measure;
    Measure measure(const ExpiryListItem& item, int width) const;

    QPointer<QWidget> m_view;
};

// The list: as tall as its rows, so that the page around it scrolls.
class ExpiryListView final : public ui::FittedListView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpiryListView)

public:
    ExpiryListView(ExpiryListModel& model, QWidget* parent);

    ExpiryListModel& listModel() const { return m_model; }
    ExpiryRowDelegate& rowDelegate() const { return *m_delegate; }
    // Where the write-off button and the tap area of `row` stand in the viewport; empty when
    // the row has none.
    QRect writeOffRect(int row) const;
    QRect openRect(int row) const;

Q_SIGNALS:
    void openRequested(int row);
    void writeOffRequested(int row);

protected:
    int measuredRowCount() const override;
    int measureRow(int row, int width) const override;
    int rowsGeneration() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    ExpiryRowGeometry geometryOfRow(int row) const;

    ExpiryListModel& m_model;
    ExpiryRowDelegate* m_delegate;
};

} // namespace tarlex::stock
