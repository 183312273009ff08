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

QRect viewedRect(const QWidget& widget)
{
    if (!widget.isVisible())
        return {};
    QRect seen = widget.rect();
    QPoint offset;
    const QWidget* at = &widget;
    while (!at->isWindow() && at->parentWidget() != nullptr) {
        offset += at->pos();
        at = at->parentWidget();
        seen &= QRect(-offset, at->size());
    }
    return seen;
}

LazyResponsiveList::LazyResponsiveList(ErasedList list, QWidget* parent)
    : QWidget(parent)
    , m_list(std::move(list))
    , m_heights(static_cast<size_t>(std::max(0, m_list.rowCount)), 0)
{
    setObjectName(QStringLiteral("lazy-list"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

std::vector<int> LazyResponsiveList::builtRows() const
{
    std::vector<int> rows;
    for (const auto& [row, widget] : m_rows) {
        rows.push_back(row);
    }
    return rows;
}

QWidget* LazyResponsiveList::builtRow(int row) const
{
    const auto found = m_rows.find(row);
    return found != m_rows.end() ? found->second : nullptr;
}

int LazyResponsiveList::totalHeight() const
{
    int total = m_header != nullptr ? m_header->height() : 0;
    for (size_t i = 0; i < m_heights.size(); ++i) {
        total += m_heights[i] > 0 ? m_heights[i] : m_estimate;
        if (i + 1 < m_heights.size()) {
            total += m_spacing;
        }
    }
    return total;
}

int LazyResponsiveList::heightForWidth(int) const
{
    // Until a row has been measured, every row counts as the shortest a row can be.
    return totalHeight();
}

QSize LazyResponsiveList::sizeHint() const
{
    return { std::max(width(), 1), totalHeight() };
}

bool LazyResponsiveList::event(QEvent* event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) {
        followScrolling();
    }
    if (event->type() == QEvent::Show) {
        // What is in view is known only once the window around is shown too.
        QMetaObject::invokeMethod(this, &LazyResponsiveList::refresh, Qt::QueuedConnection);
    }
    return QWidget::event(event);
}

void LazyResponsiveList::followScrolling()
{
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
        QObject* source = nullptr;
        if (auto* page = qobject_cast<KSliverPage*>(w)) {
            source = page;
        } else if (auto* scroller = qobject_cast<QAbstractScrollArea*>(w)) {
            source = scroller->verticalScrollBar();
        }
        if (source == nullptr
            || std::any_of(m_followed.begin(), m_followed.end(), [source](const auto& p) { return p == source; })) {
            continue;
        }
        m_followed.emplace_back(source);
        if (auto* page = qobject_cast<KSliverPage*>(source)) {
            connect(page, &KSliverPage::viewChanged, this, &LazyResponsiveList::refresh);
        } else {
            connect(static_cast<QScrollBar*>(source), &QScrollBar::valueChanged, this, &LazyResponsiveList::refresh);
        }
    }
}

void LazyResponsiveList::resizeEvent(QResizeEvent*)
{
    refresh();
}

void LazyResponsiveList::paintEvent(QPaintEvent*)
{
    if (m_cards) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(paletteOf(this).card);
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
}

void LazyResponsiveList::reset(bool cards, int width)
{
    for (const auto& [row, widget] : m_rows) {
        delete widget;
    }
    m_rows.clear();
    delete m_header;
    m_header = nullptr;
    m_cards = cards;
    m_width = width;
    m_spacing = cards ? 8 : 0;
    std::fill(m_heights.begin(), m_heights.end(), 0);
    if (!cards) {
        m_header = list_rows::tableHeader(*this, m_list);
        m_header->setGeometry(0, 0, width, measure(m_header));
        m_header->show();
    }
    m_estimate = 0;
    if (m_list.rowCount > 0) {
        // The first row tells how high the rows not yet built are taken to be.
        QWidget* first = build(0);
        m_estimate = m_heights[0];
        first->hide();
    }
}

int LazyResponsiveList::measure(QWidget* row) const
{
    const int width = std::max(m_width, 1);
    const int height = row->hasHeightForWidth() ? row->heightForWidth(width) : row->sizeHint().height();
    return std::max({ height, row->minimumHeight(), 1 });
}

QWidget* LazyResponsiveList::build(int row)
{
    QWidget* content = m_cards ? list_rows::card(*this, m_list, row) : list_rows::tableRow(*this, m_list, row);
    const int height = measure(content);
    QWidget* widget = content;
    if (m_list.onTap) {
        QVariant identity = m_list.identity ? m_list.identity(row) : QVariant();
        widget = new KeyboardListItem(
            row, std::move(identity), [onTap = m_list.onTap, row] { onTap(row); }, content, this);
        widget->setObjectName(QStringLiteral("list-item-%1").arg(row));
    }
    m_heights[static_cast<size_t>(row)] = height;
    m_rows[row] = widget;
    return widget;
}

void LazyResponsiveList::refresh()
{
    const int width = this->width();
    if (width <= 0 || m_list.rowCount <= 0) {
        return;
    }
    const int before = totalHeight();
    const bool cards = formFactorOf(width) == FormFactor::compact;
    if (cards != m_cards || width != m_width) {
        reset(cards, width);
    }
    const QRect seen = viewedRect(*this);
    const bool anyVisible = !seen.isEmpty();
    const int from = seen.top() - kBuildMargin;
    const int to = seen.bottom() + kBuildMargin;
    int y = m_header != nullptr ? m_header->height() : 0;
    for (int row = 0; row < m_list.rowCount; ++row) {
        const int height = m_heights[static_cast<size_t>(row)] > 0 ? m_heights[static_cast<size_t>(row)] : m_estimate;
        const bool wanted = anyVisible && y + height > from && y < to;
        QWidget* widget = builtRow(row);
        if (wanted) {
            if (widget == nullptr) {
                widget = build(row);
            }
            const int measured = m_heights[static_cast<size_t>(row)];
            widget->setGeometry(0, y, width, measured);
            widget->show();
            y += measured + m_spacing;
        } else {
            if (widget != nullptr) {
                m_rows.erase(row);
                delete widget;
            }
            y += height + m_spacing;
        }
    }
    if (totalHeight() != before) {
        updateGeometry();
    }
}

} // namespace tarlex::ui
