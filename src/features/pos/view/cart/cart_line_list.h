#pragma once

// The till's cart lines in the list form: a model with a row per line (ghosts of removed
// lines included), a delegate that paints each line, and this view. Only the rows in view
// are painted and no widget exists per line, so a cart of hundreds of lines scrolls and
// changes as fast as one of three; screen readers get each line from Qt's item view. New
// lines grow in, removed lines fade out as ghosts, changed totals roll.

#include "features/pos/view/cart/cart_line_delegate.h"
#include "features/pos/view/cart/cart_rows_model.h"
#include "ui/lists/adaptive_list_view.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

class QVariantAnimation;

namespace tarlex::ui {
class SheetExtentController;
}

namespace tarlex::pos {

struct CartLineListActions {
    std::function<void(const PosCartLine&)> lineActions {};
    std::function<void(const PosCartLine&)> editQuantity {};
    std::function<void(const PosCartLine&, int)> step {};
    std::function<void(const PosCartLine&)> removeLine {};
    std::function<void(const PosCartLine&)> switchUnit {}; // none: no line can switch
    std::function<void(const PosCartLine&, const QString&)> chooseLevel {};
    // A ghost has finished fading out.
    std::function<void(const QString& lineId)> ghostEnded {};
};

class CartLineList final : public ui::AdaptiveListView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CartLineList)

public:
    explicit CartLineList(QWidget* parent = nullptr);
    ~CartLineList() override;

    void setActions(CartLineListActions actions);
    void setCurrency(const QString& currency);
    void setBig(bool big);
    // Full motion, reduced motion (a short highlight), or none at all.
    void setMotion(bool full);
    // The rows of the cart of table `cart` (none: the walk-in cart); another cart starts anew.
    void setRows(std::vector<CartRow> rows, const std::optional<QString>& currentId, bool showMark,
        const std::optional<QString>& cart = std::nullopt);

    // The sheet that the list stands in: a vertical drag on the list drags the sheet first
    // (down while the list is at its top, up until the sheet is at its most) and scrolls the
    // list with the rest. None: drags do not scroll the list.
    void setSheetDrag(ui::SheetExtentController* sheet);

    // A widget that scrolls above the rows (a table's bill); taken over, none removes it. Its
    // height follows its layout. It lives in a clipping host beside the list, over the list's
    // top, rather than inside the viewport: an item view shows assistive tools only its rows,
    // so a widget in the viewport would be out of a screen reader's reach.
    void setLeading(QWidget* widget);
    QWidget* leading() const { return m_leading; }

    const CartRowsModel& rowsModel() const { return m_model; }
    int rowCount() const { return m_model.rowCount(); }
    const std::vector<CartRow>& rows() const { return m_model.rows(); }
    // The live rows (no ghosts) that stand at least partly in view, as indexes of rows().
    std::vector<int> rowsInView() const;
    // The texts of a row as laid out now, or none for an index out of range.
    const CartLineModel* modelAt(int index) const;
    bool isCurrent(const QString& lineId) const { return m_currentId == lineId; }
    // The row's box in viewport coordinates, or none for an unknown id.
    std::optional<QRect> rowRect(const QString& lineId) const;
    // The tap area of an element key of a row in view ("pos-line-qty-<id>"), viewport coordinates.
    std::optional<QRect> partRect(const QString& key) const;
    // How many rows the last paint drew, and how many lines were laid out since the list was made.
    int paintedRows() const { return m_paintedRows; }
    int laidOutLines() const { return m_delegate->laidOutLines(); }

    // Scrolls the row into view over 140 ms, at the bottom edge when `alignEnd`, else the top.
    void revealRow(const QString& lineId, bool alignEnd);
    void scrollToEnd();
    // Moves every running animation to its end (tests, reduced motion).
    void finishAnimations();

    // What the delegate paints with.
    CartLineStyle lineStyle() const { return CartLineStyle(this, m_big); }
    CartRowPaint rowPaint(int row) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Motion {
        qint64 enterStart = -1;
        bool enterFull = true;
        qint64 leaveStart = -1;
        qint64 rollStart = -1;
        int rollDirection = 0;
        bool rollFull = true;
        int64_t lastTotal = 0;
        int64_t lastCount = 0;
        bool known = false;
    };

    void trackMotion(const std::vector<CartRow>& rows);
    void selectCurrent();
    void rollChangedTotals();
    double rowFraction(const CartRow& row) const;
    void relayoutAll();
    void placeLeading();
    void updateContext();
    // The row under a content offset (a divider belongs to the row above it), or -1.
    int rowAtOffset(double y) const;
    void tick();
    bool animating() const;
    void handleTap(int index, const QPointF& at);
    void openLevels(int index, const CartLineHit& hit, const CartLineGeometry& geometry);
    void dragSheet(const QMouseEvent& event);
    void endSwipe(int index);

    CartRowsModel m_model;
    CartLineDelegate* m_delegate = nullptr;
    std::optional<QString> m_currentId;
    bool m_showMark = false;
    QString m_currency;
    bool m_big = false;
    bool m_full = true;
    CartLineListActions m_actions;
    QHash<QString, Motion> m_motion;
    QPointer<QWidget> m_leading;
    QPointer<QWidget> m_leadingHost;
    int m_paintedRows = 0;
    QElapsedTimer m_clock;
    QTimer m_ticker;
    QPointer<QVariantAnimation> m_reveal;
    // A press that may become a swipe.
    int m_pressRow = -1;
    QPointF m_pressAt;
    double m_swipe = 0;
    bool m_swiping = false;
    // A vertical drag handed to the sheet, and the list's scroll position during it.
    QPointer<ui::SheetExtentController> m_sheet;
    bool m_pressed = false;
    double m_pressGlobalY = 0;
    quint64 m_pressTime = 0;
    bool m_sheetDragging = false;
    double m_dragScroll = 0;
};

} // namespace tarlex::pos
