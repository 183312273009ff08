#pragma once

// The view of a long list: a grid of cards or a list of rows by the width it gets (the
// rule's choice), each grid row as tall as its tallest cell. Only the items in view are
// painted and measuring a page of rows costs that page; the next page is asked for while
// the end is less than one and a half viewports away. Keys, selection and the screen
// reader's list of items come from Qt's item views: it is a QListView to them, whose own
// layout it replaces. On a page that scrolls as a whole the view can instead be as tall as
// its rows, leaving the wheel to the page.

#include "ui/lists/list_layout.h"

#include <QListView>
#include <QPersistentModelIndex>
#include <QPointer>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QKeyEvent;

namespace tarlex::ui {

class ListItemDelegate;

class AdaptiveListView : public QListView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AdaptiveListView)

public:
    explicit AdaptiveListView(QWidget* parent = nullptr);

    void setLayoutRule(ListLayoutRule rule);
    const ListLayoutRule& layoutRule() const { return m_rule; }
    // The form, columns and cell width at the present width.
    const ListLayout& listLayout() const { return m_layout; }
    // Room above the first row (for what scrolls along above the items) and under the last.
    void setLeadingSpace(int space);
    int leadingSpace() const { return m_leading; }
    void setTrailingSpace(int space);
    // As tall as its rows at any width (no scroll bar of its own, the wheel to the page).
    void setFitsRows(bool fits);
    bool fitsRows() const { return m_fits; }

    bool hasHeightForWidth() const override { return m_fits; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void setModel(QAbstractItemModel* model) override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    // Where item `row` stands in the content (before scrolling), unrounded.
    QRectF contentRect(int row) const;
    // The items standing in the viewport now, as (first row, count).
    std::pair<int, int> itemsInView() const;
    double contentHeight() const;
    // Measures the rows of the items again (their heights changed without a data change).
    void remeasure();
    // Space and Enter on the current item report it (keyActivated) and go no further, as a
    // list of choices wants them to.
    void setKeysActivate(bool activate) { m_keysActivate = activate; }
    // The list's own keys on its current item (those of the buttons its items paint): a key
    // that `keys` takes goes no further; it is asked before Space and Enter activate.
    using ItemKeys = std::function<bool(const QModelIndex& current, const QKeyEvent& event)>;
    void setItemKeys(ItemKeys keys) { m_itemKeys = std::move(keys); }

Q_SIGNALS:
    // The form or the number of columns changed.
    void listLayoutChanged();
    // The content scrolled; what stands in the leading space follows it.
    void contentScrolled(int offset);
    // Space or Enter on the current item, while keys activate.
    void keyActivated(const QModelIndex& index);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void reset() override;
    void doItemsLayout() override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    QSize viewportSizeHint() const override;

    // The pressed item, while the pointer holds it.
    const QPersistentModelIndex& pressedIndex() const { return m_pressed; }
    void paintItem(QPainter& painter, const QModelIndex& index) const;

private:
    // The rows measured at one layout, for one generation of the items.
    struct MeasuredRows {
        ListLayout layout {};
        int items = 0;
        int generation = -1;
        GridRows rows {};
    };

    void relayout();
    // The items may measure differently now (they, the delegate or the font changed): rows
    // measured before are not taken again.
    void rowsStale();
    // Heights that changed measured again in place, the rows' generation moved on; the rows
    // stay current if they were.
    void remeasureInPlace(int64_t firstRow, int64_t lastRow);
    // Rows measured at `layout` for the present items, if a width asked about before had them.
    const MeasuredRows* measuredAt(const ListLayout& layout) const;
    void keepMeasured(const ListLayout& layout, const GridRows& rows) const;
    void measureRows(int64_t firstRow, int64_t lastRow);
    // The delegate that draws every item, where it is one of ours; none without items.
    const ListItemDelegate* delegateOfAll() const;
    // The rows' heights measured by the delegate all at once, where it can; false where each
    // item is to be measured on its own.
    bool measureAtOnce(GridRows& rows, const ListLayout& layout, int64_t firstRow, int64_t lastRow) const;
    // The rows' extent at `layout` from the delegate's sum of the items' heights, where it
    // tells one; none where the rows are to be measured.
    std::optional<double> summedExtent(const ListLayout& layout) const;
    // The rows' heights of `rows` laid out as `layout`.
    void measure(GridRows& rows, const ListLayout& layout, int64_t firstRow, int64_t lastRow) const;
    void itemsRemoved();
    // The pointing hand over a part of the hovered item that acts on a press of its own.
    void updateCursor(const QModelIndex& index, const QPoint& at);
    void scheduleFetch();
    void fetchIfNear();
    int itemCount() const;
    QRect rounded(const QRectF& rect) const;

    ListLayoutRule m_rule {};
    ListLayout m_layout {};
    GridRows m_rows {};
    int m_leading = 12;
    int m_trailing = 12;
    QPersistentModelIndex m_hover {};
    QPersistentModelIndex m_pressed {};
    bool m_fetchQueued = false;
    bool m_fits = false;
    bool m_keysActivate = false;
    ItemKeys m_itemKeys {};
    bool m_pointing = false;
    int m_fittedHeight = -1;
    QMetaObject::Connection m_removed {};
    // Moves on whenever the items may measure differently; m_rows hold every item measured at
    // m_layout while m_measured equals it.
    int m_generation = 0;
    int m_measured = -1;
    QPointer<QAbstractItemDelegate> m_watchedDelegate {};
    QMetaObject::Connection m_sizeHint {};
    std::vector<QMetaObject::Connection> m_reordered {};
    // The rows at the last few other widths the page asked a height for: a layout asks the
    // same widths again and again, and a list of many thousands of rows is not measured anew
    // each time; the width it settles on is then laid out from them.
    mutable std::vector<MeasuredRows> m_atWidths {};
};

// A column of rows that scrolls itself: the rows from edge to edge, no insets, gaps or room
// around them, nothing selected.
AdaptiveListView* rowList(QWidget* parent);

// A column of rows as tall as its rows, for a page that scrolls as a whole: no insets or gaps
// around the rows, nothing selected, on the page's own background; `trailing` is kept under
// the last row.
AdaptiveListView* fittedRowList(QWidget* parent, int trailing = 0);

} // namespace tarlex::ui
