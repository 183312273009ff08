/*
 * Provides the wrapping layout and the small builders that the sections share. FlowLayout does its
 * work in arrange, which serves both to measure a height for a width and to place the items, so
 * the two cannot disagree. sgWrap, sgBlock and sgColumn each create a holder under the parent and
 * move the given widgets into it, so callers may build a sample under another parent first.
 */
#include "features/styleguide/view/sg_widgets.h"

#include "ui/controls/ltr_text.h"
#include "ui/theme_scope.h"

#include <QStyle>
#include <QVBoxLayout>
#include <QWidgetItem>

namespace tarlex::styleguide {

using namespace tarlex::ui;

// A negative runGap, the default, means the same gap between runs as between items.
FlowLayout::FlowLayout(QWidget* parent, int gap, int runGap)
    : QLayout(parent)
    , m_gap(gap)
    , m_runGap(runGap < 0 ? gap : runGap)
{
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items, so they are deleted here. An item removed with takeAt is no longer in
// the vector and belongs to the caller.
FlowLayout::~FlowLayout()
{
    for (QLayoutItem* item : m_items) {
        delete item;
    }
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.push_back(item);
}

// Qt walks a layout by raising the index until it gets null, so an index out of range must return
// null and not fail.
QLayoutItem* FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < count() ? m_items[size_t(index)] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    QLayoutItem* item = m_items[size_t(index)];
    m_items.erase(m_items.begin() + index);
    return item;
}

// The preferred size is everything on one run: three items 100 wide with a gap of 12 ask for 324.
QSize FlowLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (QLayoutItem* item : m_items) {
        const QSize hint = item->sizeHint();
        width += hint.width() + (width > 0 ? m_gap : 0);
        height = std::max(height, hint.height());
    }
    return { width, height };
}

// The widest and tallest single minimum is enough, because items that do not fit beside each other
// wrap.
QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (QLayoutItem* item : m_items) {
        size = size.expandedTo(item->minimumSize());
    }
    return size;
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// Fills runs from the top and returns the total height. With apply false it only measures, which
// is how heightForWidth uses it; the rectangle's height is not used.
int FlowLayout::arrange(const QRect& rect, bool apply) const
{
    const Qt::LayoutDirection direction = parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;
    int y = rect.y();
    size_t start = 0;
    while (start < m_items.size()) {
        // One run: as many items as fit.
        int x = 0;
        int runHeight = 0;
        size_t end = start;
        while (end < m_items.size()) {
            const QSize hint = m_items[end]->sizeHint();
            const int w = std::min(hint.width(), rect.width());
            // The first item of a run is always taken, so each pass moves forward even if the item
            // is wider than the layout. With width 320, gap 12 and items of 100, two reach 212; a
            // third would need 324 and starts the next run.
            if (end > start && x + m_gap + w > rect.width()) {
                break;
            }
            x += (end > start ? m_gap : 0) + w;
            const int h = m_items[end]->hasHeightForWidth() ? m_items[end]->heightForWidth(w) : hint.height();
            runHeight = std::max(runHeight, h);
            ++end;
        }
        // Placing needs a second loop over the run, since centring depends on the height of its
        // tallest item, known only now.
        if (apply) {
            int left = rect.x();
            for (size_t i = start; i < end; ++i) {
                const QSize hint = m_items[i]->sizeHint();
                const int w = std::min(hint.width(), rect.width());
                const int h = m_items[i]->hasHeightForWidth() ? m_items[i]->heightForWidth(w) : hint.height();
                const QRect box(left, y + (runHeight - h) / 2, w, h);
                // Boxes are computed from the left, then mirrored within rect for a right-to-left
                // parent, so the first item sits at the reading start.
                m_items[i]->setGeometry(QStyle::visualRect(direction, rect, box));
                left += w + m_gap;
            }
        }
        y += runHeight;
        start = end;
        // The gap is added only if another run follows, so the returned height has no trailing
        // space.
        if (start < m_items.size()) {
            y += m_runGap;
        }
    }
    return y - rect.y();
}

QWidget* sgWrap(QWidget& parent, const std::vector<QWidget*>& items, int gap)
{
    auto* wrap = new QWidget(&parent);
    auto* flow = new FlowLayout(wrap, gap);
    for (QWidget* item : items) {
        item->setParent(wrap);
        flow->addWidget(item);
    }
    return wrap;
}

// The caption's colour and font come from the parent's theme at the time of the call, so the theme
// must be applied to the parent beforehand.
QWidget* sgBlock(QWidget& parent, const QString& caption, QWidget* sample)
{
    const TarlexTheme& theme = themeOf(&parent);
    auto* block = new QWidget(&parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 32);
    column->setSpacing(0);
    auto* label = new LtrText(
        caption, { .style = theme.text().labelMedium.withColor(theme.palette().mutedForeground), .mono = true }, block);
    label->setObjectName(QStringLiteral("sg-caption"));
    column->addWidget(label);
    column->addSpacing(12);
    sample->setParent(block);
    column->addWidget(sample);
    return block;
}

QWidget* sgColumn(QWidget& parent, const std::vector<QWidget*>& items, int spacing)
{
    auto* holder = new QWidget(&parent);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    for (QWidget* item : items) {
        item->setParent(holder);
        column->addWidget(item);
    }
    return holder;
}

} // namespace tarlex::styleguide
