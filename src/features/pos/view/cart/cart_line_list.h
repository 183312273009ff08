#pragma once

// The till's cart lines as one painted list: only the rows in view are laid out and painted,
// and no widget exists per line, so a cart of hundreds of lines scrolls and changes as fast
// as one of three. Each line's texts and boxes are kept per line id until the line or the
// width changes. New lines grow in, removed lines fade out as ghosts, changed totals roll.

#include "features/pos/view/cart/cart_line_tile.h"

#include <QAbstractScrollArea>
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

// One row of the list: a live line, or the ghost of a removed one.
struct CartRow {
    bool ghost = false;
    PosCartLine line {};
    bool expired = false;
    bool entering = false;
};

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

class CartLineList final : public QAbstractScrollArea {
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
    void setRows(std::vector<CartRow> rows, const std::optional<QString>& currentId, bool showMark);

    // The sheet that the list stands in: a vertical drag on the list drags the sheet first
    // (down while the list is at its top, up until the sheet is at its most) and scrolls the
    // list with the rest. None: drags do not scroll the list.
    void setSheetDrag(ui::SheetExtentController* sheet);

    // A widget that scrolls above the rows (a table's bill); taken over, none removes it. Its
    // height follows its layout.
    void setLeading(QWidget* widget);
    QWidget* leading() const { return m_leading; }

    int rowCount() const { return static_cast<int>(m_rows.size()); }
    const std::vector<CartRow>& rows() const { return m_rows; }
    // The live rows (no ghosts) that stand at least partly in view, as indexes of rows().
    std::vector<int> rowsInView() const;
    // The texts of a row as laid out now, or none for an index out of range.
    const CartLineModel* modelAt(int index);
    bool isCurrent(const QString& lineId) const { return m_currentId == lineId; }
    // The row's box in viewport coordinates, or none for an unknown id.
    std::optional<QRect> rowRect(const QString& lineId) const;
    // The tap area of an element key of a row in view ("pos-line-qty-<id>"), viewport coordinates.
    std::optional<QRect> partRect(const QString& key) const;
    // How many rows the last paint drew, and how many lines were laid out since the last reset.
    int paintedRows() const { return m_paintedRows; }
    int laidOutLines() const { return m_laidOut; }
    double contentHeight() const;

    // Scrolls the row into view over 140 ms, at the bottom edge when `alignEnd`, else the top.
    void revealRow(const QString& lineId, bool alignEnd);
    void scrollToEnd();
    // Moves every running animation to its end (tests, reduced motion).
    void finishAnimations();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Cached {
        QString signature;
        CartLineModel model;
        double width = -1;
        CartLineGeometry geometry;
    };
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

    Cached& cached(const CartRow& row);
    double rowHeight(int index);
    double rowFraction(const CartRow& row) const;
    void relayout();
    void placeLeading();
    double rowsTop() const;
    void updateScrollRange();
    int rowAt(double y) const;
    void tick();
    bool animating() const;
    CartLineStyle style() const;
    CartLineContext context() const;
    void handleTap(int index, const QPointF& at);
    void dragSheet(const QMouseEvent& event);

    std::vector<CartRow> m_rows;
    std::optional<QString> m_currentId;
    bool m_showMark = false;
    QString m_currency;
    bool m_big = false;
    bool m_full = true;
    CartLineListActions m_actions;
    QHash<QString, Cached> m_cache;
    QHash<QString, Motion> m_motion;
    std::vector<double> m_offsets; // top of each row; one more for the end
    QPointer<QWidget> m_leading;
    double m_leadingHeight = 0;
    int m_paintedRows = 0;
    int m_laidOut = 0;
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
