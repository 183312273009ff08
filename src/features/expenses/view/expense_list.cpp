/*
 * Turns a period's expenses into one flat run of day labels and expense lines, and shows them in a
 * list whose rows are painted by a delegate. buildExpenseDays makes the lines, puts them into a
 * model and sets a view on it; refreshExpenseDays makes them anew and sets them into that same
 * model. The delegate looks its line up in the model by row number, and takes both row height and
 * text positions from one measure, so that they agree. menuRect is likewise shared by painting,
 * pointer, tooltip and the place where the menu opens.
 */
#include "features/expenses/view/expense_list.h"

#include "core/format/datetime.h"
#include "features/expenses/state/expense_bits.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/labels.h"
#include "ui/catalogue.h"
#include "ui/controls/money_text.h"
#include "ui/controls/state_views.h"
#include "ui/fonts.h"
#include "ui/menu_place.h"
#include "ui/styled_label.h"
#include "ui/text_lines.h"
#include "ui/theme_scope.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tarlex::expenses {

namespace {

constexpr char32_t kExpenseMenuIcon = 0xE0B7; // ellipsis-vertical
constexpr char32_t kEmptyExpensesIcon = 0xE204; // wallet
constexpr int kRowPadStart = 12;
constexpr int kRowPadEnd = 8;
constexpr int kRowPadY = 10;
// Also a floor for the row: an expense with a short name alone is still 40 + 2 * 10 = 60 high.
constexpr int kRowBadge = 40;
constexpr int kRowGap = 12;
constexpr int kRowMenu = 36;
constexpr int kDayGapAbove = 16;
constexpr int kDayGapBelow = 6;
// Also how far paintSurface draws the card past the row's edge to hide a corner, so the two uses
// must stay equal.
constexpr double kDayCardRadius = 14;
constexpr int kNoteMaxLines = 3;

// Rounded up and widened by one pixel, so that a fractional advance does not clip the last glyph:
// 41.2 gives 42 + 1 = 43. Empty text takes no room at all.
double expenseTextAdvance(const QFont& font, const QString& text)
{
    return text.isEmpty() ? 0 : std::ceil(QFontMetricsF(font).horizontalAdvance(text)) + 1;
}

// Both the measuring and the painting of the amount take their font from here; a different font in
// one of them would make the reserved width wrong.
ui::TarlexTextStyle expenseAmountStyle(const ui::TarlexTheme& theme)
{
    ui::TarlexTextStyle money = theme.data().numeric;
    money.size = ui::moneySizeMetrics(ui::MoneySize::body).amountSize;
    money.weight = QFont::DemiBold;
    return money;
}

// The font comes in by value, so the caller's own copy, often the theme's, keeps its look.
QFont struckOut(QFont font, bool on)
{
    font.setStrikeOut(on);
    return font;
}

// Start-side text: at the reading start of the row whatever its own script.
int startAligned(Qt::LayoutDirection direction)
{
    // AlignAbsolute stops Qt from swapping left and right by the painter's layout direction; the
    // side is already chosen here, and a second swap would undo it.
    return int(direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | int(Qt::AlignAbsolute)
        | int(Qt::AlignVCenter) | int(Qt::TextSingleLine);
}

// The opposite side of startAligned. The absolute flag matters most here, since the amount is
// drawn while the painter's direction follows the money text and not the row.
int endAligned(Qt::LayoutDirection direction)
{
    return int(direction == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight) | int(Qt::AlignAbsolute)
        | int(Qt::AlignVCenter) | int(Qt::TextSingleLine);
}

} // namespace

std::vector<ExpenseDay> filteredDays(const ExpensePeriodData& data, const std::optional<QString>& filter)
{
    // No filter gives a copy of the days as they are; a set filter goes through the rows one by
    // one and keeps their order.
    if (!filter)
        return data.days;
    std::vector<ExpenseDay> out;
    for (const ExpenseDay& day : data.days) {
        ExpenseDay kept { day.day, {} };
        for (const ExpenseRow& row : day.rows) {
            if (rowCategoryRef(row) == *filter)
                kept.rows.push_back(row);
        }
        // A day without a match is dropped whole, otherwise its label would stand over no card.
        if (!kept.rows.empty())
            out.push_back(std::move(kept));
    }
    return out;
}

// Goes through the days in the order given and puts each label directly before its expenses. All
// texts are made here, once per call, so a change of language, rights or store day shows only
// after the lines are made again.
std::vector<ExpenseListItem> expenseListItems(const QWidget& context, const ExpensePeriodData& data,
    const std::optional<QString>& filter, const ExpenseRights& rights, const QString& today, const QString& yesterday)
{
    const AppLocalizations t = ui::catalogueOf(&context);
    std::vector<ExpenseListItem> items;
    for (const ExpenseDay& day : filteredDays(data, filter)) {
        ExpenseListItem label;
        label.kind = ExpenseListItem::Kind::day;
        label.day = day.day;
        // The list is still empty only at the first label pushed, so under a filter this marks the
        // first day that is left, not the first of the period. That label gets no gap above it.
        label.firstDay = items.empty();
        label.label = day.day == today ? t.commonToday()
            : day.day == yesterday     ? t.commonYesterday()
                                       : formatDayKey(day.day, ui::moneyLocaleTag(&context), false);
        items.push_back(std::move(label));
        for (size_t i = 0; i < day.rows.size(); ++i) {
            const ExpenseRow& row = day.rows[i];
            ExpenseListItem item;
            item.kind = ExpenseListItem::Kind::expense;
            item.day = day.day;
            item.row = row;
            // A single row must be tested for first, because it also meets i == 0 and would get a
            // card without a lower end. Three rows give first, middle, last; two give first, last.
            item.segment = day.rows.size() == 1 ? ExpenseListItem::Segment::whole
                : i == 0                        ? ExpenseListItem::Segment::first
                : i + 1 == day.rows.size()      ? ExpenseListItem::Segment::last
                                                : ExpenseListItem::Segment::middle;
            const QString ref = rowCategoryRef(row);
            item.label = categoryName(t, &data, ref);
            item.icon = categoryIcon(ref);
            item.note = row.note.value_or(QString());
            item.voided = row.voidedAt.has_value();
            if (item.voided) {
                // A voided expense without a reason key passes an empty reason to the text. The
                // drawer and member facts are not shown for it.
                item.line = t.expensesVoidedLine(
                    row.voidReasonKey ? expenseVoidReasonLabel(t, *row.voidReasonKey) : QString());
            } else {
                QStringList facts;
                if (row.fromDrawer)
                    facts << t.expensesFromDrawerBadge();
                // A member whose name is not in the period's data is left out rather than shown as
                // an id. With no drawer badge either, the line stays empty and measure gives it no
                // height.
                if (row.userId && data.memberNames.contains(*row.userId))
                    facts << data.memberNames.value(*row.userId);
                item.line = facts.join(QStringLiteral(" · "));
            }
            item.amount = ui::defaultMoneyFormat(&context, row.amountMinor, row.currencyCode);
            // One right is enough, as the menu adds an entry for each of the two. Without this
            // test a row could open a menu with nothing in it.
            item.menu = !item.voided && (rights.record || rights.voiding);
            items.push_back(std::move(item));
        }
    }
    return items;
}

// The first function answers the view's roles, the second gives the key that tells one line from
// another. Roles not listed give an invalid QVariant.
std::unique_ptr<ExpenseListModel> expenseListModel()
{
    return std::make_unique<ExpenseListModel>(
        [](const ExpenseListItem& item, int role) -> QVariant {
            switch (role) {
            case Qt::DisplayRole:
            case Qt::AccessibleTextRole:
                // Empty parts leave double spaces in the join and a note may hold line breaks;
                // simplified turns each such run into one space. "Rent" with no note and no line,
                // at "50", reads "Rent 50".
                return QStringList { item.label, item.note, item.line, item.amount }.join(u' ').simplified();
            case ExpenseIdRole:
                return item.kind == ExpenseListItem::Kind::expense ? QVariant(item.row.id) : QVariant();
            case DayRole:
                return item.day;
            case VoidedRole:
                return item.voided;
            case MenuRole:
                return item.menu;
            default:
                return {};
            }
        },
        [](const ExpenseListItem& item) {
            // The prefix keeps a day's key apart from the expense ids, which share the same key
            // space.
            return item.kind == ExpenseListItem::Kind::expense ? item.row.id : QStringLiteral("day:") + item.day;
        });
}

// The measures of one row at one width, from which both its height and its painting follow.
struct ExpenseRowDelegate::Measure {
    double nameLine = 0;
    double smallLine = 0;
    // Already broken to textsWidth, so painting draws them as they are.
    QStringList noteLines;
    int amountWidth = 0;
    int textsWidth = 0;
    int textsHeight = 0;
    int height = 0;
};

// The model is held by reference and must live as long as the delegate is used. The parent matters
// too: heightOf takes the theme from it.
ExpenseRowDelegate::ExpenseRowDelegate(const ExpenseListModel& model, QObject* parent)
    : ui::ListItemDelegate(parent)
    , m_model(model)
{
}

// Called once for the height and again at each painting of an expense, with the row's width both
// times. Any change to the paddings or gaps here must be made in paintExpense too, which lays out
// the same parts.
ExpenseRowDelegate::Measure ExpenseRowDelegate::measure(
    const ui::TarlexTheme& theme, const ExpenseListItem& item, int width) const
{
    Measure m;
    if (item.kind == ExpenseListItem::Kind::day) {
        // With a label line of 20 this is 16 + 20 + 6 = 42, or 26 for the first day. The other
        // measures stay zero, as paintDay does not use them.
        m.height
            = (item.firstDay ? 0 : kDayGapAbove) + int(std::ceil(theme.text().labelLarge.lineHeight())) + kDayGapBelow;
        return m;
    }
    m.nameLine = theme.text().titleSmall.lineHeight();
    m.smallLine = theme.text().bodySmall.lineHeight();
    m.amountWidth = int(expenseTextAdvance(expenseAmountStyle(theme).font(), item.amount));
    // The menu's room is kept on every row, so that the amounts stand in one column.
    const int menu = 4 + kRowMenu;
    // What the fixed parts and the amount leave over. At width 400 with an amount of 60: 400 - 12
    // - 40 - 12 - 12 - 60 - 40 - 8 = 216. A narrow row or a long amount would make it negative,
    // hence the floor at zero.
    m.textsWidth
        = std::max(0, width - kRowPadStart - kRowBadge - kRowGap - kRowGap - m.amountWidth - menu - kRowPadEnd);
    m.noteLines = ui::wrappedTextLines(item.note, theme.text().bodySmall.font(), m.textsWidth, kNoteMaxLines);
    // Note and line each bring a gap of 2 above them, and only when present. With a name line of
    // 20, small lines of 16, two note lines and a line below: 20 + 34 + 18 = 72, so the row is 92
    // high.
    double texts = m.nameLine;
    if (!m.noteLines.isEmpty())
        texts += 2 + m.noteLines.size() * m.smallLine;
    if (!item.line.isEmpty())
        texts += 2 + m.smallLine;
    m.textsHeight = int(std::ceil(texts));
    m.height = std::max({ kRowBadge, kRowMenu, m.textsHeight }) + 2 * kRowPadY;
    return m;
}

// expenseList makes the list the delegate's parent, so the height follows the theme of the list
// that shows the row.
int ExpenseRowDelegate::heightOf(const ExpenseListItem& item, int width) const
{
    const auto* view = qobject_cast<const QWidget*>(parent());
    return measure(ui::themeOf(view), item, width).height;
}

double ExpenseRowDelegate::itemHeight(ui::ListForm, const QModelIndex& index, double width) const
{
    const ExpenseListItem* item = m_model.itemAt(index.row());
    return item ? heightOf(*item, int(width)) : 0;
}

// Static, so that expenseMenuRect can find the button without a delegate at hand. The result is in
// the coordinates of the given rectangle.
QRect ExpenseRowDelegate::menuRect(const ExpenseListItem& item, const QRect& rect, Qt::LayoutDirection direction)
{
    // An empty rectangle contains no point, so callers that only test a position need no check of
    // their own for labels and voided rows.
    if (item.kind != ExpenseListItem::Kind::expense || !item.menu)
        return {};
    // QRect::right() is left + width - 1, hence the + 1. In a row from 0 with width 400 the button
    // starts at 400 - 8 - 36 = 356; mirrored for right-to-left it starts at 8.
    const QRect ltr(
        rect.right() + 1 - kRowPadEnd - kRowMenu, rect.top() + (rect.height() - kRowMenu) / 2, kRowMenu, kRowMenu);
    return QStyle::visualRect(direction, rect, ltr);
}

// The rest of an expense row, and a day label as a whole, answers false.
bool ExpenseRowDelegate::pressableAt(
    const QStyleOptionViewItem& option, const QModelIndex& index, const QPoint& at) const
{
    const ExpenseListItem* item = m_model.itemAt(index.row());
    return item && menuRect(*item, option.rect, option.direction).contains(at);
}

void ExpenseRowDelegate::paintDay(QPainter& painter, const ui::ListItemPaint& paint, const ExpenseListItem& item) const
{
    const ui::TarlexTheme& theme = *paint.theme;
    const QRect rect = paint.rect.toRect();
    // Takes off the same gaps that measure added, which leaves the label just its line height.
    const QRect text = rect.adjusted(0, item.firstDay ? 0 : kDayGapAbove, 0, -kDayGapBelow);
    const QFont font = theme.text().labelLarge.font();
    painter.setFont(font);
    painter.setPen(theme.palette().mutedForeground);
    painter.drawText(
        text, startAligned(paint.direction), QFontMetricsF(font).elidedText(item.label, Qt::ElideRight, text.width()));
}

void ExpenseRowDelegate::paintSurface(QPainter& painter, const ui::ListItemPaint& paint, const QModelIndex& index) const
{
    const ExpenseListItem* item = m_model.itemAt(index.row());
    if (!item || item->kind != ExpenseListItem::Kind::expense)
        return;
    // The card's part: rounded only where the day's card begins and ends, a rule between rows.
    const ui::TarlexPalette& palette = paint.theme->palette();
    const QRect rect = paint.rect.toRect();
    const bool top
        = item->segment == ExpenseListItem::Segment::whole || item->segment == ExpenseListItem::Segment::first;
    const bool bottom
        = item->segment == ExpenseListItem::Segment::whole || item->segment == ExpenseListItem::Segment::last;
    // Half a pixel inward puts a line of width 1 on pixel centres, so it stays sharp and inside
    // the row.
    const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    // On a side where the card goes on, the shape reaches 14 past the row, so its round corners
    // and closing edge fall outside the clip and only the straight sides show. A middle row does
    // so at both ends; a whole row at neither.
    path.addRoundedRect(
        box.adjusted(0, top ? 0 : -kDayCardRadius, 0, bottom ? 0 : kDayCardRadius), kDayCardRadius, kDayCardRadius);
    painter.save();
    // Without the clip the lengthened shape would paint over the neighbouring rows. The save and
    // restore around it keep clip, pen and brush from reaching what is drawn next.
    painter.setClipRect(rect);
    painter.setPen(QPen(paint.current ? palette.primary : palette.border, paint.current ? 2 : 1));
    painter.setBrush(palette.card);
    painter.drawPath(path);
    painter.restore();
    // Drawn after the restore and with the plain border colour, so the rule looks the same under
    // the current row. The last row has the card's own edge there instead.
    if (!bottom) {
        painter.setPen(QPen(palette.border, 1));
        painter.drawLine(QPointF(box.left() + 16, box.bottom()), QPointF(box.right() - 16, box.bottom()));
    }
}

void ExpenseRowDelegate::paintContent(QPainter& painter, const ui::ListItemPaint& paint, const QModelIndex& index) const
{
    const ExpenseListItem* item = m_model.itemAt(index.row());
    if (!item)
        return;
    if (item->kind == ExpenseListItem::Kind::day)
        paintDay(painter, paint, *item);
    else
        paintExpense(painter, paint, *item);
}

// Lays the row out as for left-to-right and mirrors each rectangle through placed. Pen and font
// are set anew before each part, since the one before leaves its own behind.
void ExpenseRowDelegate::paintExpense(
    QPainter& painter, const ui::ListItemPaint& paint, const ExpenseListItem& item) const
{
    const ui::TarlexTheme& theme = *paint.theme;
    const ui::TarlexPalette& palette = theme.palette();
    const Qt::LayoutDirection direction = paint.direction;
    const QRect rect = paint.rect.toRect();
    const Measure m = measure(theme, item, rect.width());
    const auto placed = [&](const QRect& ltr) { return QStyle::visualRect(direction, rect, ltr); };

    // The category's badge.
    const QRect badge
        = placed(QRect(rect.left() + kRowPadStart, rect.top() + (rect.height() - kRowBadge) / 2, kRowBadge, kRowBadge));
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.tint(palette.primary));
    painter.drawEllipse(badge);
    painter.setPen(palette.primary);
    painter.setFont(ui::iconFont(kRowBadge / 2));
    painter.drawText(badge, Qt::AlignCenter, ui::iconText(item.icon));

