/*
 * Builds the widgets for one list in two shapes: a table header with its lines, and cards. Each
 * table line has a layout of its own, so the columns line up only because header and rows use the
 * same margins and put every cell through columnSlot with the same flex. The list's cell callback
 * creates the content, styleCell then sets its look, and the tap callback is bound to the row's
 * index. The caller chooses the shape and receives a new widget that is a child of the parent it
 * passed.
 */
#include "ui/controls/list_rows.h"

#include "ui/controls/responsive_list.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

namespace tarlex::ui::list_rows {

namespace {

// A table row: clickable when it has a callback, a divider under it unless it is last.
class TableRow final : public QWidget {
public:
    TableRow(QWidget* parent, bool divider, std::function<void()> onTap)
        : QWidget(parent)
        , m_divider(divider)
        , m_onTap(std::move(onTap))
    {
        if (m_onTap) {
            setCursor(Qt::PointingHandCursor);
        }
    }
    bool tappable() const { return static_cast<bool>(m_onTap); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_divider) {
            QPainter painter(this);
            // The divider is the bottom pixel line of the row itself, so it adds nothing to the
            // height.
            painter.fillRect(QRect(0, height() - 1, width(), 1), paletteOf(this).border);
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The tap counts on release and only inside the row, so a press can be cancelled by
        // dragging away before letting go.
        if (m_onTap && rect().contains(event->position().toPoint())) {
            m_onTap();
        }
        QWidget::mouseReleaseEvent(event);
    }

private:
    bool m_divider;
    std::function<void()> m_onTap;
};

// Every cell gets the font, but alignment and colour reach only a cell that is itself a QLabel;
// other widgets keep their own colours.
void styleCell(QWidget* cell, const TarlexTextStyle& style, Qt::Alignment alignment)
{
    cell->setFont(style.font());
    if (auto* label = qobject_cast<QLabel*>(cell)) {
        label->setAlignment(alignment);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, style.color);
        label->setPalette(palette);
    }
}

// Numbers go to the trailing edge, which is the right in a left-to-right layout and the left in a
// right-to-left one. Header and rows both ask here, so a heading stands over its values.
Qt::Alignment cellAlignment(Qt::LayoutDirection direction, bool numeric)
{
    return (numeric ? QStyle::visualAlignment(direction, Qt::AlignTrailing) : startAlignment(direction))
        | Qt::AlignVCenter;
}

// One column's share of a table line. The slot ignores how wide its content would like to be,
// so that a column takes the share its flex gives it, the same in the header as in every row;
// content of a fixed width stands at the column's start, or at its end for numbers.
QWidget* columnSlot(QWidget& line, QWidget* content, int flex, Qt::Alignment alignment)
{
    auto* slot = new QWidget(&line);
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // With flexes of 2 and 1, a line of 300 pixels is split into 200 and 100, as long as no
    // minimum width stands in the way.
    policy.setHorizontalStretch(flex);
    slot->setSizePolicy(policy);
    auto* box = new QHBoxLayout(slot);
    box->setContentsMargins(directionalMargins(line.layoutDirection(), 0, 0, 12, 0));
    box->setSpacing(0);
    // The content was created as a child of the line; from here on the slot owns it and deletes
    // it.
    content->setParent(slot);
    if (qobject_cast<QLabel*>(content) != nullptr) {
        // A label fills the column and aligns its own text, eliding or wrapping within it.
        content->setSizePolicy(QSizePolicy::Ignored, content->sizePolicy().verticalPolicy());
        box->addWidget(content);
    } else if ((content->sizePolicy().horizontalPolicy() & QSizePolicy::GrowFlag) != 0) {
        // A cell that may grow fills its column, as its own layout expects.
        box->addWidget(content);
    } else {
        // An alignment makes the layout keep the content at its preferred size instead of
        // stretching it over the slot.
        box->addWidget(content, 0, alignment);
    }
    return slot;
}

} // namespace

CardFrame::CardFrame(QWidget* parent, std::function<void()> onTap)
    : QWidget(parent)
    , m_onTap(std::move(onTap))
{
    if (m_onTap) {
        setCursor(Qt::PointingHandCursor);
    }
}

void CardFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(paletteOf(this).card);
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
}

void CardFrame::mouseReleaseEvent(QMouseEvent* event)
{
    // As in TableRow, letting go outside the card does not activate it.
    if (m_onTap && rect().contains(event->position().toPoint())) {
        m_onTap();
    }
    QWidget::mouseReleaseEvent(event);
}

