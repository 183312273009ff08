#include "features/labels/view/label_rows.h"

#include "features/labels/view/label_product_row.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QPainter>
#include <QPersistentModelIndex>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tarlex::labels {

namespace {

// Limits how many rows syncRows builds in one pass, whatever the view reports. The pass takes one
// row more than this: from row 0 with 500 rows reported, it ends at row 80.
constexpr int kMaxRowsInView = 80;

} // namespace

// A carton pick needs no barcode of the product itself, and neither does a label whose content
// leaves the barcode out.
bool labelRowNeedsBarcode(const LabelProduct& product, const LabelPick& pick, bool barcodeOn)
{
    return barcodeOn && !pick.carton && !product.hasBarcode();
}

// Must agree with what LabelProductRow lays out, since the list reserves exactly this height. An
// unpicked row gets 56, a picked one 56 + 44 = 100, and a picked one that still needs a barcode
// 100 + 76 = 176.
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

// The kit's model holds positions in the product index, not products; the callback captures this
// object and asks roleOf for each value, which is why the class cannot be copied or moved.
LabelRowsModel::LabelRowsModel(const LabelPicks& picks)
    : m_picks(picks)
    , m_model([this](const int32_t& position, int, int role) { return roleOf(position, role); }, {})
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
    // The row list and the index are shared pointers, so these comparisons are cheap and tell
    // whether it is the same list object, not whether the contents are equal. An identity that is
    // not valid yet forces the full path on the first call.
    const bool same = m_model.identity().isValid() && m_rows == m_picks.rows() && m_index == m_picks.index()
        && m_barcodeOn == barcodeOn;
    if (same) {
        // Two passes find the rows to report: those picked now whose height is new or different,
        // and those that were picked last time and no longer are. A newly picked row has no stored
        // height, so -1 never equals its new one.
        std::vector<int> changed;
        for (auto it = heights.constBegin(); it != heights.constEnd(); ++it) {
            if (m_heights.value(it.key(), -1) != it.value())
                changed.push_back(rowOf(it.key()));
        }
        for (auto it = m_heights.constBegin(); it != m_heights.constEnd(); ++it) {
            if (!heights.contains(it.key()))
                changed.push_back(rowOf(it.key()));
        }
        m_heights = std::move(heights);
        // A picked product can be filtered out of the list; rowOf gives -1 for it, and there is no
        // row to report.
        std::erase(changed, -1);
        if (changed.size() > 64) {
            // Measured again as a new list.
            m_model.setRows(++m_list, m_model.rows(), false, false);
            return;
        }
        m_model.announceChanged(ui::rowRangesOf(std::move(changed)), { Qt::SizeHintRole });
        return;
    }
    // Stored before setRows, because roleOf answers from the index and the barcode flag as soon as
    // the view asks about the new rows.
    m_rows = m_picks.rows();
    m_index = m_picks.index();
    m_barcodeOn = barcodeOn;
    m_heights = std::move(heights);
    ui::SharedPages<int32_t> pages;
    if (m_rows && m_index)
        pages.append(m_rows);
    m_model.setRows(++m_list, std::move(pages), false, false);
}

QVariant LabelRowsModel::roleOf(int32_t position, int role) const
{
    if (!m_index)
        return {};
    const LabelProduct& product = m_index->at(position);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return pickI18n(product.nameI18n, QString());
    case kIdRole:
        return product.id;
    case Qt::SizeHintRole:
        return QSize(0, labelRowHeight(product, m_picks.pick(product.id), m_barcodeOn));
    default:
        return {};
    }
}

// Null without an index or for a row the model has no item for. The pointer goes into the shared
// index, so it must not be kept past the next refresh, which may replace that index.
const LabelProduct* LabelRowsModel::productAt(int row) const
{
    const int32_t* position = m_index ? m_model.itemAt(row) : nullptr;
    return position ? &m_index->at(*position) : nullptr;
}

// Searches the filtered rows from the start, so the cost grows with the list; callers use it for
// single products, not for every row. A product that is unknown or filtered out gives -1.
int LabelRowsModel::rowOf(const QString& productId) const
{
    if (!m_index || !m_rows)
        return -1;
    const int32_t position = m_index->positionOf(productId);
    const auto it = std::find(m_rows->begin(), m_rows->end(), position);
    return position < 0 || it == m_rows->end() ? -1 : int(it - m_rows->begin());
}

LabelRowDelegate::LabelRowDelegate(const LabelRowsModel& rows, const LabelPicks& picks, QObject* parent)
    : ui::ListItemDelegate(parent)
    , m_rows(rows)
    , m_picks(picks)
{
}

// Uses the same function and the same barcode flag as the model's size hint, so the two agree. A
// row without a product takes no space.
double LabelRowDelegate::itemHeight(ui::ListForm, const QModelIndex& index, double) const
{
    const LabelProduct* product = m_rows.productAt(index.row());
    return product ? labelRowHeight(*product, m_picks.pick(product->id), m_rows.barcodeOn()) : 0;
}