    // Name, note and the line under them, at the reading start.
    const int textsLeft = rect.left() + kRowPadStart + kRowBadge + kRowGap;
    // The text block is centred as a whole. y stays fractional and is cut to an integer only for
    // each box, so rounding does not add up over several lines.
    double y = rect.top() + (rect.height() - m.textsHeight) / 2.0;
    // For a voided expense the name, note and amount are struck out; the line below is not, so
    // that the reason stays easy to read.
    const QFont name = struckOut(theme.text().titleSmall.font(), item.voided);
    painter.setFont(name);
    painter.setPen(item.voided ? palette.mutedForeground : palette.cardForeground);
    const QRect nameBox = placed(QRect(textsLeft, int(y), m.textsWidth, int(std::ceil(m.nameLine))));
    painter.drawText(
        nameBox, startAligned(direction), QFontMetricsF(name).elidedText(item.label, Qt::ElideRight, m.textsWidth));
    y += m.nameLine;
    const QFont small = theme.text().bodySmall.font();
    if (!m.noteLines.isEmpty()) {
        // This gap and the one before the line are the 2s counted in measure.
        y += 2;
        painter.setFont(struckOut(small, item.voided));
        painter.setPen(palette.mutedForeground);
        for (const QString& line : m.noteLines) {
            painter.drawText(placed(QRect(textsLeft, int(y), m.textsWidth, int(std::ceil(m.smallLine)))),
                startAligned(direction), line);
            y += m.smallLine;
        }
    }
    if (!item.line.isEmpty()) {
        y += 2;
        painter.setFont(small);
        painter.setPen(
            item.voided ? ui::statusColors(palette, ui::StatusTone::danger).foreground : palette.mutedForeground);
        painter.drawText(placed(QRect(textsLeft, int(y), m.textsWidth, int(std::ceil(m.smallLine)))),
            startAligned(direction), QFontMetricsF(small).elidedText(item.line, Qt::ElideRight, m.textsWidth));
    }

