/*
 * Builds and paints the row widgets from a QuickRowView, the columns and the environment. Grid
 * rows and the header both take their geometry from quickColumnSlots, which keeps captions over
 * cells as long as both use the same table width. The grid row positions its children by hand,
 * while the card rebuilds a layout on each setRow. Both hold editing cells in a hash by field and
 * hand the old cell to quickCellFor, then delete the cells that the new state doesn't use. The
 * card's captions, boxes, badges and buttons are helpers, replaced on each build.
 */
#include "features/quick_list/view/quick_row_widgets.h"

#include "features/quick_list/view/quick_cells.h"
#include "l10n/labels.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/state_views.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"
#include "ui/typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarlex::quick_list {

namespace {

constexpr int kMarkerWidth = 4;
constexpr int kGap = 8;
constexpr int kActionsWidth = 44;

// The sign alone picks the colour: -1 gives danger, 1 gives success and 0 the muted tone.
QColor diffColour(const ui::TarlexPalette& palette, int64_t milli)
{
    if (milli < 0)
        return palette.danger;
    if (milli > 0)
        return palette.success;
    return palette.mutedForeground;
}

// Works on a copy of the label's palette, so its other colours stay as they are.
void setTone(QLabel* label, const QColor& colour)
{
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
}

QToolButton* removeButton(const QuickRowView& row, const QuickRowsEnv& env, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("remove-") + row.key);
    button->setText(QStringLiteral("×"));
    button->setToolTip(ui::catalogueOf(parent).quickListRemoveRow());
    button->setAccessibleName(button->toolTip());
    button->setAutoRaise(true);
    button->setFixedSize(kActionsWidth, kCellHeight);
    // A click leaves the keyboard where it is, so pressing the button doesn't by itself take the
    // focus from a cell being edited.
    button->setFocusPolicy(Qt::NoFocus);
    // The handler holds its own copies of the callback and the key, since row and env are
    // references that may be gone by the time of the click. An empty callback makes the click do
    // nothing.
    QObject::connect(button, &QToolButton::clicked, button, [remove = env.onRemove, key = row.key] {
        if (remove)
            remove(key);
    });
    return button;
}

QString elided(const QWidget& widget, const QString& text, int width)
{
    // A box narrower than nothing is treated as width 0.
    return widget.fontMetrics().elidedText(text, Qt::ElideRight, std::max(width, 0));
}

} // namespace

// Fixed columns keep their width, and an expanding one takes what is left but never less than its
// own width. With width 600, a fixed column of 100 and an expanding one of at least 200, the fixed
// part is 56 + 108 + 8 = 172, so the slots are {12, 100} and {120, 428}. The last one ends at 548,
// and after the gap the 44 for the actions begins at 556. The leftover is not divided, so the sum
// fits the width with a single expanding column. In a narrower row the slots run past the width.
std::vector<ColumnSlot> quickColumnSlots(const std::vector<QuickColumn>& columns, int width)
{
    int fixed = kMarkerWidth + kGap + kActionsWidth;
    for (const QuickColumn& column : columns)
        fixed += (column.expands ? 0 : column.width) + kGap;
    std::vector<ColumnSlot> slots;
    int x = kMarkerWidth + kGap;
    for (const QuickColumn& column : columns) {
        const int w = column.expands ? std::max(column.width, width - fixed) : column.width;
        slots.push_back({ x, w });
        x += w + kGap;
    }
    return slots;
}

// ---- Grid row ----------------------------------------------------------------------------

QuickGridRow::QuickGridRow(
    const QuickRowView& row, std::vector<QuickColumn> columns, const QuickRowsEnv& env, QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground, false);
    setRow(row, columns, env);
}

