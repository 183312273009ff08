#include "features/offers/view/offer_pick_list.h"

#include "ui/responsive.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QKeyEvent>
#include <QPainter>

namespace tarlex::offers {

OfferPickModel::OfferPickModel(OfferPickReader reader, QObject* parent)
    : QAbstractListModel(parent)
    , m_reader(std::move(reader))
{
}

void OfferPickModel::setPresenter(
    std::function<OfferPickTexts(const ProductListItem&)> texts, std::function<bool(const QString&)> checked)
{
    m_texts = std::move(texts);
    m_checked = std::move(checked);
    refreshRows();
}

void OfferPickModel::setFilter(const QString& query, const std::optional<QString>& categoryId)
{
    beginResetModel();
    m_query = query;
    m_categoryId = categoryId;
    m_items.clear();
    m_atEnd = false;
    m_pagesRead = 0;
    endResetModel();
    fetchMore({});
}

void OfferPickModel::refreshRows()
{
    if (!m_items.empty())
        Q_EMIT dataChanged(index(0), index(int(m_items.size()) - 1));
}

int OfferPickModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant OfferPickModel::data(const QModelIndex& index, int role) const
{
    const ProductListItem* item = itemAt(index.row());
    if (!item)
        return {};
    switch (role) {
    case IdRole:
        return item->product.id;
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return m_texts ? m_texts(*item).name : item->product.id;
    case SublineRole:
        return m_texts ? m_texts(*item).subline : QString();
    case HighlightRole:
        return m_texts ? m_texts(*item).highlighted : false;
    case CheckedRole:
        return m_checked && m_checked(item->product.id);
    case Qt::CheckStateRole:
        return (m_checked && m_checked(item->product.id)) ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

bool OfferPickModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_atEnd;
}

void OfferPickModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || m_atEnd || !m_reader)
        return;
    const std::optional<ProductPageKey> after
        = m_items.empty() ? std::nullopt : std::optional<ProductPageKey>(ProductPageKey::of(m_items.back()));
    std::vector<ProductListItem> page;
    try {
        page = m_reader(m_query, m_categoryId, after, kPageSize);
    } catch (const std::exception&) {
        // A read that fails ends the list here; the next filter change reads again.
        m_atEnd = true;
        return;
    }
    ++m_pagesRead;
    if (int64_t(page.size()) < kPageSize)
        m_atEnd = true;
    if (page.empty())
        return;
    beginInsertRows({}, int(m_items.size()), int(m_items.size() + page.size()) - 1);
    for (ProductListItem& item : page)
        m_items.push_back(std::move(item));
    endInsertRows();
}

const ProductListItem* OfferPickModel::itemAt(int row) const
{
    return row >= 0 && row < int(m_items.size()) ? &m_items[size_t(row)] : nullptr;
}

int OfferPickModel::rowOf(const QString& productId) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].product.id == productId)
            return int(i);
    }
    return -1;
}

void OfferPickDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ui::TarlexTheme& theme = ui::themeOf(option.widget);
    const auto& palette = theme.palette();
    const Qt::LayoutDirection direction = option.direction;
    const QRect r = option.rect.adjusted(0, 2, 0, -2);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(palette.border, 1));
    painter->setBrush((option.state & QStyle::State_HasFocus) ? palette.accent : palette.card);
    painter->drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);

    const bool checked = index.data(OfferPickModel::CheckedRole).toBool();
    const int box = 20;
    QRect check(r.left() + 14, r.center().y() - box / 2, box, box);
    if (direction == Qt::RightToLeft)
        check.moveRight(r.right() - 14);
    painter->setPen(QPen(checked ? palette.primary : palette.mutedForeground, 2));
    painter->setBrush(checked ? palette.primary : Qt::transparent);
    painter->drawRoundedRect(QRectF(check).adjusted(1, 1, -1, -1), 4, 4);
    if (checked) {
        painter->setPen(QPen(palette.primaryForeground, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF a(check.left() + 5, check.center().y());
        const QPointF b(check.left() + 9, check.bottom() - 5);
        const QPointF c(check.right() - 4, check.top() + 5);
        painter->drawPolyline(QPolygonF({ a, b, c }));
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
    painter->setFont(nameFont);
    painter->setPen(palette.foreground);
    painter->drawText(nameRect, int(align | Qt::AlignVCenter),
        nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, nameRect.width()));
    painter->setFont(subFont);
    painter->setPen(index.data(OfferPickModel::HighlightRole).toBool() ? palette.primary : palette.mutedForeground);
    painter->drawText(subRect, int(align | Qt::AlignVCenter),
        QFontMetrics(subFont).elidedText(
            index.data(OfferPickModel::SublineRole).toString(), Qt::ElideRight, subRect.width()));
    painter->restore();
}

QSize OfferPickDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return { option.rect.width(), kRowHeight };
}

OfferPickView::OfferPickView(OfferPickModel& model, QWidget* parent)
    : QListView(parent)
    , m_model(model)
{
    setModel(&model);
    setItemDelegate(new OfferPickDelegate(this));
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    viewport()->setAutoFillBackground(false);
    setFixedHeight(OfferPickDelegate::kRowHeight * 8);
    connect(this, &QListView::clicked, this,
        [this](const QModelIndex& index) { Q_EMIT toggled(index.data(OfferPickModel::IdRole).toString()); });
}

void OfferPickView::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) && currentIndex().isValid()) {
        Q_EMIT toggled(currentIndex().data(OfferPickModel::IdRole).toString());
        return;
    }
    QListView::keyPressEvent(event);
}

} // namespace tarlex::offers