    // The amount at the end side, struck through and muted once voided.
    // The menu's room is kept on every row, so that the amounts stand in one column.
    const int menu = 4 + kRowMenu;
    // Ends where the menu's room begins. At width 400 and an amount of 60 it starts at 292: the
    // texts run from 64 to 280, then comes the gap of 12.
    const QRect amount
        = placed(QRect(rect.right() + 1 - kRowPadEnd - menu - m.amountWidth, rect.top(), m.amountWidth, rect.height()));
    painter.setFont(struckOut(expenseAmountStyle(theme).font(), item.voided));
    painter.setPen(item.voided ? palette.mutedForeground : palette.cardForeground);
    // The money text sets its own direction, so that sign, digits and currency keep their order
    // inside a row of the other direction. The row's direction is put back right after.
    painter.setLayoutDirection(ui::moneyTextDirection(item.amount));
    painter.drawText(amount, endAligned(direction), item.amount);
    painter.setLayoutDirection(direction);

    if (item.menu) {
        painter.setPen(palette.cardForeground);
        painter.setFont(ui::iconFont(18));
        painter.drawText(menuRect(item, rect, direction), Qt::AlignCenter, ui::iconText(kExpenseMenuIcon));
    }
}

// Takes the left button over the painted menu button and turns its release into menuRequested.
// Events other than a press or release go to the base class.
bool ExpenseRowDelegate::editorEvent(
    QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const ExpenseListItem* item = m_model.itemAt(index.row());
    if (!item || (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease))
        return ui::ListItemDelegate::editorEvent(event, model, option, index);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // A press or release elsewhere on the row is answered with false here and does not reach the
    // base class.
    if (mouse->button() != Qt::LeftButton
        || !menuRect(*item, option.rect, option.direction).contains(mouse->position().toPoint()))
        return false;
    if (event->type() == QEvent::MouseButtonRelease) {
        // On the next turn: what the menu does may change the rows.
        const int row = index.row();
        // The delegate is the timer's context, so the signal is dropped if it is deleted before
        // then. The row number is carried instead of the index or item; the receiver looks the
        // item up again.
        QTimer::singleShot(0, this, [this, row] { Q_EMIT menuRequested(row); });
    }
    // The press is taken as well as the release, though only the release asks for the menu.
    return true;
}