// Brings the row to a new state without replacing the widget. The stock, difference and remove
// widgets are created when first needed and hidden afterwards rather than deleted, so a change of
// mode back and forth reuses them.
void QuickGridRow::setRow(const QuickRowView& row, const std::vector<QuickColumn>& columns, const QuickRowsEnv& env)
{
    m_row = row;
    m_columns = columns;
    m_env = env;
    setObjectName(QStringLiteral("row-") + row.key);
    const AppLocalizations l = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    QHash<int, QWidget*> kept;
    bool stockNow = false;
    bool diff = false;
    for (const QuickColumn& column : columns) {
        if (column.kind == ColumnKind::stockNow)
            stockNow = true;
        if (column.kind == ColumnKind::diff)
            diff = true;
        // A field hidden in this row is skipped before its cell is taken, so the old cell stays in
        // m_cells and is deleted with the leftovers below.
        if (column.kind != ColumnKind::cell || !column.field || quickHiddenInRow(env, row, *column.field))
            continue;
        const int field = int(*column.field);
        // take() removes the old cell from m_cells, or gives null when there is none. What remains
        // there after the loop is exactly what no column claimed.
        kept.insert(field, quickCellFor(this, env, row, *column.field, m_cells.take(field)));
    }
    // Cells whose column went away (another mode) go with it.
    for (QWidget* gone : std::as_const(m_cells))
        delete gone;
    m_cells = kept;
    for (QWidget* cell : std::as_const(m_cells))
        cell->show();
    if (stockNow && !m_stockNow)
        m_stockNow = ui::plainTextLabel(QString(), theme.text().bodyMedium, this);
    if (m_stockNow) {
        m_stockNow->setVisible(stockNow);
        m_stockNow->setObjectName(QStringLiteral("stock-now-") + row.key);
        m_stockNow->setText(quickStockNowText(l, row, env));
        setTone(m_stockNow,
            row.base && row.base->stockTracked ? theme.palette().foreground : theme.palette().mutedForeground);
    }
    if (diff && !m_diff) {
        m_diff = ui::plainTextLabel(QString(), ui::tarlexNumericStyle(theme.text().bodyMedium.withWeight(700)), this);
    }
    if (m_diff) {
        // The column may be present while this row has no difference; the label is then hidden and
        // its text emptied.
        m_diff->setVisible(diff && row.diffMilli.has_value());
        m_diff->setObjectName(QStringLiteral("diff-") + row.key);
        m_diff->setText(row.diffMilli ? quickSignedDiff(l, env, row, *row.diffMilli) : QString());
        if (row.diffMilli)
            setTone(m_diff, diffColour(theme.palette(), *row.diffMilli));
    }
    if (row.isNew() && !m_remove)
        m_remove = removeButton(row, env, this);
    if (m_remove)
        m_remove->setVisible(row.isNew());
    m_message = quickRowMessage(l, row).value_or(QString());
    setAccessibleDescription(m_message);
    // New cells and labels have no geometry yet, and a row that keeps its size gets no resize
    // event, so they are placed here as well.
    place();
    update();
}

// Gives each column's widget its slot, kCellHeight tall from the top; the space below is left for
// the message that paintEvent draws. A column without a widget, such as a hidden field, keeps its
// slot empty, so the columns after it stay in line.
void QuickGridRow::place()
{
    const std::vector<ColumnSlot> slots = quickColumnSlots(m_columns, width());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Slots are computed left to right and flipped here. In a row 600 wide, x 12 with width 100
    // becomes 488 in a right-to-left layout.
    const auto mirrored = [&](int x, int w) { return rtl ? width() - x - w : x; };
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const QuickColumn& column = m_columns[i];
        const QRect box(mirrored(slots[i].x, slots[i].width), 0, slots[i].width, kCellHeight);
        QWidget* target = nullptr;
        if (column.kind == ColumnKind::cell && column.field)
            target = m_cells.value(int(*column.field));
        else if (column.kind == ColumnKind::stockNow)
            target = m_stockNow;
        else if (column.kind == ColumnKind::diff)
            target = m_diff;
        if (!target)
            continue;
        target->setGeometry(box);
        if (auto* label = qobject_cast<QLabel*>(target)) {
            label->setAlignment(Qt::AlignVCenter | Qt::AlignLeading);
            // The stock text is made anew from the row before eliding. Eliding the shown text
            // would keep it cut after the row grows wider again. The difference keeps its full
            // text.
            label->setText(label == m_stockNow
                    ? elided(*label, quickStockNowText(ui::catalogueOf(this), m_row, m_env), box.width())
                    : label->text());
        }
    }
    if (m_remove)
        m_remove->setGeometry(mirrored(width() - kActionsWidth, kActionsWidth), 0, kActionsWidth, kCellHeight);
}

void QuickGridRow::resizeEvent(QResizeEvent*)
{
    place();
}

void QuickGridRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const ui::TarlexPalette& palette = theme.palette();
    if (m_row.blink)
        painter.fillRect(rect(), tintOver(palette.background, palette.primary, 0.10));
    painter.fillRect(QRect(0, height() - 1, width(), 1), tintOver(palette.background, palette.border, 0.5));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    std::optional<QColor> marker;
    // New is tested before changed, so a row that is both gets the full-strength marker.
    if (m_row.isNew())
        marker = palette.primary;
    else if (m_row.isChanged())
        marker = tintOver(palette.background, palette.primary, 0.5);
    if (marker)
        painter.fillRect(QRect(rtl ? width() - kMarkerWidth : 0, 0, kMarkerWidth, kCellHeight), *marker);
    if (!m_message.isEmpty()) {
        const QRect line(kMarkerWidth + kGap, kCellHeight + 4, width() - 2 * (kMarkerWidth + kGap), 20);
        painter.setFont(ui::withIconGlyphs(theme.text().labelSmall.font()));
        painter.setPen(palette.danger);
        const QString text = ui::withIconSymbols(QStringLiteral("⚠ ")) + m_message;
        // The side is already chosen from the layout direction; AlignAbsolute keeps Qt from
        // flipping it a second time.
        painter.drawText(line, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute,
            painter.fontMetrics().elidedText(text, Qt::ElideRight, line.width()));
    }
}

// ---- Header ------------------------------------------------------------------------------

QuickGridHeader::QuickGridHeader(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("quick-header"));
    setFixedHeight(kGridHeaderHeight);
}

// tableWidth must be the width the rows are laid out with, and margin their side margin. The
// header's own width may differ, because the table can be wider than what is seen.
void QuickGridHeader::setColumns(std::vector<QuickColumn> columns, Levels levels, int tableWidth, int margin)
{
    m_margin = margin;
    m_columns = std::move(columns);
    m_levels = std::move(levels);
    m_tableWidth = tableWidth;
    update();
}

// The offset shifts the captions against the scrolling direction, so it has to follow the rows'
// horizontal position or captions and cells part.
void QuickGridHeader::setOffset(int offset)
{
    m_offset = offset;
    update();
}

// One text for each column in the order of m_columns; paintEvent pairs them with the slots by
// index.
QStringList QuickGridHeader::captions() const
{
    QStringList out;
    const AppLocalizations l = ui::catalogueOf(this);
    for (const QuickColumn& column : m_columns)
        out.append(quickHeaderLabel(l, column, m_levels));
    return out;
}

void QuickGridHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    painter.fillRect(rect(), theme.palette().muted);
    painter.fillRect(QRect(0, height() - 1, width(), 1), theme.palette().border);
    painter.setFont(theme.text().labelMedium.withWeight(600).font());
    painter.setPen(theme.palette().mutedForeground);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const std::vector<ColumnSlot> slots = quickColumnSlots(m_columns, m_tableWidth);
    const QStringList texts = captions();
    for (size_t i = 0; i < m_columns.size(); ++i) {
        // The captions stand over the cells: the list's side margin, then the row's slots.
        const int x
            = rtl ? width() - m_margin - slots[i].x - slots[i].width + m_offset : m_margin + slots[i].x - m_offset;
        const QRect box(x, 0, slots[i].width, height());
        painter.drawText(box, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute,
            painter.fontMetrics().elidedText(texts[int(i)], Qt::ElideRight, box.width()));
    }
}

// ---- Card --------------------------------------------------------------------------------

QuickCard::QuickCard(
    const QuickRowView& row, const QuickRowsEnv& env, bool expanded, std::function<void()> toggle, QWidget* parent)
    : QWidget(parent)
    , m_toggle(std::move(toggle))
{
    m_row = row;
    m_env = env;
    m_expanded = expanded;
    build();
}

// The toggle callback is not among the arguments: the one given at construction serves the card
// for its whole life.
void QuickCard::setRow(const QuickRowView& row, const QuickRowsEnv& env, bool expanded)
{
    m_row = row;
    m_env = env;
    m_expanded = expanded;
    build();
}

// Takes the field's old cell out of the hash, lets quickCellFor reuse or replace it, and stores
// the result under the same field. The cell is shown explicitly, because a child added to a
// visible parent stays hidden until then.
QWidget* QuickCard::cellOf(QuickField field)
{
    QWidget* cell = quickCellFor(this, m_env, m_row, field, m_cells.take(int(field)));
    m_cells.insert(int(field), cell);
    cell->show();
    return cell;
}

