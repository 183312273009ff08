/*
 * Paints the rows of a category or brand list and turns clicks into open and move requests.
 * CatalogGroupRows holds the items and the mode, and the delegate reads both through a reference
 * at each paint and click. Positions are worked out as if the row ran left to right and then
 * mirrored; moveButtonRect serves painting, clicks and tooltips alike, so they agree on where the
 * buttons are. The list changes no order itself but reports the row and direction to the caller.
 */
#include "features/catalog/view/catalog_group_list.h"

#include "features/catalog/face/catalog_row_frame.h"
#include "ui/catalogue.h"
#include "ui/controls/category_colors.h"
#include "ui/fonts.h"
#include "ui/kit_icons.h"
#include "ui/lists/adaptive_list_view.h"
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
    // Keeps the distance to the edge: in a frame from 0 to 99, a box from 16 to 27 moves to 72 to
    // 83, again 16 from its side.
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
    // createLine gives an invalid line once the text is used up, so a short name leaves the loop
    // after one line.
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
        // The text's own direction orders its characters, while the row's direction picks the side
        // it is aligned to; AlignAbsolute keeps Qt from swapping that side again.
        const int force
            = option.textDirection() == Qt::RightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
        // Word wrap does not split a single long word, so a line can still be wider than the box
        // and is cut here.
        painter.drawText(lineBox,
            int(Qt::AlignVCenter | Qt::AlignAbsolute | (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft))
                | force,
            metrics.elidedText(line, Qt::ElideRight, box.width()));
        y += lineHeight;
    }
}

} // namespace

CatalogGroupRows::CatalogGroupRows()
    : m_model(
        [](const CatalogGroupItem& item, int role) -> QVariant {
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
        },
        [](const CatalogGroupItem& item) { return item.id; })
{
}

void CatalogGroupRows::setMode(const CatalogGroupMode& mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    // The mode lies beside the items, so changing it alters no row; the announcement is what tells
    // the view to show them anew.
    m_model.announceAll();
}

// Nothing can move while saving is set. With three rows, row 0 cannot go up (target -1) and row 2
// cannot go down (target 3); a row outside the list is refused too.
bool CatalogGroupRows::canMove(int row, int delta) const
{
    if (!m_mode.reorder || m_mode.saving)
        return false;
    const int target = row + delta;
    const int count = int(items().size());
    return row >= 0 && row < count && target >= 0 && target < count;
}

CatalogGroupDelegate::CatalogGroupDelegate(const CatalogGroupRows& rows, QObject* parent)
    : ui::ListItemDelegate(parent)
    , m_rows(rows)
{
}

// The same for each row, since names are held to two lines; the gap between rows is part of the
// item's height.
double CatalogGroupDelegate::itemHeight(ui::ListForm, const QModelIndex&, double) const
{
    return ui::kCatalogRowMinHeight + ui::kCatalogRowGap;
}

// The buttons touch, up before down, with the end padding after them. In a frame from 0 to 399,
// down covers 344 to 387 and up starts at 300; right to left, down starts at 12 and up at 56.
QRect CatalogGroupDelegate::moveButtonRect(const QRect& item, int delta, Qt::LayoutDirection direction)
{
    const QRect frame = ui::catalogRowFrameRect(item).toRect();
    const int top = frame.top() + (frame.height() - kMoveButtonSize) / 2;
    const int downLeft = frame.right() - kEndPadding - kMoveButtonSize + 1;
    const int left = delta < 0 ? downLeft - kMoveButtonSize : downLeft;
    return visual(direction, frame, QRect(left, top, kMoveButtonSize, kMoveButtonSize));
}

void CatalogGroupDelegate::paintSurface(QPainter& painter, const ui::ListItemPaint& item, const QModelIndex&) const
{
    ui::paintCatalogRowFrame(painter, item.rect.toRect(), item.theme->palette(), m_rows.tappable() && item.hovered);
}