bool ExpenseRowDelegate::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const ExpenseListItem* item = m_model.itemAt(index.row());
    if (event->type() != QEvent::ToolTip || !item || !view
        || !menuRect(*item, option.rect, option.direction).contains(event->pos()))
        return ui::ListItemDelegate::helpEvent(event, view, option, index);
    // With the button's rectangle given, Qt hides the tip as soon as the pointer leaves the
    // button.
    QToolTip::showText(event->globalPos(), ui::catalogueOf(view).expensesRowMenu(), view->viewport(),
        menuRect(*item, option.rect, option.direction));
    return true;
}

ui::AdaptiveListView* expenseList(
    ExpenseListModel& model, std::function<void(ui::AdaptiveListView* list, int row)> menuRequested, QWidget* parent)
{
    ui::AdaptiveListView* list = ui::fittedRowList(parent);
    list->setObjectName(QStringLiteral("expense-list"));
    // A view does not take ownership of its delegate, so the list as parent is what deletes it.
    // The model is not owned by the view either and stays with the caller.
    auto* delegate = new ExpenseRowDelegate(model, list);
    list->setItemDelegate(delegate);
    list->setModel(&model);
    // The menu button is painted, not a widget of its own: the menu key, Enter and Space on
    // the current row reach it from the keyboard.
    const auto requested = std::make_shared<std::function<void(ui::AdaptiveListView*, int)>>(std::move(menuRequested));
    // Pointer and keyboard share one callback through the shared pointer. The list as context ends
    // the connection with it.
    QObject::connect(
        delegate, &ExpenseRowDelegate::menuRequested, list, [requested, list](int row) { (*requested)(list, row); });
    list->setItemKeys([requested, list, &model](const QModelIndex& current, const QKeyEvent& event) {
        const int key = event.key();
        const bool opens = key == Qt::Key_Menu || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
        const ExpenseListItem* item = model.itemAt(current.row());
        // The same menu flag that decides whether the button is painted also decides for the keys,
        // so a label or voided row gives false. Unlike a mouse release, a key asks at once,
        // without a timer.
        if (!opens || !item || !item->menu)
            return false;
        (*requested)(list, current.row());
        return true;
    });
    return list;
}

