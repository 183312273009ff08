#pragma once

#include <QString>
#include <QWidget>

#include <algorithm>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tarlex::ui {

struct ColumnDatum {
    int64_t value = 0; // drawn as 0 when below it
    QString label; // under the column
    QString spokenLabel; // what a screen reader says of the column
};

// The measures the painting and the pointer share, for one size.
struct ColumnGeometry {
    double width = 0;
    double height = 0;
    int count = 0;
    double gutter = 0;
    bool rtl = false;

    double base() const { return height - 22; }
    double plotHeight() const { return height - 22 - 8; }
    double plotWidth() const { return std::max(1.0, width - gutter); }
    double slot() const { return plotWidth() / std::max(count, 1); }
    double centerX(int index) const;
    double barWidth() const;
    // The column under a horizontal position, the nearest end column outside them.
    int indexAt(double x) const;
};

// One column per value over a value axis of rounded ticks, with thinned labels under the
// columns and a band behind the selected one. It keeps no selection of its own: hover,
// taps and drags ask `onSelect` for a column (or for none), and the owner sets it back.
class ColumnChart final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ColumnChart)

public:
    struct Options {
        std::vector<ColumnDatum> data {};
        std::function<QString(int64_t)> formatTick {};
        std::function<void(std::optional<int>)> onSelect {};
        std::optional<int> selected {};
        std::optional<int> highlight {}; // the one column in full colour, the others muted
        int height = 220;
    };
    explicit ColumnChart(Options options, QWidget* parent = nullptr);
    ~ColumnChart() override;

    void setSelected(std::optional<int> index);
    // New columns (a new report): the ticks follow them, and screen readers are told how
    // many columns are now in view.
    void setData(std::vector<ColumnDatum> data);
    int columnCount() const { return int(m_options.data.size()); }
    int64_t columnValue(int index) const;
    // The column's slot in the chart's own coordinates: its full height, one slot wide.
    QRectF columnRect(int index) const;
    // The screen reader's node of a column, made on first use and kept while the columns
    // stay the same (an id of QAccessible).
    unsigned accessibleNode(int index) const;
    std::optional<int> selected() const { return m_options.selected; }
    const std::vector<int64_t>& ticks() const { return m_ticks; }
    const std::vector<QString>& tickLabels() const { return m_tickLabels; }
    ColumnGeometry geometryFor(QSizeF size) const;
    // The indexes of the columns whose label is drawn at the present width, last first.
    std::vector<int> drawnLabels() const;
    // The spoken label of a column, for the readers that ask for it.
    QString spokenLabel(int index) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void ask(std::optional<int> index);
    void rebuildTicks();
    void releaseNodes() const;
    std::optional<int> indexAtX(double x) const;
    QFont labelFont() const;

    Options m_options;
    std::vector<int64_t> m_ticks;
    std::vector<QString> m_tickLabels;
    mutable std::vector<unsigned> m_nodes; // per column, 0 until asked for
};

} // namespace tarlex::ui
