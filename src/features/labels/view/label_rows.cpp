#include "features/labels/view/label_rows.h"

#include "features/labels/view/label_product_row.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QPainter>
#include <QPersistentModelIndex>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace tarlex::labels {

namespace {

constexpr int kMaxRowsInView = 80;

} // namespace

bool labelRowNeedsBarcode(const LabelProduct& product, const LabelPick& pick, bool barcodeOn)
{
    return barcodeOn && !pick.carton && !product.hasBarcode();
}

int labelRowHeight(const LabelProduct& product, const LabelPick* pick, bool barcodeOn)
{
    int height = 56;
    if (pick) {
        height += 44;
        if (labelRowNeedsBarcode(product, *pick, barcodeOn))
            height += 76;
    }
    return height;
}

LabelRowsModel::LabelRowsModel(const LabelPicks& picks, QObject* parent)
    : QAbstractListModel(parent)
    , m_picks(picks)
{
}

void LabelRowsModel::refresh(bool barcodeOn)
{
    // The heights of the chosen rows now; a row whose height changed is measured again, and
    // only that row, so that a pick in a list of a million rows lays out one row.
    QHash<QString, int> heights;
    if (m_picks.index()) {
        for (const QString& id : m_picks.order()) {
            const int32_t position = m_picks.index()->positionOf(id);
            if (position >= 0)
                heights.insert(id, labelRowHeight(m_picks.index()->at(position), m_picks.pick(id), barcodeOn));
        }
    }
    const bool same = m_rows == m_picks.rows() && m_index == m_picks.index() && m_barcodeOn == barcodeOn;
    if (same) {
        std::vector<QString> changed;
        for (auto it = heights.constBegin(); it != heights.constEnd(); ++it) {
            if (m_heights.value(it.key(), -1) != it.value())
                changed.push_back(it.key());
        }
        for (auto it = m_heights.constBegin(); it != m_heights.constEnd(); ++it) {
            if (!heights.contains(it.key()))
                changed.push_back(it.key());
        }
        m_heights = std::move(heights);
        if (changed.size() > 64) {
            beginResetModel();
            endResetModel();
            return;
        }
        for (const QString& id : changed) {
            const int row = rowOf(id);
            if (row >= 0)
                Q_EMIT dataChanged(index(row), index(row), { Qt::SizeHintRole });
        }
        return;
    }
    beginResetModel();
    m_rows = m_picks.rows();
    m_index = m_picks.index();
    m_barcodeOn = barcodeOn;
    m_heights = std::move(heights);
    endResetModel();
}

const LabelProduct* LabelRowsModel::productAt(int row) const
{
    if (!m_index || !m_rows || row < 0 || row >= int(m_rows->size()))
        return nullptr;
    return &m_index->at((*m_rows)[size_t(row)]);
}

int LabelRowsModel::rowOf(const QString& productId) const
{
    if (!m_index || !m_rows)
        return -1;
    const int32_t position = m_index->positionOf(productId);
    const auto it = std::find(m_rows->begin(), m_rows->end(), position);
    return position < 0 || it == m_rows->end() ? -1 : int(it - m_rows->begin());
}

int LabelRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_rows || !m_index ? 0 : int(m_rows->size());
}

QVariant LabelRowsModel::data(const QModelIndex& index, int role) const
{
    const LabelProduct* product = productAt(index.row());
    if (!product)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return pickI18n(product->nameI18n, QString());
    case kIdRole:
        return product->id;
    case Qt::SizeHintRole:
        return QSize(0, labelRowHeight(*product, m_picks.pick(product->id), m_barcodeOn));
    default:
        return {};
    }
}

LabelRowDelegate::LabelRowDelegate(const LabelPicks& picks, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_picks(picks)
{
}

void LabelRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The row's widgets cover it as soon as the view has built them; until then its place
    // shows the card colour and its line, so that fast scrolling shows no gaps.
    const ui::TarlexPalette& palette = ui::themeOf(option.widget).palette();
    painter->fillRect(option.rect, palette.card);
    if (m_picks.pick(index.data(LabelRowsModel::kIdRole).toString())) {
        QColor tint = palette.primary;
        tint.setAlphaF(0.08);
        painter->fillRect(option.rect, tint);
    }
    painter->setPen(palette.border);
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
}

QSize LabelRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    return index.data(Qt::SizeHintRole).toSize();
}

LabelRowsView::LabelRowsView(const LabelPicks& picks, LabelRowContext context, QWidget* parent)
    : QListView(parent)
    , m_picks(picks)
    , m_context(std::move(context))
    , m_model(new LabelRowsModel(picks, this))
{
    setObjectName(QStringLiteral("label-rows"));
    setModel(m_model);
    setItemDelegate(new LabelRowDelegate(picks, this));
    setUniformItemSizes(false);
    // A million rows are laid out in batches, so the first rows show at once.
    setLayoutMode(QListView::Batched);
    setBatchSize(500);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void LabelRowsView::refresh(LabelRowContext context)
{
    m_context = std::move(context);
    m_model->refresh(m_context.barcodeOn);
    syncRows();
}

QWidget* LabelRowsView::rowWidget(const QString& productId) const
{
    const int row = m_model->rowOf(productId);
    return row < 0 ? nullptr : indexWidget(m_model->index(row));
}

void LabelRowsView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    syncRows();
}

void LabelRowsView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    syncRows();
}

void LabelRowsView::updateGeometries()
{
    QListView::updateGeometries();
    syncRows();
}

void LabelRowsView::syncRows()
{
    // Once per turn: scrolling, layout and refreshes come in bursts.
    if (m_syncQueued)
        return;
    m_syncQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_syncQueued = false;
        const int count = m_model->rowCount();
        const int height = viewport()->height();
        int first = count;
        int last = -1;
        if (count > 0) {
            const QModelIndex top = indexAt(QPoint(1, 1));
            first = top.isValid() ? top.row() : 0;
            last = first;
            // Rows the batched layout has not placed yet have no rectangle; and never more
            // rows than a screen can hold.
            while (last + 1 < count && last - first < kMaxRowsInView) {
                const QRect next = visualRect(m_model->index(last + 1));
                if (!next.isValid() || next.top() >= height)
                    break;
                ++last;
            }
        }
        // Rows out of view let go of their widgets.
        std::vector<QPersistentModelIndex> kept;
        for (const QPersistentModelIndex& built : m_built) {
            if (!built.isValid())
                continue;
            if (built.row() >= first && built.row() <= last)
                kept.push_back(built);
            else
                setIndexWidget(built, nullptr);
        }
        m_built = std::move(kept);
        for (int row = first; row <= last; ++row) {
            const QModelIndex index = m_model->index(row);
            const LabelProduct* product = m_model->productAt(row);
            const LabelPick* pick = m_picks.pick(product->id);
            const QString shape = LabelProductRow::shapeOf(*product, pick, m_context);
            auto* existing = dynamic_cast<LabelProductRow*>(indexWidget(index));
            if (existing && existing->shape() == shape && existing->objectName().endsWith(product->id)) {
                existing->setCopies(pick ? pick->qty : 1);
                continue;
            }
            if (!existing)
                m_built.emplace_back(index);
            setIndexWidget(index, new LabelProductRow(*product, pick, m_context, viewport()));
        }
    });
}

} // namespace tarlex::labels
