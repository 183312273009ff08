#include "features/catalog/view/catalog_group_list.h"

#include "ui/catalog/catalog_row_frame.h"
#include "ui/catalog/category_colors.h"
#include "ui/catalogue.h"
#include "ui/fonts.h"
#include "ui/kit_icons.h"
#include "ui/tarlex_theme.h"
#include "ui/text_direction.h"
#include "ui/theme_scope.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>

namespace tarlex::catalog {

namespace {

constexpr int kStartPadding = 16;
constexpr int kEndPadding = 12;
constexpr int kGap = 12;
constexpr int kChevronWidth = 20;
constexpr int kNameLines = 2;

// The LTR rectangle `r` of the frame, placed at the mirrored side in a right-to-left row.
QRect visual(Qt::LayoutDirection direction, const QRect& frame, const QRect& r)
{
    if (direction == Qt::LeftToRight)
        return r;
    return QRect(frame.left() + frame.right() - r.right(), r.top(), r.width(), r.height());
}

// At most two lines broken between words, the last one cut with an ellipsis; an Arabic name
// in a Latin list keeps its own direction and the Arabic face.
void drawName(
    QPainter& painter, const QRect& box, const QString& text, const QFont& baseFont, Qt::LayoutDirection direction)
{
    const QFont font = ui::fontForText(baseFont, text);
    const QFontMetricsF metrics(font);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(ui::lineDirection(text, direction));
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    std::vector<QString> lines;
    int consumed = 0;
    while (int(lines.size()) < kNameLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(box.width());
        lines.push_back(text.mid(line.textStart(), line.textLength()).trimmed());
        consumed = line.textStart() + line.textLength();
    }
    layout.endLayout();
    if (!lines.empty() && consumed < text.size())
        lines.back() = metrics.elidedText(lines.back() + text.mid(consumed), Qt::ElideRight, box.width());
    const double lineHeight = metrics.height();
    double y = box.center().y() - lineHeight * double(lines.size()) / 2;
    painter.setFont(font);
    for (const QString& line : lines) {
        const QRectF lineBox(box.left(), y, box.width(), lineHeight);
        const int force
            = option.textDirection() == Qt::RightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
        painter.drawText(lineBox,
            int(Qt::AlignVCenter | Qt::AlignAbsolute | (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft))
                | force,
            metrics.elidedText(line, Qt::ElideRight, box.width()));
        y += lineHeight;
    }
}

QString countText(const QStyleOptionViewItem& option, int64_t count)
{
    return ui::catalogueOf(option.widget).catalogProductsCount(count);
}

} // namespace

CatalogGroupListModel::CatalogGroupListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int CatalogGroupListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant CatalogGroupListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_items.size()))
        return {};
    const CatalogGroupItem& item = m_items[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return item.name;
    case IdRole:
        return item.id;
    case ColorRole:
        return item.colorCode ? QVariant(*item.colorCode) : QVariant();
    case CountRole:
        return QVariant::fromValue<qlonglong>(item.count);
    default:
        return {};
    }
}

void CatalogGroupListModel::setItems(std::vector<CatalogGroupItem> items)
{
    const bool sameIds = items.size() == m_items.size()
        && std::equal(items.begin(), items.end(), m_items.begin(),
            [](const CatalogGroupItem& a, const CatalogGroupItem& b) { return a.id == b.id; });
    if (!sameIds) {
        beginResetModel();
        m_items = std::move(items);
        endResetModel();
        return;
    }
    for (size_t row = 0; row < items.size(); ++row) {
        if (items[row] == m_items[row])
            continue;
        m_items[row] = std::move(items[row]);
        const QModelIndex changed = index(int(row));
        Q_EMIT dataChanged(changed, changed);
    }
}

void CatalogGroupListModel::setMode(const CatalogGroupMode& mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    if (!m_items.empty())
        Q_EMIT dataChanged(index(0), index(int(m_items.size()) - 1));
}

bool CatalogGroupListModel::canMove(int row, int delta) const
{
    if (!m_mode.reorder || m_mode.saving)
        return false;
    const int target = row + delta;
    return row >= 0 && row < int(m_items.size()) && target >= 0 && target < int(m_items.size());
}

CatalogGroupDelegate::CatalogGroupDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

QSize CatalogGroupDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return { option.rect.width(), ui::kCatalogRowMinHeight + ui::kCatalogRowGap };
}

QRect CatalogGroupDelegate::moveButtonRect(const QRect& item, int delta, Qt::LayoutDirection direction)
{
    const QRect frame = ui::catalogRowFrameRect(item).toRect();
    const int top = frame.top() + (frame.height() - kMoveButtonSize) / 2;
    const int downLeft = frame.right() - kEndPadding - kMoveButtonSize + 1;
    const int left = delta < 0 ? downLeft - kMoveButtonSize : downLeft;
    return visual(direction, frame, QRect(left, top, kMoveButtonSize, kMoveButtonSize));
}

void CatalogGroupDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const CatalogGroupListModel*>(index.model());
    if (!model)
        return;
    const CatalogGroupItem& item = model->items()[size_t(index.row())];
    const CatalogGroupMode& mode = model->mode();
    const ui::TarlexTheme& theme = ui::themeOf(option.widget);
    const ui::TarlexPalette& palette = theme.palette();
    const Qt::LayoutDirection direction = option.direction;
    const bool hovered = model->tappable() && (option.state & QStyle::State_MouseOver);
    ui::paintCatalogRowFrame(*painter, option.rect, palette, hovered);
    const QRect frame = ui::catalogRowFrameRect(option.rect).toRect();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    int start = frame.left() + kStartPadding;
    if (item.colorCode) {
        const QRect dot(start, frame.center().y() - kDotSize / 2, kDotSize, kDotSize);
        painter->setPen(Qt::NoPen);
        painter->setBrush(ui::parseHexColor(item.colorCode));
        painter->drawEllipse(visual(direction, frame, dot));
        start += kDotSize + kGap;
    }

    int end = frame.right() - kEndPadding;
    if (mode.reorder) {
        for (int delta : { -1, 1 }) {
            const QRect button = moveButtonRect(option.rect, delta, direction);
            const bool enabled = model->canMove(index.row(), delta);
            painter->setFont(ui::iconFont(20));
            painter->setPen(enabled ? palette.foreground : ui::withAlpha(palette.mutedForeground, 0.4));
            painter->drawText(button, Qt::AlignCenter,
                ui::iconText(delta < 0 ? ui::icons::chevronUp.codePoint : ui::icons::chevronDown.codePoint));
        }
        end = moveButtonRect(option.rect, -1, Qt::LeftToRight).left() - kGap;
    } else {
        if (mode.canWrite) {
            const QRect chevron(end - kChevronWidth + 1, frame.top(), kChevronWidth, frame.height());
            painter->setFont(ui::iconFont(18));
            painter->setPen(palette.mutedForeground);
            painter->drawText(visual(direction, frame, chevron), Qt::AlignCenter,
                ui::iconText(direction == Qt::RightToLeft ? ui::icons::chevronLeft.codePoint
                                                          : ui::icons::chevronRight.codePoint));
            end -= kChevronWidth + 8;
        }
        // The count is written left to right in every language.
        const QFont countFont = theme.text().bodySmall.font();
        const QString count = countText(option, item.count);
        const int countWidth = QFontMetrics(countFont).horizontalAdvance(count) + 2;
        const QRect countBox(end - countWidth + 1, frame.top(), countWidth, frame.height());
        painter->setFont(countFont);
        painter->setPen(palette.mutedForeground);
        painter->drawText(visual(direction, frame, countBox), int(Qt::AlignVCenter | Qt::AlignRight), count);
        end -= countWidth + kGap;
    }

    const QRect nameBox(start, frame.top() + 4, std::max(0, end - start), frame.height() - 8);
    painter->setPen(palette.foreground);
    drawName(*painter, visual(direction, frame, nameBox), item.name, theme.text().bodyMedium.font(), direction);
    painter->restore();
}

bool CatalogGroupDelegate::editorEvent(
    QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const auto* groups = qobject_cast<const CatalogGroupListModel*>(model);
    if (!groups || !groups->mode().reorder || event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    for (int delta : { -1, 1 }) {
        if (moveButtonRect(option.rect, delta, option.direction).contains(mouse->position().toPoint())) {
            if (groups->canMove(index.row(), delta))
                Q_EMIT moveRequested(index.row(), delta);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool CatalogGroupDelegate::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const auto* groups = qobject_cast<const CatalogGroupListModel*>(index.model());
    if (groups && groups->mode().reorder && event->type() == QEvent::ToolTip) {
        const AppLocalizations t = ui::catalogueOf(view);
        const QString name = index.data(Qt::DisplayRole).toString();
        for (int delta : { -1, 1 }) {
            if (moveButtonRect(option.rect, delta, option.direction).contains(event->pos())) {
                QToolTip::showText(event->globalPos(),
                    delta < 0 ? t.catalogCategoriesMoveUp(name) : t.catalogCategoriesMoveDown(name), view);
                return true;
            }
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

CatalogGroupListView::CatalogGroupListView(CatalogGroupListModel& model, QWidget* parent)
    : QListView(parent)
    , m_model(model)
    , m_delegate(new CatalogGroupDelegate(this))
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    setModel(&model);
    setItemDelegate(m_delegate);
    connect(m_delegate, &CatalogGroupDelegate::moveRequested, this, &CatalogGroupListView::moveRequested);
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (m_model.tappable() && index.isValid())
            Q_EMIT opened(index.row());
    });
    connect(&model, &QAbstractItemModel::modelReset, this, &CatalogGroupListView::fitHeight);
    connect(&model, &QAbstractItemModel::rowsInserted, this, &CatalogGroupListView::fitHeight);
    connect(&model, &QAbstractItemModel::rowsRemoved, this, &CatalogGroupListView::fitHeight);
    connect(&model, &QAbstractItemModel::dataChanged, viewport(), [this] { viewport()->update(); });
    fitHeight();
}

QRect CatalogGroupListView::moveButtonRect(int row, int delta) const
{
    return CatalogGroupDelegate::moveButtonRect(visualRect(m_model.index(row)), delta, layoutDirection());
}

void CatalogGroupListView::fitHeight()
{
    setFixedHeight(m_model.rowCount() * (ui::kCatalogRowMinHeight + ui::kCatalogRowGap));
}

} // namespace tarlex::catalog
