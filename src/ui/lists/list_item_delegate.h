#pragma once

// The painting of a long list's items in the theme: a card (the rounded card surface) in the
// grid form, a row (with a divider under it) in the list form; the highlight of the current
// item and the selection; in either direction and either theme. A list's own delegate
// paints its content inside the frame this one draws.

#include "ui/lists/list_layout.h"

#include <QColor>
#include <QStyledItemDelegate>

#include <optional>

class QPainter;

namespace tarlex::ui {

class TarlexTheme;

// What one item is painted with.
struct ListItemPaint {
    const TarlexTheme* theme = nullptr;
    // The view painted on (for its catalogue and fonts).
    const QWidget* widget = nullptr;
    ListForm form = ListForm::rows;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QRectF rect {};
    bool selected = false;
    bool current = false;
    bool hovered = false;
    bool pressed = false;
    // The last item of the list (a row draws no divider under it).
    bool last = false;

    bool rtl() const { return direction == Qt::RightToLeft; }
    // `r` placed at the mirrored side of `rect` in a right-to-left layout.
    QRectF mirrored(const QRectF& r) const;
};

class ListItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListItemDelegate)

public:
    static constexpr double kCardRadius = 12;
    static constexpr int kMinRowHeight = 48;

    explicit ListItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The option's width (the view sets it to the cell's) and the item's height.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The item's height unrounded, as the view lays its rows out.
    double heightOf(ListForm form, const QModelIndex& index, double width) const
    {
        return itemHeight(form, index, width);
    }
    // The heights of `count` top-level items of `model` from row `first` at `width`, into
    // `heights`, for a view measuring many thousands at once; false where the delegate
    // measures one item at a time only (by heightOf), as by default.
    virtual bool heightsOf(
        ListForm form, const QAbstractItemModel& model, int first, int count, double width, double* heights) const;
    // The sum of the heights of the first `count` top-level items of `model` at `width`,
    // where the delegate tells it without measuring each item; none by default.
    virtual std::optional<double> heightsSum(
        ListForm form, const QAbstractItemModel& model, int count, double width) const;
    // Whether `at` (in the viewport) lies on a part of the item that acts on a press of its
    // own, such as a painted button: the view shows the pointing hand there. None by default.
    virtual bool pressableAt(const QStyleOptionViewItem& option, const QModelIndex& index, const QPoint& at) const;
    // What `option` tells about the item: its theme, form, direction and state.
    static ListItemPaint paintOf(const QStyleOptionViewItem& option, const QModelIndex& index);
    // A card inside a one-pixel border, `inset` in from the item's top and bottom (the gap
    // between stacked cards), in `fill` or else the card colour.
    static void paintOutlinedCard(
        QPainter& painter, const ListItemPaint& item, int inset, double radius, const QColor& fill = {});

protected:
    // The item's height in `form` at `width`: a row at least 48, a card 72 by default.
    virtual double itemHeight(ListForm form, const QModelIndex& index, double width) const;
    // The surface: the card, or the row's divider.
    virtual void paintSurface(QPainter& painter, const ListItemPaint& item, const QModelIndex& index) const;
    // The content inside the surface: by default the item's text, single line, at the start.
    virtual void paintContent(QPainter& painter, const ListItemPaint& item, const QModelIndex& index) const;
    // The selection tint and the ring of the current item, over the content.
    virtual void paintState(QPainter& painter, const ListItemPaint& item, const QModelIndex& index) const;
};

} // namespace tarlex::ui
