/*
 * Draws a column chart, follows the pointer over it and presents each column to screen readers as
 * a child node. Painting, hit testing and accessibility share the ColumnGeometry from geometryFor,
 * so they agree on where a column lies, also when mirrored for right-to-left. The tick labels are
 * prepared first, because the widest of them sets the gutter and with it all column positions. The
 * mouse handlers do not change the selection themselves: they report through onSelect, and the
 * owner answers with setSelected. Accessible nodes are created on demand, cached by index and
 * dropped whenever the data changes.
 */
#include "features/reports/face/column_chart.h"

#include "features/reports/face/chart_format.h"
#include "ui/catalogue.h"
#include "ui/theme_scope.h"
#include "ui/typography.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace tarlex::ui {

namespace {

// paintEvent draws from these places and drawnLabels reports their indexes, so both agree on which
// labels are visible.
struct LabelPlace {
    int index;
    QRectF rect;
};

// Walks from the last column towards the first in steps wide enough for the widest label,
// and keeps each label that does not crowd one already placed.
std::vector<LabelPlace> placeLabels(
    const ColumnGeometry& g, const std::vector<ColumnDatum>& data, const QFontMetricsF& metrics)
{
    std::vector<LabelPlace> placed;
    if (data.empty())
        return placed;
    double widest = 0;
    for (const ColumnDatum& datum : data)
        widest = std::max(widest, metrics.horizontalAdvance(datum.label));
    // With a widest label of 40 and a slot of 15 the step is ceil(52 / 15) = 4, so ten columns are
    // labelled at 9, 5 and 1. Starting from the end means the last column is always labelled.
    const int step = std::max(1, int(std::ceil((widest + 12) / g.slot())));
    const double left = g.rtl ? 0 : g.gutter;
    const double right = g.rtl ? g.width - g.gutter : g.width;
    for (int i = int(data.size()) - 1; i >= 0; i -= step) {
        const double w = metrics.horizontalAdvance(data[size_t(i)].label);
        // Labels of the outer columns are moved inward to stay within the plot. The inner max
        // keeps the upper limit from falling below the lower one when a label is wider than the
        // plot, which std::clamp does not allow.
        const double x = std::clamp(g.centerX(i) - w / 2, left, std::max(left, right - w));
        const QRectF rect(x, g.base() + 5, w, metrics.height());
        // The step alone spaces centred labels, but one that was moved inward can come closer to
        // its neighbour, hence this check with a margin of 4.
        const bool crowded = std::any_of(placed.begin(), placed.end(),
            [&rect](const LabelPlace& p) { return p.rect.adjusted(-4, -4, 4, 4).intersects(rect); });
        if (!crowded)
            placed.push_back({ i, rect });
    }
    return placed;
}

// One column for screen readers: its spoken label as the name, its value, and its slot on
// screen; selected while it is the chart's selection.
class ColumnNode final : public QAccessibleInterface, public QAccessibleValueInterface {
public:
    ColumnNode(ColumnChart* chart, int index)
        : m_chart(chart)
        , m_index(index)
    {
    }
    // A screen reader may hold on to a node longer than the chart or the column lives. The
    // QPointer turns null with the chart, and the index is compared with the current column count
    // on each call.
    bool isValid() const override { return m_chart && m_index < m_chart->columnCount(); }
    // No QObject stands behind a column, so Qt cannot find this node by itself; accessibleNode
    // registers it by hand.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_chart ? m_chart->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_chart.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return m_chart->spokenLabel(m_index);
        if (t == QAccessible::Value)
            return QString::number(m_chart->columnValue(m_index));
        return {};
    }
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = m_chart->columnRect(m_index).toAlignedRect();
        // Screen readers expect screen coordinates, so the corner is mapped to global while the
        // size stays as it is.
        return { m_chart->mapToGlobal(local.topLeft()), local.size() };
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.selectable = true;
        s.selected = isValid() && m_chart->selected() == m_index;
        s.invisible = !m_chart || !m_chart->isVisible();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Readers reach the value methods only through this cast; other interface types are
        // answered with null.
        return type == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface*>(this) : nullptr;
    }

    QVariant currentValue() const override
    {
        return isValid() ? QVariant::fromValue<qlonglong>(m_chart->columnValue(m_index)) : QVariant();
    }
    void setCurrentValue(const QVariant&) override { }
    QVariant maximumValue() const override { return currentValue(); }
    QVariant minimumValue() const override { return QVariant::fromValue<qlonglong>(0); }
    QVariant minimumStepSize() const override { return QVariant::fromValue<qlonglong>(1); }

private:
    QPointer<ColumnChart> m_chart;
    int m_index;
};

