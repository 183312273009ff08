/*
 * Paints the category tiles by hand, lays them out in a grid and builds a few small helper
 * widgets. The grid creates its tiles once, in its constructor, and the selected look is fixed
 * then; a click only passes the tile's reference to the callback, so a new selection shows when
 * the owner builds a new grid. The height reported to the parent layout and the placing of the
 * tiles both start from `columnsFor` and the same tile height and gap. They must stay in step, or
 * the last row would be cut off or leave empty room.
 */
#include "features/expenses/face/expense_widgets.h"

#include "ui/controls/icon_circle.h"
#include "ui/fonts.h"
#include "ui/theme_scope.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace tarlex::expenses {

namespace {

constexpr int kTileGap = 8;
constexpr int kTileHeight = 84;

} // namespace

CategoryTile::CategoryTile(CategoryTileContent content, bool selected, QWidget* parent)
    : QAbstractButton(parent)
    , m_content(std::move(content))
    , m_selected(selected)
{
    setObjectName(QStringLiteral("cat-") + m_content.ref);
    setAccessibleName(m_content.name);
    setCheckable(true);
    setChecked(selected);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

QSize CategoryTile::sizeHint() const
{
    return { 96, kTileHeight };
}

QSize CategoryTile::minimumSizeHint() const
{
    return { 60, kTileHeight };
}

void CategoryTile::paintEvent(QPaintEvent*)
{
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const ui::TarlexPalette& palette = theme.palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
    // The look follows `m_selected`, which is set once at construction, and not the button's
    // checked state, which a click toggles.
    if (m_selected) {
        painter.setPen(QPen(palette.primary, 2));
        painter.setBrush(palette.tint(palette.primary));
    } else {
        painter.setPen(QPen(palette.border, 1));
        painter.setBrush(palette.card);
    }
    painter.drawRoundedRect(frame, 12, 12);
    const QColor ink = m_selected ? palette.primary : palette.foreground;
    painter.setPen(ink);
    QFont font = theme.text().bodySmall.font();
    const QFontMetrics metrics(font);
    // Six pixels stay free on each side, matching the x of 6 in the text rectangles below: a tile
    // 96 wide leaves 84 for the text.
    const int textWidth = width() - 12;
    // Two lines at most, the second cut with an ellipsis.
    QString first = m_content.name;
    QString second;
    if (metrics.horizontalAdvance(first) > textWidth) {
        int cut = first.size();
        // Shortens the first line by one character at a time until it fits, but keeps at least one
        // so that the line is never empty.
        while (cut > 1 && metrics.horizontalAdvance(first.left(cut)) > textWidth)
            --cut;
        const int space = first.left(cut).lastIndexOf(QLatin1Char(' '));
        // Steps back to the last space so that a word is not split: if "Office suppl" is all that
        // fits of "Office supplies", the lines become "Office" and "supplies". With no space to
        // break at, the cut stays inside the word.
        if (space > 0)
            cut = space;
        second = metrics.elidedText(first.mid(cut).trimmed(), Qt::ElideRight, textWidth);
        first = first.left(cut);
    }
    // Two lines of a tall script (Arabic, Kurdish) need more room than the tile has below the
    // icon: the block moves up so that the second line is never cut at the tile's edge.
    const int lineHeight = metrics.height();
    // On a tile 84 high with lines of 17, two lines start at min(36, 46) = 36; with lines of 26
    // they start at min(36, 28) = 28. The icon follows the text but stays between 2 and 8 from the
    // top, so these two cases put it at 6 and at 2.
    const int top
        = second.isEmpty() ? std::min(38, height() - 4 - lineHeight) : std::min(36, height() - 4 - 2 * lineHeight);
    painter.setFont(ui::iconFont(20));
    painter.drawText(QRect(0, std::clamp(top - 30, 2, 8), width(), 24), Qt::AlignCenter, ui::iconText(m_content.icon));
    painter.setFont(font);
    painter.drawText(QRect(6, top, textWidth, lineHeight), Qt::AlignHCenter | Qt::AlignTop, first);
    if (!second.isEmpty())
        painter.drawText(QRect(6, top + lineHeight, textWidth, lineHeight), Qt::AlignHCenter | Qt::AlignTop, second);
    if (hasFocus()) {
        painter.setPen(QPen(palette.ring, 2));
        // The brush still holds the tile's fill, and drawing the ring with it would cover the icon
        // and the text.
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(frame, 12, 12);
    }
}

CategoryGrid::CategoryGrid(std::vector<CategoryTileContent> tiles, const QString& selected,
    std::function<void(const QString&)> onTap, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("category-grid"));
    for (CategoryTileContent& content : tiles) {
        // Copied before `content` is moved into the tile, as both the comparison and the click
        // handler still need it. The tiles belong to the grid as its children; `m_tiles` only
        // points at them.
        const QString ref = content.ref;
        auto* tile = new CategoryTile(std::move(content), ref == selected, this);
        connect(tile, &QAbstractButton::clicked, this, [onTap, ref] {
            if (onTap)
                onTap(ref);
        });
        m_tiles.push_back(tile);
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int CategoryGrid::heightForWidth(int width) const
{
    const int columns = columnsFor(width);
    // Rounds up so that a partly filled row counts: 7 tiles at width 420 make (7 + 3) / 4 = 2 rows
    // and 2 * 84 + 8 = 176 of height, while at width 400 they make 3 rows and 268. No tiles give
    // 0.
    const int rows = (int(m_tiles.size()) + columns - 1) / columns;
    return rows == 0 ? 0 : rows * kTileHeight + (rows - 1) * kTileGap;
}

QSize CategoryGrid::sizeHint() const
{
    return { 420, heightForWidth(420) };
}

void CategoryGrid::resizeEvent(QResizeEvent*)
{
    place();
}

void CategoryGrid::place()
{
    const int columns = columnsFor(width());
    // At width 420 this is (420 - 24) / 4 = 99. The lower bound of 1 keeps the width positive when
    // the grid is narrower than its gaps.
    const int tileWidth = std::max(1, (width() - (columns - 1) * kTileGap) / columns);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < int(m_tiles.size()); ++i) {
        const int column = i % columns;
        const int row = i / columns;
        int x = column * (tileWidth + kTileGap);
        // Mirrors the column so that the first tile stands at the right: at width 420 its x goes
        // from 0 to 420 - 0 - 99 = 321.
        if (rtl)
            x = width() - x - tileWidth;
        m_tiles[std::size_t(i)]->setGeometry(x, row * (kTileHeight + kTileGap), tileWidth, kTileHeight);
    }
}

void ExpenseTapRow::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that is dragged out of the row before the release does not count as a tap. The
    // callback must leave this row alive until it returns, because the base handler is called on
    // it afterwards.
    if (onTap && rect().contains(event->position().toPoint()))
        onTap();
    QWidget::mouseReleaseEvent(event);
}

QWidget* categoryBadge(char32_t icon, int size, QWidget* parent)
{
    const ui::TarlexPalette& palette = ui::themeOf(parent).palette();
    return new ui::IconCircle(size, palette.tint(palette.primary), icon, size / 2, palette.primary, parent);
}

void alignToReadingStart(QLabel* label, const QWidget* context)
{
    const Qt::Alignment vertical = label->alignment() & Qt::AlignVertical_Mask;
    // `visualAlignment` turns left into right on a right-to-left screen and marks the result as
    // absolute, which keeps the label from flipping it again by its text's direction. The vertical
    // part is added back because `setAlignment` replaces both. A later change of direction needs
    // another call.
    label->setAlignment(QStyle::visualAlignment(context->layoutDirection(), Qt::AlignLeft) | vertical);
}

QWidget* withGapBelow(QWidget* part, int gap, QWidget& parent)
{
    auto* holder = new QWidget(&parent);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, gap);
    column->setSpacing(0);
    // The holder now owns `part` and `parent` owns the holder, so the caller places the returned
    // holder in its page and not `part` itself.
    part->setParent(holder);
    column->addWidget(part);
    return holder;
}

} // namespace tarlex::expenses