QWidget* tableHeader(QWidget& parent, const ErasedList& list)
{
    const TarlexTheme& theme = themeOf(&parent);
    const Qt::LayoutDirection direction = parent.layoutDirection();
    // The empty callback makes the header a line that ignores clicks and keeps the normal cursor.
    auto* header = new TableRow(&parent, true, {});
    header->setObjectName(QStringLiteral("list-header"));
    header->setMinimumHeight(44);
    auto* headerRow = new QHBoxLayout(header);
    // These margins have to equal those in tableRow, or the headings shift away from their
    // columns.
    headerRow->setContentsMargins(16, 8, 16, 8);
    headerRow->setSpacing(0);
    const TarlexTextStyle headingStyle = theme.text().labelMedium.withColor(theme.palette().mutedForeground);
    for (const ListColumnInfo& info : list.columns) {
        auto* label = new QLabel(info.label, header);
        // Plain text keeps QLabel from reading a label that contains tags as rich text.
        label->setTextFormat(Qt::PlainText);
        const Qt::Alignment alignment = cellAlignment(direction, info.numeric);
        styleCell(label, headingStyle, alignment);
        headerRow->addWidget(columnSlot(*header, label, info.flex, alignment), info.flex);
    }
    return header;
}

QWidget* tableRow(QWidget& parent, const ErasedList& list, int row)
{
    const TarlexTheme& theme = themeOf(&parent);
    const Qt::LayoutDirection direction = parent.layoutDirection();
    std::function<void()> tap;
    // Bound only when the list has a callback. A lambda around an empty function would count as
    // set: the row would show the hand cursor, and a tap would throw std::bad_function_call. The
    // lambda holds its own copy of the callback, so the row does not depend on the list staying
    // alive.
    if (list.onTap) {
        tap = [onTap = list.onTap, row] { onTap(row); };
    }
    // Of three rows, 0 and 1 get a divider and 2 does not.
    auto* line = new TableRow(&parent, row + 1 < list.rowCount, std::move(tap));
    line->setObjectName(QStringLiteral("list-row-%1").arg(row));
    line->setMinimumHeight(48);
    auto* cells = new QHBoxLayout(line);
    cells->setContentsMargins(16, 8, 16, 8);
    cells->setSpacing(0);
    for (int c = 0; c < static_cast<int>(list.columns.size()); ++c) {
        const ListColumnInfo& info = list.columns[static_cast<size_t>(c)];
        QWidget* cell = list.cell(*line, row, c);
        // An empty widget stands in for a missing cell, so the column keeps its share and the
        // cells after it stay under their headings.
        if (cell == nullptr) {
            cell = new QWidget(line);
        }
        const Qt::Alignment alignment = cellAlignment(direction, info.numeric);
        styleCell(cell, theme.text().bodyMedium, alignment);
        cells->addWidget(columnSlot(*line, cell, info.flex, alignment), info.flex);
    }
    return line;
}

QWidget* card(QWidget& parent, const ErasedList& list, int row)
{
    const TarlexTheme& theme = themeOf(&parent);
    const Qt::LayoutDirection direction = parent.layoutDirection();
    // The plan sorts the columns into a value beside the title and the detail lines below; column
    // 0 is used as the title in any case.
    const CardPlan plan = cardPlan(list.columns);
    std::function<void()> tap;
    if (list.onTap) {
        tap = [onTap = list.onTap, row] { onTap(row); };
    }
    auto* card = new CardFrame(&parent, std::move(tap));
    card->setObjectName(QStringLiteral("list-card-%1").arg(row));
    auto* body = new QVBoxLayout(card);
    body->setContentsMargins(16, 16, 16, 16);
    body->setSpacing(4);
    auto* headline = new QHBoxLayout();
    headline->setSpacing(12);
    QWidget* title = list.cell(*card, row, 0);
    styleCell(title, theme.text().bodyLarge.withWeight(600), startAlignment(direction) | Qt::AlignTop);
    title->setObjectName(QStringLiteral("card-headline"));
    // The title takes the spare width and the value beside it only what it needs; both are held at
    // the top, so they start level when one of them is higher.
    headline->addWidget(title, 1, Qt::AlignTop);
    // A negative index means that no column stands beside the title, which then has the headline
    // to itself.
    if (plan.headlineValue >= 0) {
        QWidget* value = list.cell(*card, row, plan.headlineValue);
        styleCell(value, theme.text().bodyLarge.withWeight(600),
            QStyle::visualAlignment(direction, Qt::AlignTrailing) | Qt::AlignTop);
        value->setObjectName(QStringLiteral("card-headline-value"));
        headline->addWidget(value, 0, Qt::AlignTop);
    }
    body->addLayout(headline);
    for (const int c : plan.detailRows) {
        auto* line = new QHBoxLayout();
        line->setSpacing(8);
        auto* label = new QLabel(list.columns[static_cast<size_t>(c)].label, card);
        label->setObjectName(QStringLiteral("card-label"));
        label->setTextFormat(Qt::PlainText);
        styleCell(label, theme.text().bodySmall.withColor(theme.palette().mutedForeground),
            startAlignment(direction) | Qt::AlignVCenter);
        QWidget* value = list.cell(*card, row, c);
        styleCell(
            value, theme.text().bodySmall, QStyle::visualAlignment(direction, Qt::AlignTrailing) | Qt::AlignVCenter);
        line->addWidget(label);
        // The value gets the width the label leaves over and, if it is a label, sets its text at
        // the trailing edge, so the values of all detail lines end at the same edge.
        line->addWidget(value, 1);
        body->addLayout(line);
    }
    return card;
}

} // namespace tarlex::ui::list_rows