// The chart as a whole: one child per column, in column order.
class ChartAccessible final : public QAccessibleWidget {
public:
    explicit ChartAccessible(ColumnChart* chart)
        : QAccessibleWidget(chart, QAccessible::Chart)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Description)
            return ui::catalogueOf(chart()).reportsChartColumns(chart()->columnCount());
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return chart()->columnCount(); }
    // Goes through accessibleNode, so a node comes into being the first time a reader asks for it
    // and the same one is returned afterwards.
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= chart()->columnCount())
            return nullptr;
        return QAccessible::accessibleInterface(chart()->accessibleNode(index));
    }
    // Compares pointers, which works because accessibleNode keeps handing out the same registered
    // node. The search creates nodes for the columns it passes on the way.
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (int i = 0; i < chart()->columnCount(); ++i) {
            if (QAccessible::accessibleInterface(chart()->accessibleNode(i)) == child)
                return i;
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint local = chart()->mapFromGlobal(QPoint(x, y));
        // This test has to come before indexAt, which clamps any position to some column and would
        // report a hit even outside the chart.
        if (chart()->columnCount() == 0 || !chart()->rect().contains(local))
            return nullptr;
        return child(chart()->geometryFor(chart()->size()).indexAt(local.x()));
    }

private:
    ColumnChart* chart() const { return static_cast<ColumnChart*>(widget()); }
};

// Qt asks the installed factories for any object, so anything other than a ColumnChart must get
// null for the search to go on.
QAccessibleInterface* columnChartAccessible(const QString&, QObject* object)
{
    if (auto* chart = qobject_cast<ColumnChart*>(object))
        return new ChartAccessible(chart);
    return nullptr;
}

} // namespace

// Measured from the gutter side and then mirrored for right-to-left. With a gutter of 40 and a
// slot of 30, index 2 is centred at 40 + 30 × 2.5 = 115, or at 225 in a mirrored chart 340 wide.
double ColumnGeometry::centerX(int index) const
{
    const double x = gutter + slot() * (index + 0.5);
    return rtl ? width - x : x;
}

// A slot of 30 gives a bar of 18.6, a slot of 50 reaches the cap of 24, and a slot of 3 would give
// 1 but is raised to 2 so the bar stays visible.
double ColumnGeometry::barWidth() const
{
    return std::max(2.0, std::min({ 0.62 * slot(), slot() - 2, 24.0 }));
}

// The reverse of centerX: with a gutter of 40 and a slot of 30, x = 115 gives floor(2.5) = 2.
// Positions in the gutter go to column 0 and those past the end to the last one. An empty chart
// also yields 0, so callers must check for data first.
int ColumnGeometry::indexAt(double x) const
{
    const double at = rtl ? width - x : x;
    const int index = int(std::floor((at - gutter) / slot()));
    return std::clamp(index, 0, std::max(count - 1, 0));
}

