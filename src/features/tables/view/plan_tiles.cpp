/*
 * Draws the tables and fixtures of a floor plan and turns their mouse events into callbacks. For a
 * table, tileLines picks the texts its width has room for, and paintEvent measures them as one
 * column, scales that column to fit and draws it over the coloured outline. The spoken name comes
 * from the same data but not from the width. A press sets a flag in the shared base class that
 * gates the later moves, the release and the cancel, so a drag reports as one sequence.
 */
#include "features/tables/view/plan_tiles.h"

#include "core/format/datetime.h"
#include "core/money/format.h"
#include "core/restaurant/table_time.h"
#include "features/tables/face/table_state_colors.h"
#include "features/tables/state/table_labels.h"
#include "l10n/labels.h"
#include "ui/catalogue.h"
#include "ui/fonts.h"
#include "ui/tarlex_palette.h"
#include "ui/theme_scope.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

#include <algorithm>

namespace tarlex::tables_screens {

namespace {

bool isFreeView(const tables::TableView& view)
{
    return view.state == tables::TableState::free;
}

// A round piece gets half its shorter side as radius: 80 by 80 becomes a circle, 80 by 50 a pill
// with ends of radius 25. Other pieces have corners of 6.
QPainterPath pieceShape(const QRectF& rect, bool round)
{
    QPainterPath path;
    const double radius = round ? std::min(rect.width(), rect.height()) / 2.0 : 6.0;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

struct TileColours {
    QColor fill;
    QColor border;
};

TileColours tileColours(const ui::TarlexPalette& palette, tables::TableState state)
{
    switch (state) {
    case tables::TableState::free:
        return { palette.card, palette.border };
    case tables::TableState::occupied: {
        const pos::TableStateColors colours = pos::tableStateColors(palette, state);
        return { colours.fill, colours.border };
    }
    // Reserved leaves the switch for the return below it, which also gives the function a result
    // on every path.
    case tables::TableState::reserved:
        break;
    }
    return { palette.tint(palette.warning, palette.isLight() ? 0.16 : 0.22), ui::withAlpha(palette.warning, 0.60) };
}

} // namespace

QString tileSince(const AppLocalizations& l, const TableTileData& data)
{
    // The bill's age is judged against data.now and not the system clock, so the text is only as
    // fresh as the last setData or setNow.
    if (data.bill
        && table_time::openSinceKind(data.bill->openedAt, data.now, data.timeZone)
            != table_time::OpenSinceKind::minutes)
        return table_time::dayAwareTime(data.bill->openedAt, data.now, l.localeName(), data.timeZone);
    // The minutes are taken as stored in the view and not worked out here, so whoever changes the
    // time must refresh minutesOpen too, as setNow does. A missing value reads as 0.
    return l.tablesMinutes(data.view.minutesOpen.value_or(0));
}

// The name is shown at any width and the other lines join at fixed widths. A tile 110 wide with a
// bill and a reservation shows name, total, since and reservation; the cashier needs 124.
std::vector<TileLine> tileLines(const AppLocalizations& l, const TableTileData& data, double width)
{
    std::vector<TileLine> lines { { TileLine::Kind::name, data.table.name } };
    // A table that is not free and has no bill gets neither the seats nor the bill lines.
    if (isFreeView(data.view)) {
        if (width >= 56)
            lines.push_back({ TileLine::Kind::seats, QString::number(data.table.seats) });
    } else if (data.bill) {
        if (width >= 64)
            lines.push_back(
                { TileLine::Kind::total, formatMoney(data.bill->totalMinor, data.bill->currencyCode, l.localeName()) });
        if (width >= 104)
            lines.push_back({ TileLine::Kind::since, tileSince(l, data) });
        if (width >= 124 && data.bill->cashierName && !data.bill->cashierName->isEmpty())
            lines.push_back({ TileLine::Kind::cashier, *data.bill->cashierName });
    }
    // This does not depend on the state, so a free tile at least 88 wide can show both its seats
    // and its next reservation.
    if (data.reservation && width >= 88)
        lines.push_back({ TileLine::Kind::reservation,
            formatTime(data.reservation->startsAt, data.timeZone) + QStringLiteral(" · ")
                + data.reservation->guestName });
    return lines;
}

// The width plays no part here: a tile too narrow to draw its total still speaks it.
QString tileAccessibleName(const AppLocalizations& l, const TableTileData& data)
{
    QStringList parts { l.tablesTableName(data.table.name), tableStateLabel(l, data.view.state) };
    if (data.bill)
        parts << formatMoney(data.bill->totalMinor, data.bill->currencyCode, l.localeName());
    return spokenList(l, parts);
}

// --- the pointer ---

PlanPiece::PlanPiece(PlanSelection selection, QWidget* parent)
    : QWidget(parent)
    , m_selection(std::move(selection))
{
    // Makes Qt repaint the piece when the pointer enters or leaves it.
    setAttribute(Qt::WA_Hover);
}

void PlanPiece::mousePressEvent(QMouseEvent* event)
{
    // Only the primary button of a mouse drags; touch and pens arrive as the left button.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The points are handed on in global coordinates because local ones would shift if the piece
    // itself were moved under the pointer.
    m_down = true;
    if (m_input.press)
        m_input.press(event->globalPosition());
    event->accept();
}

void PlanPiece::mouseMoveEvent(QMouseEvent* event)
{
    // Moves without a reported press, such as those with the right button held, are accepted but
    // not passed on.
    if (m_down && m_input.move)
        m_input.move(event->globalPosition());
    event->accept();
}

void PlanPiece::mouseReleaseEvent(QMouseEvent* event)
{
    // Letting go of another button in mid-drag leaves the drag running, and a release after a
    // cancel is not reported.
    if (!m_down || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Cleared before the callback: if that disables the piece, changeEvent must not find the press
    // still down and send a cancel after the release.
    m_down = false;
    if (m_input.release)
        m_input.release(event->globalPosition());
    event->accept();
}

void PlanPiece::changeEvent(QEvent* event)
{
    // A piece that is hidden or disabled in the middle of a drag gives the drag up.
    if ((event->type() == QEvent::EnabledChange && !isEnabled()) && m_down) {
        m_down = false;
        if (m_input.cancel)
            m_input.cancel();
    }
    QWidget::changeEvent(event);
}

// --- the table tile ---

TableTile::TableTile(TableTileData data, QWidget* parent)
    : PlanPiece(PlanSelection { false, data.table.id }, parent)
    , m_data(std::move(data))
{
    // The id is read from m_data because the parameter has been moved from by now. The base class
    // is initialised first and took its copy of the id before that.
    setObjectName(QStringLiteral("plan-table-") + m_data.table.id);
    // Tab reaches a tile, while a click does not take the keyboard focus.
    setFocusPolicy(Qt::TabFocus);
    refreshName();
}

// The selection and the object name keep the id given at construction, so the new data has to
// describe the same table.
void TableTile::setData(TableTileData data)
{
    m_data = std::move(data);
    refreshName();
    update();
}

// Besides the minutes, this lets tileSince switch from minutes to a clock time on a tick alone.
// The accessible name holds no times and needs no refresh.
void TableTile::setNow(const QDateTime& now)
{
    m_data.now = now;
    if (m_data.bill) {
        m_data.view.minutesOpen = table_time::minutesSince(m_data.bill->openedAt, now);
    }
    update();
}

void PlanPiece::setTextDirection(Qt::LayoutDirection direction)
{
    m_textDirection = direction;
    update();
}

std::vector<TileLine> TableTile::lines() const
{
    return tileLines(ui::catalogueOf(this), m_data, width());
}

void TableTile::refreshName()
{
    setAccessibleName(tileAccessibleName(ui::catalogueOf(this), m_data));
}

void TableTile::paintEvent(QPaintEvent*)
{
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const ui::TarlexPalette& palette = theme.palette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool round = m_data.table.shapeKey == QLatin1String("circle");
    const QRectF full = QRectF(rect());
    // The margin of 4 is room for the selection ring: its path lies 2 outside the body and half of
    // its 4 wide pen adds 2 more, so it ends at the widget's edge.
    const QRectF body = full.adjusted(4, 4, -4, -4);
    const TileColours colours = tileColours(palette, m_data.view.state);

    const int64_t turn = normalRotation(m_data.table.rotation);
    p.save();
    // A quarter turn is drawn straight into the widget's rectangle; turning a 120 by 60 outline by
    // 90 would make it 60 by 120 and cut it off. Other angles turn about the body's centre.
    if (turn % 90 != 0) {
        p.translate(body.center());
        p.rotate(static_cast<double>(turn));
        p.translate(-body.center());
    }
    if (m_data.selected) {
        p.setPen(QPen(palette.primary, 4));
        p.setBrush(Qt::NoBrush);
        p.drawPath(pieceShape(body.adjusted(-2, -2, 2, 2), round));
    }
    p.setPen(QPen(colours.border, 2));
    p.setBrush(colours.fill);
    // Inset by half the pen's width, so the border's outer edge falls on the body.
    p.drawPath(pieceShape(body.adjusted(1, 1, -1, -1), round));
    p.restore();

    // The texts stay upright, as one column scaled down to fit and never up.
    const double tw = width();
    const std::vector<TileLine> shown = lines();
    struct Laid {
        QString text;
        QFont font;
        QColor colour;
        std::optional<char32_t> icon;
        double width;
        double height;
    };
    std::vector<Laid> laid;
    const ui::TarlexTextStyle nameStyle = theme.text().titleMedium.withSize(tw >= 80 ? 16 : 14).withWeight(700);
    const ui::TarlexTextStyle small = theme.text().labelSmall;
    double columnH = 0;
    double columnW = 0;
    for (const TileLine& line : shown) {
        Laid entry { line.text, small.font(), palette.mutedForeground, std::nullopt, 0, 0 };
        switch (line.kind) {
        case TileLine::Kind::name:
            entry.font = nameStyle.font();
            entry.colour = palette.foreground;
            break;
        case TileLine::Kind::seats:
            entry.icon = table_icons::seats;
            break;
        case TileLine::Kind::total:
            entry.font = theme.text().labelMedium.withWeight(700).font();
            entry.colour = palette.foreground;
            break;
        case TileLine::Kind::since:
            entry.icon = table_icons::clock;
            break;
        case TileLine::Kind::cashier:
            break;
        case TileLine::Kind::reservation:
            entry.colour = palette.warning;
            break;
        }
        const QFontMetricsF metrics(entry.font);
        // The drawing loop works out the same icon width again, so the two formulas have to stay
        // equal or icon and text drift apart.
        const double iconW = entry.icon ? metrics.height() + 2 : 0;
        entry.width = metrics.horizontalAdvance(entry.text) + iconW;
        // Only this line is capped, so a long guest name is elided there and does not shrink the
        // whole column.
        if (line.kind == TileLine::Kind::reservation)
            entry.width = std::min(entry.width, tw - 12);
        entry.height = metrics.height();
        columnH += entry.height;
        columnW = std::max(columnW, entry.width);
        laid.push_back(entry);
    }
    const double room = std::max(1.0, tw - 12);
    const double roomH = std::max(1.0, height() - 12.0);
    // A tile 100 wide has 88 of room, so a column 110 wide is drawn at 0.8 if the height allows
    // it. The lower bounds of 1 keep the divisions and the scale above zero.
    const double scale = std::min({ 1.0, room / std::max(1.0, columnW), roomH / std::max(1.0, columnH) });
    p.translate(full.center());
    p.scale(scale, scale);
    double y = -columnH / 2.0;
    const bool rtl = textDirection() == Qt::RightToLeft;
    for (const Laid& entry : laid) {
        const QFontMetricsF metrics(entry.font);
        const double lineW = entry.width;
        const double left = -lineW / 2.0;
        p.setPen(entry.colour);
        double textLeft = left;
        double textW = lineW;
        if (entry.icon) {
            QFont glyphs = ui::iconFont(static_cast<int>(metrics.height() * 0.8));
            p.setFont(glyphs);
            const double iconW = metrics.height() + 2;
            // The icon stands at the start of the line: on the right when the texts run right to
            // left, otherwise on the left with the text moved over.
            const QRectF iconRect(rtl ? left + lineW - iconW : left, y, iconW, entry.height);
            p.drawText(iconRect, Qt::AlignCenter, ui::iconText(*entry.icon));
            textW -= iconW;
            if (!rtl)
                textLeft += iconW;
        }
        p.setFont(entry.font);
        QTextOption option(Qt::AlignCenter);
        option.setTextDirection(textDirection());
        option.setWrapMode(QTextOption::NoWrap);
        // The spare 1 keeps a text that was measured to fit exactly from being elided by rounding.
        const QString text = metrics.elidedText(entry.text, Qt::ElideRight, textW + 1);
        p.drawText(QRectF(textLeft, y, textW, entry.height), text, option);
        y += entry.height;
    }
}

// --- the fixture piece ---

FixturePiece::FixturePiece(AreaFixtureRow fixture, bool selected, QWidget* parent)
    : PlanPiece(PlanSelection { true, fixture.id }, parent)
    , m_fixture(std::move(fixture))
    , m_selected(selected)
{
    // Fixture and selection are fixed at construction, so showing a change to either takes a new
    // piece.
    setObjectName(QStringLiteral("plan-fixture-") + m_fixture.id);
    setAccessibleName(caption());
}

QString FixturePiece::caption() const
{
    return fixtureCaption(ui::catalogueOf(this), m_fixture.label, m_fixture.kindKey);
}

void FixturePiece::paintEvent(QPaintEvent*)
{
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const ui::TarlexPalette& palette = theme.palette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int64_t turn = normalRotation(m_fixture.rotation);
    QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.translate(area.center());
    if (turn % 90 == 0) {
        // A quarter turn turns the whole piece, its text too, inside the turned rectangle.
        p.rotate(static_cast<double>(turn));
        // For a widget of 60 by 140 the area is 58 by 138; it becomes 138 by 58 here and fills the
        // upright widget once rotated.
        if (turn == 90 || turn == 270)
            area = QRectF(0, 0, area.height(), area.width());
    } else {
        p.rotate(static_cast<double>(turn));
    }
    area.moveCenter(QPointF(0, 0));
    const bool plant = m_fixture.kindKey == QLatin1String("plant");
    p.setBrush(plant ? palette.tint(palette.success, 0.22) : ui::withAlpha(palette.foreground, 0.09));
    p.setPen(m_selected ? QPen(palette.primary, 2) : QPen(Qt::NoPen));
    p.drawPath(pieceShape(area, plant));
    const ui::TarlexTextStyle style = theme.text().labelSmall;
    QFont font = style.font();
    const QFontMetricsF metrics(font);
    const QString text = caption();
    const double scale = std::min(1.0, (area.width() - 6) / std::max(1.0, metrics.horizontalAdvance(text)));
    p.setPen(palette.mutedForeground);
    p.setFont(font);
    // The floor of 0.3 also covers a piece narrower than the margin of 6, where the computed scale
    // would be negative.
    p.scale(std::max(scale, 0.3), std::max(scale, 0.3));
    const double s = std::max(scale, 0.3);
    // Divided by the scale to undo it for the rectangle: 120 wide at scale 0.5 becomes 240, which
    // is painted as 120 again.
    QRectF textRect(area.left() / s, area.top() / s, area.width() / s, area.height() / s);
    QTextOption option(Qt::AlignCenter);
    option.setTextDirection(textDirection());
    option.setWrapMode(QTextOption::NoWrap);
    p.drawText(textRect, text, option);
}

} // namespace tarlex::tables_screens
