#pragma once

// Money owed shown the same way on every customer screen: the ageing bar and its legend,
// the balance chips, the standing badge, the card segment that joins rows into one card,
// and the cells of the customers' tables.

#include "core/customers/ledger.h"
#include "data/customers/debt_book.h"

#include <QColor>
#include <QString>
#include <QWidget>

class QPainter;
class QPainterPath;

#include <functional>
#include <vector>

namespace tarlex::ui {

class MotionValue;

class StatusBadge;
enum class StatusTone;

struct AgingSlice {
    QColor color;
    QString label;
    int64_t minor = 0;
};

// Always three: up to 30 days, 31 to 90 days, older than 90 days.
std::vector<AgingSlice> agingSlices(const QWidget* context, const AgingBuckets& buckets);
// The flex weight of each band (0 for a slice without a band): amount × 1000 ÷ total,
// rounded, held between 1 and 1000; all 0 when the total is not above 0.
std::vector<int> agingWeights(const std::vector<AgingSlice>& slices);

// What AgingBar paints, for rows a delegate paints: the bands from the start side.
void paintAgingBar(QPainter& painter, const QRectF& rect, const QColor& empty, const std::vector<AgingSlice>& slices,
    const std::vector<int>& weights, Qt::LayoutDirection direction);

class AgingBar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AgingBar)

public:
    AgingBar(const AgingBuckets& buckets, int barHeight, QWidget* parent = nullptr);
    const std::vector<int>& weights() const { return m_weights; }
    QSize sizeHint() const override { return { 120, m_height }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<AgingSlice> m_slices;
    std::vector<int> m_weights;
    int m_height;
};

// The bar (10 high) over the legend: three tiles in a row from 480 wide, three rows below.
class AgingSummary final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AgingSummary)

public:
    AgingSummary(const AgingBuckets& buckets, QString currencyCode, QWidget* parent = nullptr);
    bool tiles() const { return m_tiles; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutLegend(bool tiles);

    AgingBuckets m_buckets;
    QString m_currency;
    QWidget* m_legend = nullptr;
    bool m_tiles = false;
    bool m_built = false;
};

// A pill with the amount: danger above 0, ok below, pending at 0.
class BalanceChip final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BalanceChip)

public:
    BalanceChip(int64_t amountMinor, QString currencyCode, QWidget* parent = nullptr);
    const QString& text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int64_t m_amount;
    QString m_text;
};

class TarlexTheme;
// What BalanceChip measures and paints, for rows a delegate paints; `text` is the formatted amount.
QSize balanceChipSize(const TarlexTheme& theme, const QString& text);
void paintBalanceChip(
    QPainter& painter, const QRectF& rect, const TarlexTheme& theme, int64_t amountMinor, const QString& text);

// One chip per balance, at the end side; a muted 0 in `emptyCurrency` without balances.
QWidget* balanceChips(const OrderedBalances& balances, const QString& emptyCurrency, bool stacked, QWidget* parent);

StatusBadge* standingBadge(CustomerStanding standing, QWidget* parent);
// The tone and text of that badge, for rows a delegate paints.
StatusTone standingTone(CustomerStanding standing);
QString standingText(const QWidget* context, CustomerStanding standing);

enum class SegmentPosition { first, middle, last, only };
// "SegmentPosition.first"
QString toString(SegmentPosition position);
// The position of row `index` of a run of `count` rows drawn as one card.
SegmentPosition segmentPositionOf(int index, int count);

inline constexpr double kSegmentRadius = 12;
// The shape of a segment in `rect` with these corner radii, as CardSegment paints it; a
// delegate's rows are painted with it too.
QPainterPath cardSegmentShape(const QRectF& rect, double topRadius, double bottomRadius);

// A row of a run drawn as one card: rounded top corners for first and only, rounded bottom
// corners for last and only, a divider under the others; tappable when given an action.
class CardSegment final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CardSegment)

public:
    CardSegment(SegmentPosition position, std::function<void()> onTap, QWidget* content, QWidget* parent = nullptr);
    SegmentPosition position() const { return m_position; }
    // A row that moves in its run (a neighbour came or went) changes its corners over 200 ms.
    void setPosition(SegmentPosition position);
    // The corner radii drawn now, top and bottom.
    double topRadius() const;
    double bottomRadius() const;
    bool tappable() const { return static_cast<bool>(m_onTap); }
    bool hasDivider() const { return m_position == SegmentPosition::first || m_position == SegmentPosition::middle; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    SegmentPosition m_position;
    std::function<void()> m_onTap;
    MotionValue* m_top;
    MotionValue* m_bottom;
};

// A table cell taking `flex` of the row: amounts at the end side with 24 after them, other
// cells at the start side with 12 after them.
QWidget* tableCellBox(int flex, bool amount, QWidget* content, QWidget* parent);
QWidget* tableHeaderText(const QString& text, QWidget* parent);
// One line of a table: a row of cells (its layout a QHBoxLayout), at least `minHeight` high,
// with 16 at the start side, 8 at the end side and 8 above and below.
QWidget* tableRowFrame(int minHeight, QWidget* parent);

} // namespace tarlex::ui
