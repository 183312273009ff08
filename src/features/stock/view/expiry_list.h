#pragma once

// The lots of the expiry screen on the list kit: a shop with
// thousands of dated lots builds no widget per lot. Each row is a card with the product's
// name, the status badge with the day and lot number, the quantity and value at the end
// side, and for an expired lot a write-off button; the delegate's hit areas open the product
// and the write-off.

#include "features/stock/state/expiry_data.h"
#include "ui/controls/state_views.h"
#include "ui/lists/adaptive_list_view.h"
#include "ui/lists/list_item_delegate.h"
#include "ui/lists/list_model.h"

#include <QPointer>

#include <functional>
#include <memory>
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

// The lots' model: rows come, go and change in place by their lot.
using ExpiryListModel = ui::ListModel<ExpiryListItem>;
enum ExpiryListRole {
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
std::unique_ptr<ExpiryListModel> expiryListModel(QObject* parent = nullptr);

// Where the parts of a row's card stand, in the view's coordinates and the row's direction.
struct ExpiryRowGeometry {
    QRect card;
    QRect tap; // name, badge line and quantity area
    QRect button; // the write-off; empty without one
};

class ExpiryRowDelegate final : public ui::ListItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpiryRowDelegate)

public:
    static constexpr int kGap = 8;

    // `view`: the list it paints, for its theme and catalogue.
    ExpiryRowDelegate(const ExpiryListModel& model, QWidget* view);

    ExpiryRowGeometry geometryOf(const ExpiryListItem& item, const QRect& rect, Qt::LayoutDirection direction) const;
    bool pressableAt(const QStyleOptionViewItem& option, const QModelIndex& index, const QPoint& at) const override;

Q_SIGNALS:
    void openRequested(int row);
    void writeOffRequested(int row);

protected:
    // The row's height at `width`, gap under the card included.
    double itemHeight(ui::ListForm form, const QModelIndex& index, double width) const override;
    void paintSurface(QPainter& painter, const ui::ListItemPaint& item, const QModelIndex& index) const override;
    void paintContent(QPainter& painter, const ui::ListItemPaint& item, const QModelIndex& index) const override;
    // The card shows the hover and the keyboard's ring itself; nothing is selected.
    void paintState(QPainter&, const ui::ListItemPaint&, const QModelIndex&) const override { }
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

private:
    struct Measure;
    Measure measure(const ExpiryListItem& item, int width) const;

    const ExpiryListModel& m_model;
    QPointer<QWidget> m_view;
};

// The list, as tall as its rows, so that the page around it scrolls. A press on a row's card
// or Enter on the current row asks to open its product, a press on its write-off button or
// Delete asks to write it off, where the row offers it.
ui::AdaptiveListView* expiryList(ExpiryListModel& model, std::function<void(int row)> openRequested,
    std::function<void(int row)> writeOffRequested, QWidget* parent);
// Where the write-off button and the tap area of `row` stand in the list's viewport; empty
// when the row has none.
QRect expiryWriteOffRect(const ui::AdaptiveListView& list, int row);
QRect expiryOpenRect(const ui::AdaptiveListView& list, int row);

} // namespace tarlex::stock
