/*
 * Reports the summed height of its rows as the view's own height, so that scrolling is left to
 * what surrounds it. rowHeight, heightForWidth and through it sizeHint first call measureAll,
 * which refills the mutable height cache by measureRow when the width or the rows' generation
 * differs from the cached pair.
 */
#include "ui/lists/fitted_list_view.h"

#include <QWheelEvent>

#include <algorithm>

namespace tarlex::ui {

FittedListView::FittedListView(QWidget* parent, int topMargin)
    : QListView(parent)
    , m_topMargin(topMargin)
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(false);
    setResizeMode(QListView::Adjust);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    if (m_topMargin > 0)
        setViewportMargins(0, m_topMargin, 0, 0);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void FittedListView::measureAll(int width) const
{
    const int generation = rowsGeneration();
    if (width == m_heightsWidth && generation == m_heightsGeneration)
        return;
    // A negative count is taken as no rows; cast to size_t it would ask for a huge vector.
    const int rows = std::max(measuredRowCount(), 0);
    m_heights.resize(size_t(rows));
    for (int i = 0; i < rows; ++i)
        m_heights[size_t(i)] = measureRow(i, width);
    m_heightsWidth = width;
    m_heightsGeneration = generation;
}

int FittedListView::rowHeight(int row, int width) const
{
    measureAll(width);
    return row >= 0 && row < int(m_heights.size()) ? m_heights[size_t(row)] : 0;
}

int FittedListView::heightForWidth(int width) const
{
    measureAll(width);
    // The total starts with the margin the constructor took from the viewport, so the rows still
    // get their full height.
    int total = m_topMargin;
    for (const int h : m_heights)
        total += h;
    return total;
}

QSize FittedListView::sizeHint() const
{
    // A viewport narrower than 320 is measured as 320: at 200 the hint is 320 wide, with the rows'
    // height at 320.
    const int width = std::max(viewport()->width(), 320);
    return { width, heightForWidth(width) };
}

QSize FittedListView::minimumSizeHint() const
{
    return { 0, 0 };
}

void FittedListView::wheelEvent(QWheelEvent* event)
{
    // The list is as tall as its rows: the page around it scrolls.
    event->ignore();
}

} // namespace tarlex::ui