// Puts a caption above the child in a new box. Caption and box are recorded as helpers, but the
// child is not: a cell must outlive the box, so build() moves cells out before the boxes go. A
// caller that passes a plain label records it itself.
QWidget* QuickCard::labeled(const QString& label, QWidget* child)
{
    const ui::TarlexTheme& theme = ui::themeOf(this);
    QLabel* caption = ui::plainTextLabel(label, theme.text().labelSmall, this);
    setTone(caption, theme.palette().mutedForeground);
    m_helpers.push_back(caption);
    auto* box = new QWidget(this);
    m_helpers.push_back(box);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    caption->setParent(box);
    column->addWidget(caption);
    // The box lines the cell up under its label; taking the cell in hides it, so it is shown
    // again (a hidden widget takes no room in a layout).
    column->addWidget(child);
    child->show();
    return box;
}

// Runs in a fixed order: cells back to the card, old helpers and layout away, new layout filled,
// unused cells deleted, helpers shown. A cell still inside an old box when the helpers are retired
// would go with that box.
void QuickCard::build()
{
    setObjectName(QStringLiteral("card-") + m_row.key);
    const AppLocalizations l = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    // The layout is made anew; cells are taken out of the old boxes first, so none is lost.
    for (QWidget* cell : std::as_const(m_cells)) {
        if (cell->parentWidget() != this) {
            // Changing the parent takes the keyboard away from a widget, so the focus is noted
            // first and given back afterwards.
            const bool focused = cell->hasFocus();
            cell->setParent(this);
            if (focused)
                cell->setFocus(Qt::OtherFocusReason);
        }
    }
    for (QWidget* helper : m_helpers)
        ui::retireWidget(helper);
    m_helpers.clear();
    // A widget holds one layout at a time, so the old one must go before the new one is made.
    // Deleting a layout leaves its widgets alive, and on the first build the pointer is null,
    // which delete accepts.
    delete m_column;
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(12, 12, 12, 12);
    m_column->setSpacing(8);
    // Remembers the cells from before this build. Comparing them with the fields taken below shows
    // which ones the new state dropped.
    QHash<int, QWidget*> before = m_cells;
    QSet<int> used;
    // Cells must be fetched through this helper. One got from cellOf directly would not be marked
    // as used and, if it existed before, would be deleted at the end while standing in the layout.
    const auto take = [&](QuickField field) {
        used.insert(int(field));
        return cellOf(field);
    };
    const auto row = [&](const std::vector<QWidget*>& children) {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        // Equal stretch for each child, so the widgets of a line share its width evenly.
        for (QWidget* child : children)
            line->addWidget(child, 1);
        m_column->addLayout(line);
    };

    if (m_row.isNew() || m_row.isChanged()) {
        auto* badge = new ui::StatusBadge(ui::StatusTone::info,
            m_row.isNew() ? l.quickListNewBadge() : l.quickListChangedBadge(), std::nullopt, this);
        m_helpers.push_back(badge);
        auto* line = new QHBoxLayout;
        line->addWidget(badge);
        line->addStretch(1);
        if (m_row.isNew()) {
            QToolButton* remove = removeButton(m_row, m_env, this);
            m_helpers.push_back(remove);
            line->addWidget(remove);
        }
        m_column->addLayout(line);
    }
    m_column->addWidget(take(QuickField::name));
    if (m_env.inventory) {
        QLabel* now = ui::plainTextLabel(quickStockNowText(l, m_row, m_env), theme.text().bodyMedium, this);
        now->setObjectName(QStringLiteral("stock-now-") + m_row.key);
        std::vector<QWidget*> stock { labeled(l.quickListColNow(), now) };
        m_helpers.push_back(now);
        if (m_row.diffMilli) {
            QLabel* diff = ui::plainTextLabel(quickSignedDiff(l, m_env, m_row, *m_row.diffMilli),
                ui::tarlexNumericStyle(theme.text().bodyMedium.withWeight(700)), this);
            diff->setObjectName(QStringLiteral("diff-") + m_row.key);
            setTone(diff, diffColour(theme.palette(), *m_row.diffMilli));
            m_helpers.push_back(diff);
            stock.push_back(labeled(l.quickListColDiff(), diff));
        }
        row(stock);
        // While counting, the price is offered on new rows; an existing row shows its stock and
        // counts without it.
        if (m_row.isNew())
            m_column->addWidget(labeled(l.commonPrice(), take(QuickField::sell)));
        std::vector<QWidget*> counts;
        // A row without a base has no levels, so it gets the plain count field alone. Pack and
        // middle counts need both the row's flag and the level itself, since the caption is read
        // from the level.
        const Levels levels = m_row.base ? m_row.base->levels : Levels {};
        if (m_row.hasPack && levels.pack)
            counts.push_back(
                labeled(packName(l, levels.pack->nameKey, levels.pack->label), take(QuickField::countPack)));
        if (m_row.hasMid && levels.mid)
            counts.push_back(labeled(packName(l, levels.mid->nameKey, levels.mid->label), take(QuickField::countMid)));
        counts.push_back(labeled(l.quickListColCounted(), take(QuickField::count)));
        row(counts);
    } else {
        row({ labeled(l.commonPrice(), take(QuickField::sell)),
            labeled(l.quickListColCounted(), take(QuickField::count)) });
    }
    // The barcode appears in both modes when expanded. Unit and category, and the cost if env
    // allows it, belong to the mode without counting. Collapsing the card leaves these fields
    // unused, so their cells are deleted below.
    if (m_expanded) {
        m_column->addWidget(labeled(l.commonBarcode(), take(QuickField::barcode)));
        if (!m_env.inventory) {
            row({ labeled(l.commonUnit(), take(QuickField::unit)),
                labeled(l.commonCategory(), take(QuickField::category)) });
            if (m_env.showCost)
                m_column->addWidget(labeled(l.commonCost(), take(QuickField::cost)));
        }
    }
    if (const std::optional<QString> message = quickRowMessage(l, m_row)) {
        QLabel* problem
            = ui::plainTextLabel(ui::withIconSymbols(QStringLiteral("⚠ ")) + *message, theme.text().labelSmall, this);
        problem->setFont(ui::withIconGlyphs(problem->font()));
        problem->setObjectName(QStringLiteral("problem-") + m_row.key);
        // Wrapping makes the card's height depend on its width, which is why cardHeight() asks the
        // layout for a height at a given width.
        problem->setWordWrap(true);
        setTone(problem, theme.palette().danger);
        m_helpers.push_back(problem);
        m_column->addWidget(problem);
    }
    auto* more = new QPushButton(m_expanded ? l.quickListLess() : l.quickListMore(), this);
    more->setObjectName(QStringLiteral("more-") + m_row.key);
    more->setFlat(true);
    more->setMinimumSize(44, 44);
    // Expanding or collapsing the card doesn't pull the keyboard out of a cell.
    more->setFocusPolicy(Qt::NoFocus);
    connect(more, &QPushButton::clicked, this, [toggle = m_toggle] {
        if (toggle)
            toggle();
    });
    m_helpers.push_back(more);
    auto* line = new QHBoxLayout;
    line->addWidget(more);
    line->addStretch(1);
    m_column->addLayout(line);
    // Cells the card no longer shows go (a cell with the keyboard commits on its way out).
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (!used.contains(it.key())) {
            m_cells.remove(it.key());
            delete it.value();
        }
    }
    // Helpers made while the card is already on screen start hidden and would take no room in the
    // layout.
    for (QWidget* helper : m_helpers)
        helper->show();
    // Lays the card out now instead of on a later turn of the event loop, as the list reads
    // cardHeight() right after a build.
    m_column->activate();
    update();
}

// Measures against the parent's width, because a card just made has not been given its own size
// yet. A parent 400 wide gives 392, the same 8 the list takes off in rowSize. When the width is
// unknown or the layout doesn't depend on it, forWidth is -1 and the size hint decides.
int QuickCard::cardHeight() const
{
    if (!m_column)
        return 190;
    const int width = parentWidget() ? parentWidget()->width() - 8 : 0;
    const int forWidth = width > 0 && m_column->hasHeightForWidth() ? m_column->heightForWidth(width) : -1;
    return std::max(forWidth, m_column->sizeHint().height());
}

void QuickCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ui::TarlexPalette& palette = ui::themeOf(this).palette();
    QPainterPath path;
    // The half-pixel inset puts the one-pixel outline on pixel centres, so it is drawn sharp and
    // stays inside the widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(path, m_row.blink ? tintOver(palette.card, palette.primary, 0.10) : palette.card);
    painter.setPen(
        QPen(m_row.isNew() || m_row.isChanged() ? tintOver(palette.card, palette.primary, 0.6) : palette.border, 1));
    painter.drawPath(path);
}

} // namespace tarlex::quick_list