ColumnChart::ColumnChart(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    // The static makes the first chart install the factory and later ones skip it; otherwise each
    // new chart would add it again.
    static const bool installed = [] {
        QAccessible::installFactory(columnChartAccessible);
        return true;
    }();
    (void)installed;
    rebuildTicks();
    // Without tracking, move events arrive only while a button is held, and hovering would not
    // report a column.
    setMouseTracking(true);
    setFixedHeight(m_options.height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The nodes are held in Qt's accessibility registry and not by the widget's child list, so they
// have to be removed here.
ColumnChart::~ColumnChart()
{
    releaseNodes();
}

void ColumnChart::rebuildTicks()
{
    // Starting at 0 makes negative values count as 0. Empty or all-zero data still gets one tick,
    // at 1, so the scale never divides by zero.
    int64_t top = 0;
    for (const ColumnDatum& datum : m_options.data)
        top = std::max(top, datum.value);
    m_ticks = niceTicks(top);
    m_tickLabels.clear();
    // m_tickLabels must stay parallel to m_ticks, since paintEvent reads both with the same index.
    for (int64_t tick : m_ticks)
        m_tickLabels.push_back(m_options.formatTick ? m_options.formatTick(tick) : QString::number(tick));
}

void ColumnChart::releaseNodes() const
{
    for (unsigned id : m_nodes) {
        if (id != 0)
            QAccessible::deleteAccessibleInterface(id);
    }
    m_nodes.clear();
}

// Returns the registry id of the column's node, or 0 for an index out of range. The cache is
// filled from const callers too, and the id stays valid until releaseNodes.
unsigned ColumnChart::accessibleNode(int index) const
{
    if (index < 0 || index >= columnCount())
        return 0;
    // Growing the cache keeps the ids already stored and fills the rest with 0, which stands for a
    // node not created yet.
    m_nodes.resize(m_options.data.size(), 0);
    unsigned& id = m_nodes[size_t(index)];
    if (id == 0)
        id = QAccessible::registerAccessibleInterface(new ColumnNode(const_cast<ColumnChart*>(this), index));
    return id;
}

int64_t ColumnChart::columnValue(int index) const
{
    if (index < 0 || index >= columnCount())
        return 0;
    // Negative values are reported as 0, in line with paintEvent, which draws no bar for them.
    return std::max<int64_t>(0, m_options.data[size_t(index)].value);
}

// The whole slot at full height, not just the painted bar, so the area given to readers matches
// the one that responds to the pointer.
QRectF ColumnChart::columnRect(int index) const
{
    const ColumnGeometry g = geometryFor(size());
    return { g.centerX(index) - g.slot() / 2, 0, g.slot(), g.height };
}

void ColumnChart::setData(std::vector<ColumnDatum> data)
{
    const bool sameColumns = data.size() == m_options.data.size();
    m_options.data = std::move(data);
    // A selection past the new end is dropped without calling onSelect, so the owner does not hear
    // of it from here. An index that still fits is kept, even if it now stands for other data.
    if (m_options.selected && *m_options.selected >= columnCount())
        m_options.selected.reset();
    // The old nodes must go before the reorder event below, so that readers asking for children in
    // response get fresh ones.
    releaseNodes();
    rebuildTicks();
    update();
    // Readers rebuild the children and hear how many columns are now in view.
    QAccessibleEvent reorder(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reorder);
    // The description contains only the number of columns, so it is announced again only when that
    // number changes.
    if (!sameColumns) {
        QAccessibleEvent described(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&described);
    }
}

void ColumnChart::setSelected(std::optional<int> index)
{
    // Pointer moves ask for the same column again and again; an owner that passes each request on
    // here causes no repaint or event for the repeats.
    if (index == m_options.selected)
        return;
    m_options.selected = index;
    update();
    // The isActive test avoids creating nodes when no assistive technology is listening. Clearing
    // the selection sends no event.
    if (index && *index >= 0 && *index < columnCount() && QAccessible::isActive()) {
        QAccessibleEvent selection(QAccessible::accessibleInterface(accessibleNode(*index)), QAccessible::Selection);
        QAccessible::updateAccessibility(&selection);
    }
}

QSize ColumnChart::sizeHint() const
{
    return { 320, m_options.height };
}

// Measuring and painting must both use this font, or the gutter and the label spacing would no
// longer fit the text drawn.
QFont ColumnChart::labelFont() const
{
    ui::TarlexTextStyle style = ui::themeOf(this).data().numeric.withSize(11);
    style.height = 1.2;
    return style.font();
}

ColumnGeometry ColumnChart::geometryFor(QSizeF size) const
{
    const QFontMetricsF metrics(labelFont());
    double widest = 0;
    for (const QString& label : m_tickLabels)
        widest = std::max(widest, metrics.horizontalAdvance(label));
    // The gutter is the widest tick label plus 8, so new tick labels can shift every column.
    return { size.width(), size.height(), int(m_options.data.size()), widest + 8,
        layoutDirection() == Qt::RightToLeft };
}

std::vector<int> ColumnChart::drawnLabels() const
{
    std::vector<int> out;
    for (const LabelPlace& place : placeLabels(geometryFor(size()), m_options.data, QFontMetricsF(labelFont())))
        out.push_back(place.index);
    return out;
}

QString ColumnChart::spokenLabel(int index) const
{
    if (index < 0 || index >= int(m_options.data.size()))
        return {};
    return m_options.data[size_t(index)].spokenLabel;
}

std::optional<int> ColumnChart::indexAtX(double x) const
{
    // Guards the geometry: without columns or width there is no usable slot for indexAt to divide
    // by.
    if (m_options.data.empty() || width() <= 0)
        return std::nullopt;
    return geometryFor(size()).indexAt(x);
}

void ColumnChart::ask(std::optional<int> index)
{
    if (m_options.onSelect)
        m_options.onSelect(index);
}

void ColumnChart::mousePressEvent(QMouseEvent* event)
{
    const std::optional<int> index = indexAtX(event->position().x());
    if (!index)
        return;
    // Pressing the column that is already selected asks for no selection, so a second press clears
    // it if the owner agrees.
    ask(index == m_options.selected ? std::nullopt : index);
}

void ColumnChart::mouseMoveEvent(QMouseEvent* event)
{
    // Hover and drags alike follow the pointer.
    if (const std::optional<int> index = indexAtX(event->position().x()))
        ask(index);
}

void ColumnChart::leaveEvent(QEvent*)
{
    // Asks to clear the selection when the pointer leaves, so a column picked by hovering does not
    // stay marked.
    if (!m_options.data.empty())
        ask(std::nullopt);
}

void ColumnChart::paintEvent(QPaintEvent*)
{
    const int n = int(m_options.data.size());
    if (n == 0)
        return;
    const ui::TarlexPalette& p = ui::paletteOf(this);
    const QColor barColor = p.chart[0];
    const QColor mutedColor = ui::withAlpha(p.mutedForeground, 0.35);
    const QColor gridColor = p.border;
    const QColor bandColor = p.muted;
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    const ColumnGeometry g = geometryFor(size());
    const double top = m_ticks.empty() ? 1.0 : double(m_ticks.back());
    const double left = g.rtl ? 0 : g.gutter;
    const double right = g.rtl ? g.width - g.gutter : g.width;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font);
    // Puts 0 on the base line and the highest tick 8 below the top edge. With a base of 108 and a
    // top of 1000, a value of 500 lands at 108 - 0.5 × 100 = 58.
    const auto yOf = [&](double v) { return g.base() - v / top * (g.base() - 8); };
    for (size_t t = 0; t < m_ticks.size(); ++t) {
        // A whole number plus the 0.5 below centres the one-pixel line on a pixel row; otherwise
        // antialiasing would smear it over two.
        const double y = std::round(yOf(double(m_ticks[t])));
        painter.setPen(QPen(gridColor, 1));
        painter.drawLine(QPointF(left, y + 0.5), QPointF(right, y + 0.5));
        const double w = metrics.horizontalAdvance(m_tickLabels[t]);
        const double x = g.rtl ? g.width - w : 0;
        painter.setPen(p.mutedForeground);
        painter.drawText(QRectF(x, y + 0.5 - metrics.height() / 2, w + 1, metrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter, m_tickLabels[t]);
    }
    const std::optional<int> selected = m_options.selected;
    // The band is painted after the grid and before the bars, so it covers the grid lines but lies
    // behind its column. The range test matters because setSelected stores any index it is given.
    if (selected && *selected >= 0 && *selected < n) {
        const double bandWidth = std::max(g.slot(), g.barWidth() + 4);
        QPainterPath band;
        band.addRoundedRect(QRectF(g.centerX(*selected) - bandWidth / 2, 8, bandWidth, g.plotHeight()), 6, 6);
        painter.fillPath(band, bandColor);
    }
    const double barWidth = g.barWidth();
    const double radius = std::min(barWidth / 2, 4.0);
    for (int i = 0; i < n; ++i) {
        const int64_t value = std::max<int64_t>(0, m_options.data[size_t(i)].value);
        if (value <= 0)
            continue;
        const double x = g.centerX(i);
        // A positive value gets a bar at least 1 high, so a tiny amount beside a huge one can
        // still be told from zero, which is skipped above.
        const double barTop = std::min(yOf(double(value)), g.base() - 1);
        QColor color = barColor;
        // A highlight takes precedence: while one is set, the selection shows only through its
        // band and does not dim the other bars.
        if (m_options.highlight)
            color = i == *m_options.highlight ? barColor : mutedColor;
        else if (selected && i != *selected)
            color = ui::withAlpha(barColor, 0.45);
        const QRectF bar(x - barWidth / 2, barTop, barWidth, g.base() - barTop);
        QPainterPath shape;
        // Only the top corners are round: the rounded box and a square lower part, joined.
        shape.setFillRule(Qt::WindingFill);
        // The rounded box and the rectangle overlap, and the default odd-even rule would leave
        // that overlap unfilled; the winding rule fills it.
        shape.addRoundedRect(bar, radius, radius);
        // The square part starts below the corners, or at half height for a low bar: with a height
        // of 1 and a radius of 4 it starts at 0.5 and stays inside the bar.
        shape.addRect(bar.adjusted(0, std::min(radius, bar.height() / 2), 0, 0));
        painter.fillPath(shape, color);
    }
    // Drawn after the bars so that the base line runs unbroken across their feet.
    painter.setPen(QPen(gridColor, 1));
    painter.drawLine(QPointF(left, g.base() + 0.5), QPointF(right, g.base() + 0.5));
    painter.setPen(p.mutedForeground);
    for (const LabelPlace& place : placeLabels(g, m_options.data, metrics))
        painter.drawText(
            place.rect.adjusted(0, 0, 1, 0), Qt::AlignLeft | Qt::AlignTop, m_options.data[size_t(place.index)].label);
}

} // namespace tarlex::ui