const ExpenseListModel* expenseModelOf(const ui::AdaptiveListView& list)
{
    // dynamic_cast because qobject_cast needs Q_OBJECT, which a class template cannot carry.
    // Another model, or none, gives null.
    return dynamic_cast<const ExpenseListModel*>(list.model());
}

QRect expenseMenuRect(const ui::AdaptiveListView& list, int row)
{
    const ExpenseListModel* model = expenseModelOf(list);
    const ExpenseListItem* item = model ? model->itemAt(row) : nullptr;
    if (!item)
        return {};
    // Uses the row's place and direction in the list, as the delegate does when painting, so a
    // menu opened from the keyboard stands at the same button.
    return ExpenseRowDelegate::menuRect(*item, list.visualRect(model->index(row)), list.layoutDirection());
}

// The parent must not be null: language, theme and money format are read through it. All widgets
// made here, and the model, hang under the returned widget and are deleted with it.
QWidget* buildExpenseDays(const ExpensePeriodData& data, const std::optional<QString>& filter,
    const ExpenseRights& rights, const ExpenseListActions& actions, const QString& today, const QString& yesterday,
    QWidget* parent)
{
    const AppLocalizations t = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* list = new QWidget(parent);
    list->setObjectName(QStringLiteral("expense-days"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    std::vector<ExpenseListItem> items = expenseListItems(*parent, data, filter, rights, today, yesterday);
    if (items.empty()) {
        ui::EmptyState::Options empty;
        empty.icon = kEmptyExpensesIcon;
        empty.title = t.expensesEmpty();
        // The hint is added only for a user who may record an expense.
        if (rights.record)
            empty.message = t.expensesEmptyHint();
        auto* state = new ui::EmptyState(std::move(empty), list);
        state->setObjectName(QStringLiteral("expenses-empty"));
        column->addWidget(state);
    } else {
        // The model goes before the view that shows it.
        ExpenseListModel* model = expenseListModel().release();
        // release left the model without an owner; from here the container widget deletes it.
        model->setParent(list);
        model->setRows(std::move(items));
        ui::AdaptiveListView* view = expenseList(
            *model,
            [model, rights, actions](ui::AdaptiveListView* view, int row) {
                const ExpenseListItem* item = model->itemAt(row);
                // A request from the pointer comes one turn late, when the rows may have changed,
                // so row and menu flag are checked again.
                if (!item || !item->menu)
                    return;
                const AppLocalizations texts = ui::catalogueOf(view);
                auto* menu = new QMenu(view);
                menu->setObjectName(QStringLiteral("expense-menu"));
                menu->setAttribute(Qt::WA_DeleteOnClose);
                // The list is rebuilt by what an item does: it runs once the menu is gone.
                const auto later = [view](std::function<void(const ExpenseRow&)> action, ExpenseRow expense) {
                    // The expense is copied, since the model's item may be gone when the action
                    // runs. Choosing an entry starts a timer with the view as context: if the view
                    // is deleted first, the action is dropped. An action that was not set does
                    // nothing.
                    return [view, action = std::move(action), expense = std::move(expense)] {
                        QTimer::singleShot(0, view, [action, expense] {
                            if (action)
                                action(expense);
                        });
                    };
                };
                if (rights.record) {
                    QAction* repeat = menu->addAction(texts.expensesRepeat(), view, later(actions.repeat, item->row));
                    repeat->setObjectName(QStringLiteral("repeat"));
                }
                if (rights.voiding) {
                    QAction* voiding
                        = menu->addAction(texts.expensesVoid(), view, later(actions.voidExpense, item->row));
                    voiding->setObjectName(QStringLiteral("void"));
                }
                const QRect button = expenseMenuRect(*view, row);
                // With no button to stand at, the menu falls back to a one-pixel spot at the
                // viewport's top left corner.
                ui::popupInside(*menu, *view->viewport(), button.isEmpty() ? QRect(QPoint(), QSize(1, 1)) : button);
            },
            list);
        view->setAccessibleName(t.expensesTitle());
        column->addWidget(view);
    }
    // Added below the list and below the empty state alike.
    QLabel* hint
        = ui::plainTextLabel(t.expensesHint(), theme.text().bodySmall.withColor(theme.palette().mutedForeground), list);
    hint->setObjectName(QStringLiteral("expenses-hint"));
    hint->setWordWrap(true);
    column->addWidget(hint);
    return list;
}

bool refreshExpenseDays(QWidget& days, const ExpensePeriodData& data, const std::optional<QString>& filter,
    const ExpenseRights& rights, const QString& today, const QString& yesterday)
{
    // After an empty build there is no view with this name, so the search gives null and the
    // refresh ends in false.
    auto* view = days.findChild<ui::AdaptiveListView*>(QStringLiteral("expense-list"));
    auto* model = view ? dynamic_cast<ExpenseListModel*>(view->model()) : nullptr;
    if (!model)
        return false;
    std::vector<ExpenseListItem> items = expenseListItems(days, data, filter, rights, today, yesterday);
    // No lines call for the empty state, which only buildExpenseDays makes. The test stands before
    // setRows so that the old lines stay until then.
    if (items.empty())
        return false;
    model->setRows(std::move(items));
    return true;
}

} // namespace tarlex::expenses
