/*
 * Supplies the base row list with make, update and size callbacks that read one shared content
 * struct, so a refresh is a matter of replacing that struct and passing the keys on. A change of
 * shape first empties the list; otherwise living widgets are updated in place. Card heights are
 * known once a card is built, so they are cached by key and a difference is reported back through
 * rowResized.
 */
#include "features/quick_list/view/quick_row_list.h"

#include "features/quick_list/view/quick_row_widgets.h"

#include <QTimer>

namespace tarlex::quick_list {

namespace {

constexpr int kCardGap = 8;
constexpr int kCardEstimate = 190;
constexpr int kNextPageHeight = 40;

QuickRowView blankView(const QString& key)
{
    QuickRowView view;
    view.key = key;
    return view;
}

} // namespace

QuickRowList::QuickRowList(QWidget* parent)
    : ui::WidgetRowList(parent)
{
    setObjectName(QStringLiteral("quick-list"));
    setRowWidgets({
        .make = [this](QWidget* parent, const QString& key) { return makeRow(parent, key); },
        .update = [this](QWidget* widget, const QString& key) { updateRow(widget, key); },
        .size = [this](const QString& key) { return rowSize(key); },
    });
}

void QuickRowList::setContent(const QList<QString>& keys, bool hasMore, QuickRowsContent content)
{
    // Compared before the move below, which replaces the old content. The callbacks read
    // m_content, so it must be in place before setKeys runs.
    const bool shapeChanged = content.cards != m_content.cards || content.columns != m_content.columns;
    m_content = std::move(content);
    if (shapeChanged) {
        // Another layout: every row gets the widget of the new shape.
        setKeys({}, false);
        setSpacing(m_content.cards ? kCardGap / 2 : 0);
        setUniformItemSizes(!m_content.cards);
    }
    setKeys(keys, hasMore);
    refreshRows();
}

void QuickRowList::setMargins(int start, int end, int bottom)
{
    setViewportMargins(start, 0, end, bottom);
}

// A viewport of 800 with columns needing 1000 gives 1000, so the table runs past the viewport;
// with columns needing 600 it gives 800.
int QuickRowList::tableWidth() const
{
    return std::max(viewport()->width(), int(quickMinTableWidth(m_content.columns)));
}

QWidget* QuickRowList::makeRow(QWidget* parent, const QString& key)
{
    const QuickRowView view = m_content.viewOf ? m_content.viewOf(key) : blankView(key);
    if (m_content.cards) {
        auto* card = new QuickCard(
            view, m_content.env, m_content.expanded.contains(key),
            [this, key] {
                // Looks the callback up at the click, so a card kept across setContent calls the
                // current one.
                if (m_content.toggle)
                    m_content.toggle(key);
            },
            parent);
        const int height = card->cardHeight();
        if (m_cardHeights.value(key, kCardEstimate) != height) {
            // The view asked for the size before the card existed: it asks again next turn.
            QTimer::singleShot(0, this, [this, key] { rowResized(key); });
        }
        m_cardHeights.insert(key, height);
        return card;
    }
    return new QuickGridRow(view, m_content.columns, m_content.env, parent);
}

void QuickRowList::updateRow(QWidget* editor, const QString& key)
{
    const QuickRowView view = m_content.viewOf ? m_content.viewOf(key) : blankView(key);
    if (auto* card = qobject_cast<QuickCard*>(editor)) {
        card->setRow(view, m_content.env, m_content.expanded.contains(key));
        const int height = card->cardHeight();
        // The default of -1 makes a height not yet cached count as changed.
        if (m_cardHeights.value(key, -1) != height) {
            m_cardHeights.insert(key, height);
            rowResized(key);
        }
    } else if (auto* row = qobject_cast<QuickGridRow*>(editor)) {
        row->setRow(view, m_content.columns, m_content.env);
    }
}

QSize QuickRowList::rowSize(const QString& key) const
{
    // An empty key stands for the next page's item. In a viewport of 400 a card is 392 wide, and
    // 190 high until its real height is cached.
    const bool row = !key.isEmpty();
    if (m_content.cards)
        return { viewport()->width() - kCardGap, row ? m_cardHeights.value(key, kCardEstimate) : kNextPageHeight };
    return { tableWidth(), row ? kGridRowHeight : kNextPageHeight };
}

void QuickRowList::reveal(const QString& key)
{
    ui::WidgetRowList::reveal(key, m_content.cards ? 96 : 64);
}

} // namespace tarlex::quick_list
