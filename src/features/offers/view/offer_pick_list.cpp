#include "features/offers/view/offer_pick_list.h"

#include "ui/lists/adaptive_list_view.h"
#include "ui/responsive.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QPainter>

namespace tarlex::offers {

OfferPickRows::OfferPickRows(OfferPickReader reader)
    : m_reader(std::move(reader))
    , m_model([this](const ProductListItem& item, int, int role) { return data(item, role); }, [this] { readMore(); })
{
}

void OfferPickRows::setPresenter(
    std::function<OfferPickTexts(const ProductListItem&)> texts, std::function<bool(const QString&)> checked)
{
    m_texts = std::move(texts);
    m_checked = std::move(checked);
    refreshRows();
}

void OfferPickRows::setFilter(const QString& query, const std::optional<QString>& categoryId)
{
    m_query = query;
    m_categoryId = categoryId;
    ++m_filters;
    m_pages = {};
    m_pagesRead = 0;
    publish(false);
    m_model.fetchMore({});
}

void OfferPickRows::publish(bool atEnd)
{
    m_model.setRows(m_filters, m_pages, !atEnd, false);
}

void OfferPickRows::refreshRows()
{
    if (m_model.rowCount() > 0)
        m_model.announceChanged({ { 0, m_model.rowCount() - 1 } });
}

QVariant OfferPickRows::data(const ProductListItem& item, int role) const
{
    switch (role) {
    case IdRole:
        return item.product.id;
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return m_texts ? m_texts(item).name : item.product.id;
    case SublineRole:
        return m_texts ? m_texts(item).subline : QString();
    case HighlightRole:
        return m_texts ? m_texts(item).highlighted : false;
    case CheckedRole:
        return m_checked && m_checked(item.product.id);
    case Qt::CheckStateRole:
        return (m_checked && m_checked(item.product.id)) ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

void OfferPickRows::readMore()
{
    if (!m_reader) {
        publish(true);
        return;
    }
    const std::optional<ProductPageKey> after = m_pages.empty()
        ? std::nullopt
        : std::optional<ProductPageKey>(ProductPageKey::of(m_pages[m_pages.size() - 1]));
    std::vector<ProductListItem> page;
    try {
        page = m_reader(m_query, m_categoryId, after, kPageSize);
    } catch (const std::exception&) {
        // A read that fails ends the list here; the next filter change reads again.
        publish(true);
        return;
    }
    ++m_pagesRead;
    const bool atEnd = int64_t(page.size()) < kPageSize;
    if (!page.empty())
        m_pages.append(std::move(page));
    publish(atEnd);
}

int OfferPickRows::rowOf(const QString& productId) const
{
    for (int64_t row = 0; row < m_pages.size(); ++row) {
        if (m_pages[row].product.id == productId)
            return int(row);
    }
    return -1;
}

void OfferPickDelegate::paintSurface(QPainter& painter, const ui::ListItemPaint& item, const QModelIndex&) const
{
    paintOutlinedCard(painter, item, 2, 10, item.current ? item.theme->palette().accent : QColor());
}

void OfferPickDelegate::paintContent(QPainter& painter, const ui::ListItemPaint& item, const QModelIndex& index) const
{
    const ui::TarlexTheme& theme = *item.theme;
    const auto& palette = theme.palette();
    const Qt::LayoutDirection direction = item.direction;
    const QRect r = item.rect.toRect().adjusted(0, 2, 0, -2);
    const bool checked = index.data(OfferPickRows::CheckedRole).toBool();
    const int box = 20;
    QRect check(r.left() + 14, r.center().y() - box / 2, box, box);
    if (direction == Qt::RightToLeft)
        check.moveRight(r.right() - 14);
    painter.setPen(QPen(checked ? palette.primary : palette.mutedForeground, 2));
    painter.setBrush(checked ? palette.primary : Qt::transparent);
    painter.drawRoundedRect(QRectF(check).adjusted(1, 1, -1, -1), 4, 4);
    if (checked) {
        painter.setPen(QPen(palette.primaryForeground, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF a(check.left() + 5, check.center().y());
        const QPointF b(check.left() + 9, check.bottom() - 5);
        const QPointF c(check.right() - 4, check.top() + 5);
        painter.drawPolyline(QPolygonF({ a, b, c }));
    }

    QRect text = r.adjusted(14 + box + 12, 6, -14, -6);
    if (direction == Qt::RightToLeft)
        text = r.adjusted(14, 6, -(14 + box + 12), -6);
    const Qt::Alignment align = ui::startAlignment(direction);
    const QFont nameFont = theme.text().bodyMedium.font();
    const QFont subFont = theme.text().bodySmall.font();
    const QFontMetrics nameMetrics(nameFont);
    const QRect nameRect(text.left(), text.top(), text.width(), text.height() / 2);
    const QRect subRect(text.left(), text.top() + text.height() / 2, text.width(), text.height() / 2);
    painter.setFont(nameFont);
    painter.setPen(palette.foreground);
    painter.drawText(nameRect, int(align | Qt::AlignVCenter),
        nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, nameRect.width()));
    painter.setFont(subFont);
    painter.setPen(index.data(OfferPickRows::HighlightRole).toBool() ? palette.primary : palette.mutedForeground);
    painter.drawText(subRect, int(align | Qt::AlignVCenter),
        QFontMetrics(subFont).elidedText(
            index.data(OfferPickRows::SublineRole).toString(), Qt::ElideRight, subRect.width()));
}

ui::AdaptiveListView* offerPickList(
    OfferPickRows& rows, std::function<void(const QString& productId)> toggled, QWidget* parent)
{
    ui::AdaptiveListView* list = ui::rowList(parent);
    list->setKeysActivate(true);
    list->viewport()->setAutoFillBackground(false);
    list->setItemDelegate(new OfferPickDelegate(list));
    list->setModel(&rows.model());
    list->setFixedHeight(OfferPickDelegate::kRowHeight * 8);
    const auto toggle = [toggled = std::move(toggled)](
                            const QModelIndex& index) { toggled(index.data(OfferPickRows::IdRole).toString()); };
    QObject::connect(list, &QAbstractItemView::clicked, list, toggle);
    QObject::connect(list, &ui::AdaptiveListView::keyActivated, list, toggle);
    return list;
}

} // namespace tarlex::offers