void CatalogGroupDelegate::paintContent(
    QPainter& painter, const ui::ListItemPaint& paint, const QModelIndex& index) const
{
    const CatalogGroupItem* shown = m_rows.model().itemAt(index.row());
    if (!shown)
        return;
    const CatalogGroupItem& item = *shown;
    const CatalogGroupMode& mode = m_rows.mode();
    const ui::TarlexTheme& theme = *paint.theme;
    const ui::TarlexPalette& palette = theme.palette();
    const Qt::LayoutDirection direction = paint.direction;
    const QRect rect = paint.rect.toRect();
    const QRect frame = ui::catalogRowFrameRect(rect).toRect();

    // start and end close in on the name from both sides as each part takes its room. Both stay in
    // left-to-right coordinates; visual() mirrors a box when it is drawn.
    int start = frame.left() + kStartPadding;
    if (item.colorCode) {
        const QRect dot(start, frame.center().y() - kDotSize / 2, kDotSize, kDotSize);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ui::parseHexColor(item.colorCode));
        painter.drawEllipse(visual(direction, frame, dot));
        start += kDotSize + kGap;
    }

    int end = frame.right() - kEndPadding;
    if (mode.reorder) {
        for (int delta : { -1, 1 }) {
            const QRect button = moveButtonRect(rect, delta, direction);
            const bool enabled = m_rows.canMove(index.row(), delta);
            painter.setFont(ui::iconFont(20));
            painter.setPen(enabled ? palette.foreground : ui::withAlpha(palette.mutedForeground, 0.4));
            painter.drawText(button, Qt::AlignCenter,
                ui::iconText(delta < 0 ? ui::icons::chevronUp.codePoint : ui::icons::chevronDown.codePoint));
        }
        // Asked for left to right even in a mirrored row, because end is a left-to-right
        // coordinate; the up button is the one nearer the name.
        end = moveButtonRect(rect, -1, Qt::LeftToRight).left() - kGap;
    } else {
        if (mode.canWrite) {
            const QRect chevron(end - kChevronWidth + 1, frame.top(), kChevronWidth, frame.height());
            painter.setFont(ui::iconFont(18));
            painter.setPen(palette.mutedForeground);
            painter.drawText(visual(direction, frame, chevron), Qt::AlignCenter,
                ui::iconText(direction == Qt::RightToLeft ? ui::icons::chevronLeft.codePoint
                                                          : ui::icons::chevronRight.codePoint));
            end -= kChevronWidth + 8;
        }
        // The count is written left to right in every language.
        const QFont countFont = theme.text().bodySmall.font();
        const QString count = ui::catalogueOf(paint.widget).catalogProductsCount(item.count);
        const int countWidth = QFontMetrics(countFont).horizontalAdvance(count) + 2;
        const QRect countBox(end - countWidth + 1, frame.top(), countWidth, frame.height());
        painter.setFont(countFont);
        painter.setPen(palette.mutedForeground);
        painter.drawText(visual(direction, frame, countBox), int(Qt::AlignVCenter | Qt::AlignRight), count);
        end -= countWidth + kGap;
    }

    // In a narrow row a long count can push end before start; the width then becomes 0 instead of
    // negative.
    const QRect nameBox(start, frame.top() + 4, std::max(0, end - start), frame.height() - 8);
    painter.setPen(palette.foreground);
    drawName(painter, visual(direction, frame, nameBox), item.name, theme.text().bodyMedium.font(), direction);
}

// In reorder mode a mouse release on a button is answered here and not passed on, even when the
// button cannot move its row. Other events go to the base class.
bool CatalogGroupDelegate::editorEvent(
    QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (!m_rows.mode().reorder || event->type() != QEvent::MouseButtonRelease)
        return ui::ListItemDelegate::editorEvent(event, model, option, index);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    for (int delta : { -1, 1 }) {
        if (moveButtonRect(option.rect, delta, option.direction).contains(mouse->position().toPoint())) {
            if (m_rows.canMove(index.row(), delta))
                Q_EMIT moveRequested(index.row(), delta);
            return true;
        }
    }
    return ui::ListItemDelegate::editorEvent(event, model, option, index);
}

// Also names a button that is disabled at the moment, as canMove is not asked.
bool CatalogGroupDelegate::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (m_rows.mode().reorder && event->type() == QEvent::ToolTip) {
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
    return ui::ListItemDelegate::helpEvent(event, view, option, index);
}

// The delegate, the view and the click handler all refer to rows without owning it, so rows must
// outlive the list. opened is called without a test and must hold a function, while an empty
// moveRequested is simply not connected.
ui::AdaptiveListView* catalogGroupList(CatalogGroupRows& rows, std::function<void(int row)> opened,
    std::function<void(int row, int delta)> moveRequested, QWidget* parent)
{
    ui::AdaptiveListView* list = ui::fittedRowList(parent);
    // The list is its parent and deletes it, as setItemDelegate does not take ownership.
    auto* delegate = new CatalogGroupDelegate(rows, list);
    list->setItemDelegate(delegate);
    list->setModel(&rows.model());
    if (moveRequested)
        QObject::connect(delegate, &CatalogGroupDelegate::moveRequested, list, std::move(moveRequested));
    QObject::connect(
        list, &QAbstractItemView::clicked, list, [&rows, opened = std::move(opened)](const QModelIndex& index) {
            // Checked at the click, not at the connection, so a later change of mode takes effect;
            // in reorder mode a release on a button opens nothing.
            if (rows.tappable() && index.isValid())
                opened(index.row());
        });
    return list;
}

CatalogGroupDelegate* catalogGroupDelegate(const ui::AdaptiveListView& list)
{
    return qobject_cast<CatalogGroupDelegate*>(list.itemDelegate());
}

QRect catalogMoveButtonRect(const ui::AdaptiveListView& list, int row, int delta)
{
    return CatalogGroupDelegate::moveButtonRect(
        list.visualRect(list.model()->index(row, 0)), delta, list.layoutDirection());
}

} // namespace tarlex::catalog
