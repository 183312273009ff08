/*
 * Keeps widgets only for the rows near the visible part of a long column and deletes the others.
 * refresh does the work, called on resize, after show and whenever a followed page or scroll bar
 * moves; it walks down the rows with a running y, taking measured heights where known and the
 * estimate elsewhere. When the total height changes, it asks the surrounding layout for a new
 * pass. LazyResponsiveList supplies the row builder and, through relayout, chooses cards or a
 * table at each new width before any row is placed.
 */
#include "ui/controls/lazy_list.h"

#include "ui/controls/keyboard_list.h"
#include "ui/controls/list_rows.h"
#include "ui/controls/sliver_page.h"
#include "ui/theme_scope.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace tarlex::ui {

namespace {

// Rows this far beyond the visible part are built too, so that a short scroll shows rows
// that are already there.
constexpr int kBuildMargin = 250;

} // namespace

// The heights are sized from m_rows, not from the moved parameter, so m_rows has to stay declared
// before them. A negative count gives no heights.
LazyColumn::LazyColumn(Rows rows, QWidget* parent)
    : QWidget(parent)
    , m_rows(std::move(rows))
    , m_heights(static_cast<size_t>(std::max(0, m_rows.count)), 0)
{
    setObjectName(QStringLiteral("lazy-rows"));
}

std::vector<int> LazyColumn::builtRows() const
{
    std::vector<int> rows;
    for (const auto& [row, widget] : m_built) {
        rows.push_back(row);
    }
    return rows;
}

QWidget* LazyColumn::builtRow(int row) const
{
    const auto found = m_built.find(row);
    return found != m_built.end() ? found->second : nullptr;
}

int LazyColumn::rowHeight(int row) const
{
    const int measured = m_heights[static_cast<size_t>(row)];
    return measured > 0 ? measured : m_rows.estimate;
}

int LazyColumn::totalHeight() const
{
    // Spacing counts only between rows: three rows of 64 with a spacing of 2 and nothing above
    // them make 196.
    int total = m_top;
    for (int row = 0; row < m_rows.count; ++row) {
        total += rowHeight(row);
        if (row + 1 < m_rows.count) {
            total += m_rows.spacing;
        }
    }
    return total;
}

int LazyColumn::heightForWidth(int) const
{
    // Until a row has been measured, it counts as high as the estimate.
    return totalHeight();
}

QSize LazyColumn::sizeHint() const
{
    return { std::max(width(), 1), totalHeight() };
}

bool LazyColumn::event(QEvent* event)
{
    // ParentChange reports only a new direct parent. Looking again on Show finds scrollers that
    // joined further up in the meantime.
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) {
        followScrolling();
    }
    if (event->type() == QEvent::Show) {
        // What is in view is known only once the window around is shown too.
        QMetaObject::invokeMethod(this, &LazyColumn::refresh, Qt::QueuedConnection);
    }
    return QWidget::event(event);
}

void LazyColumn::followScrolling()
{
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
        QObject* source = nullptr;
        if (auto* page = qobject_cast<KSliverPage*>(w)) {
            source = page;
        } else if (auto* scroller = qobject_cast<QAbstractScrollArea*>(w)) {
            source = scroller->verticalScrollBar();
        }
        // The search runs again on later events, so a source already followed is skipped;
        // connecting it twice would refresh twice for each scroll step.
        if (source == nullptr
            || std::any_of(m_followed.begin(), m_followed.end(), [source](const auto& p) { return p == source; })) {
            continue;
        }
        m_followed.emplace_back(source);
        if (auto* page = qobject_cast<KSliverPage*>(source)) {
            connect(page, &KSliverPage::viewChanged, this, &LazyColumn::refresh);
        } else {
            connect(static_cast<QScrollBar*>(source), &QScrollBar::valueChanged, this, &LazyColumn::refresh);
        }
    }
}

void LazyColumn::resizeEvent(QResizeEvent*)
{
    refresh();
}

int LazyColumn::measure(QWidget* widget) const
{
    const int width = std::max(m_width, 1);
    const int height = widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
    // At least 1, because 0 in m_heights means not measured yet.
    return std::max({ height, widget->minimumHeight(), 1 });
}

int LazyColumn::relayout(int)
{
    return 0;
}