void LabelRowDelegate::paintSurface(QPainter& painter, const ui::ListItemPaint& item, const QModelIndex& index) const
{
    // The row's widgets cover it as soon as the view has built them; until then its place
    // shows the card colour and its line, so that fast scrolling shows no gaps.
    const ui::TarlexPalette& palette = item.theme->palette();
    const QRect rect = item.rect.toRect();
    painter.fillRect(rect, palette.card);
    const LabelProduct* product = m_rows.productAt(index.row());
    if (product && m_picks.pick(product->id)) {
        // The same row is tinted when picked, so that its state can be seen before its widgets
        // exist.
        QColor tint = palette.primary;
        tint.setAlphaF(0.08);
        painter.fillRect(rect, tint);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(palette.border);
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
}

LabelRowsView::LabelRowsView(const LabelPicks& picks, LabelRowContext context, QWidget* parent)
    : QWidget(parent)
    , m_picks(picks)
    , m_context(std::move(context))
    , m_model(std::make_unique<LabelRowsModel>(picks))
    , m_list(ui::rowList(this))
{
    setObjectName(QStringLiteral("label-rows"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_list);
    setFocusProxy(m_list);
    m_list->setItemDelegate(new LabelRowDelegate(*m_model, picks, m_list));
    m_list->setModel(&m_model->model());
    // Scrolling, new rows and rows of another height change the rows in view.
    QAbstractItemModel* model = &m_model->model();
    // One handler serves every signal: it just queues a pass, and the pass reads the current state
    // of the list instead of the details of the signal.
    const auto sync = [this] { syncRows(); };
    connect(m_list, &ui::AdaptiveListView::contentScrolled, this, sync);
    connect(model, &QAbstractItemModel::modelReset, this, sync);
    connect(model, &QAbstractItemModel::dataChanged, this, sync);
    connect(model, &QAbstractItemModel::rowsInserted, this, sync);
    connect(model, &QAbstractItemModel::rowsRemoved, this, sync);
}

void LabelRowsView::refresh(LabelRowContext context)
{
    m_context = std::move(context);
    // The model reports rows whose height changed, so a new language or price may leave it silent;
    // the sync is therefore also asked for here.
    m_model->refresh(m_context.barcodeOn);
    syncRows();
}

QWidget* LabelRowsView::rowWidget(const QString& productId) const
{
    const int row = m_model->rowOf(productId);
    return row < 0 ? nullptr : m_list->indexWidget(m_model->model().index(row));
}

void LabelRowsView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    syncRows();
}

void LabelRowsView::syncRows()
{
    // Once per turn: scrolling, layout and refreshes come in bursts.
    if (m_syncQueued)
        return;
    m_syncQueued = true;
    // With the view as context object, the call is dropped if the view is destroyed first. The
    // flag is cleared before the work, so a signal raised during the pass queues another one.
    QTimer::singleShot(0, this, [this] {
        m_syncQueued = false;
        // With nothing in view, first becomes the row count and last -1: every built row falls
        // outside the range and the loop below does not run.
        const auto [inView, shown] = m_list->itemsInView();
        // Never more rows than a screen can hold.
        const int first = shown > 0 ? inView : m_model->rowCount();
        const int last = shown > 0 ? inView + std::min(shown, kMaxRowsInView + 1) - 1 : -1;
        // Rows out of view let go of their widgets.
        std::vector<QPersistentModelIndex> kept;
        for (const QPersistentModelIndex& built : m_built) {
            // A persistent index turns invalid when its row is removed or the model is reset, and
            // then there is no row left to clear.
            if (!built.isValid())
                continue;
            if (built.row() >= first && built.row() <= last)
                kept.push_back(built);
            else
                m_list->setIndexWidget(built, nullptr);
        }
        m_built = std::move(kept);
        for (int row = first; row <= last; ++row) {
            const QModelIndex index = m_model->model().index(row);
            const LabelProduct* product = m_model->productAt(row);
            const LabelPick* pick = m_picks.pick(product->id);
            const QString shape = LabelProductRow::shapeOf(*product, pick, m_context);
            auto* existing = dynamic_cast<LabelProductRow*>(m_list->indexWidget(index));
            // A widget is kept when it was built for the same shape and product; then just its
            // copies are updated, which leaves the row's controls standing. Anything else gets a
            // new widget.
            if (existing && existing->shape() == shape && existing->objectName().endsWith(product->id)) {
                existing->setCopies(pick ? pick->qty : 1);
                continue;
            }
            // A row that already had a widget is in the list of built rows, and adding it again
            // would make a duplicate entry.
            if (!existing)
                m_built.emplace_back(index);
            m_list->setIndexWidget(index, new LabelProductRow(*product, pick, m_context, m_list->viewport()));
        }
    });
}

} // namespace tarlex::labels