// The row must not be built already, as its entry in m_built is overwritten without deleting the
// old widget. The content is measured before a KeyboardListItem is wrapped around it.
QWidget* LazyColumn::build(int row)
{
    QWidget* content = m_rows.build(*this, row);
    const int height = measure(content);
    QWidget* widget = content;
    if (m_rows.activate) {
        QVariant identity = m_rows.identity ? m_rows.identity(row) : QVariant();
        widget = new KeyboardListItem(
            row, std::move(identity), [activate = m_rows.activate, row] { activate(row); }, content, this);
        widget->setObjectName(QStringLiteral("list-item-%1").arg(row));
    }
    m_heights[static_cast<size_t>(row)] = height;
    m_built[row] = widget;
    return widget;
}

void LazyColumn::refresh()
{
    const int width = this->width();
    if (width <= 0 || m_rows.count <= 0) {
        return;
    }
    // Taken before the heights are reset, so that the comparison at the end covers the whole
    // change.
    const int before = totalHeight();
    // The order matters: relayout may build and measure rows itself, which needs the new m_width,
    // and clearing the rows or heights after it would lose what it built.
    if (width != m_width) {
        // Heights follow the width: rows are measured again as they are built.
        for (const auto& [row, widget] : m_built) {
            delete widget;
        }
        m_built.clear();
        std::fill(m_heights.begin(), m_heights.end(), 0);
        m_width = width;
        m_top = relayout(width);
    }
    const QRect seen = viewedRect(*this);
    const bool anyVisible = !seen.isEmpty();
    const int from = seen.top() - kBuildMargin;
    const int to = seen.bottom() + kBuildMargin;
    int y = m_top;
    for (int row = 0; row < m_rows.count; ++row) {
        const int height = rowHeight(row);
        QWidget* widget = builtRow(row);
        // With 1000 to 1599 in view the limits are 750 and 1849: a row of 64 at 700 reaches 764
        // and is built, one at 600 ends at 664 and is let go. When nothing is in view, no row is
        // kept.
        if (anyVisible && y + height > from && y < to) {
            if (widget == nullptr) {
                widget = build(row);
            }
            // Read again because building may have replaced the estimate with a measured height;
            // the rows below move by the difference in this same pass.
            const int measured = rowHeight(row);
            widget->setGeometry(0, y, width, measured);
            widget->show();
            y += measured + m_rows.spacing;
        } else {
            if (widget != nullptr) {
                m_built.erase(row);
                delete widget;
            }
            y += height + m_rows.spacing;
        }
    }
    if (totalHeight() != before) {
        updateGeometry();
    }
}

namespace {

// The rows of a lazily built list; how they are built waits for the list itself.
LazyColumn::Rows lazyRowsOf(const ErasedList& list)
{
    LazyColumn::Rows rows;
    rows.count = list.rowCount;
    rows.identity = list.identity;
    rows.activate = list.onTap;
    rows.estimate = 0;
    return rows;
}

} // namespace

// The base is initialised first, so lazyRowsOf still reads the list before it is moved into
// m_list.
LazyResponsiveList::LazyResponsiveList(ErasedList list, QWidget* parent)
    : LazyColumn(lazyRowsOf(list), parent)
    , m_list(std::move(list))
{
    setObjectName(QStringLiteral("lazy-list"));
    // The builder reads m_cards at each call, so rows built after a relayout take the new shape
    // without a new builder being set.
    rows().build = [this](QWidget& parent, int row) {
        return m_cards ? list_rows::card(parent, m_list, row) : list_rows::tableRow(parent, m_list, row);
    };
}

int LazyResponsiveList::relayout(int width)
{
    delete m_header;
    m_header = nullptr;
    m_cards = formFactorOf(width) == FormFactor::compact;
    rows().spacing = m_cards ? 8 : 0;
    int top = 0;
    if (!m_cards) {
        m_header = list_rows::tableHeader(*this, m_list);
        // The header's height becomes the offset of the first row.
        top = measure(m_header);
        m_header->setGeometry(0, 0, width, top);
        m_header->show();
    }
    rows().estimate = 0;
    if (m_list.rowCount > 0) {
        // The first row tells how high the rows not yet built are taken to be.
        QWidget* first = build(0);
        rows().estimate = rowHeight(0);
        // Row 0 is already entered in m_built. It stays hidden until refresh either places and
        // shows it or, when it is out of reach, deletes it.
        first->hide();
    }
    return top;
}

void LazyResponsiveList::paintEvent(QPaintEvent*)
{
    // Cards paint their own background; the table has one rounded surface behind the header and
    // all rows.
    if (m_cards) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(paletteOf(this).card);
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
}

} // namespace tarlex::ui
