/*
 * Turns one page of ranked products into rows of ready texts, then measures and paints them
 * without a widget for each row. productsListItems formats the texts once, the model holds them,
 * and the delegate looks each one up by its row number. layout places the boxes and nameLines
 * breaks the name, for measuring as well as painting, so a change to padding, gaps or fonts has to
 * reach both. The model is held by reference and owned by neither the delegate nor the view.
 */
#include "features/reports/view/report_products_list.h"

#include "core/format/number.h"
#include "features/reports/view/report_cards.h"
#include "l10n/gen/app_localizations.h"
#include "ui/catalogue.h"
#include "ui/controls/money_text.h"
#include "ui/tarlex_theme.h"
#include "ui/text_lines.h"
#include "ui/theme_scope.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace tarlex::reports {

namespace {

constexpr int kPadX = 16;
constexpr int kPadY = 12;
constexpr int kRankWidth = 36;
constexpr int kColumnGap = 12;
constexpr int kHeadHeight = 40;
// The comparison is strict: a list 599 wide puts its figures under the name, one 600 wide has
// columns.
constexpr int kStackedBelow = 600;
constexpr int kNameLines = 2;

// Rounded up, so that a fractional line height is not cut: 19.2 takes 20 pixels. Heights and boxes
// both count in these whole lines.
int lineOf(const ui::TarlexTextStyle& style)
{
    return int(std::ceil(style.lineHeight()));
}

// Picks the physical side: the end edge is right in a left-to-right row and left in a
// right-to-left one. AlignAbsolute keeps Qt from mirroring that side again, since the painter's
// direction is set from each text and can differ from the row's.
int aligned(Qt::LayoutDirection direction, bool end)
{
    const bool right = (direction == Qt::RightToLeft) != end;
    return int(right ? Qt::AlignRight : Qt::AlignLeft) | int(Qt::AlignAbsolute) | int(Qt::AlignVCenter)
        | int(Qt::TextSingleLine);
}

bool stackedAt(int width)
{
    return width < kStackedBelow;
}

QString figuresLine(const ProductsListItem& item)
{
    QStringList figures { item.revenue, item.quantity };
    if (item.profit)
        figures << *item.profit;
    return figures.join(QStringLiteral(" · "));
}

} // namespace

std::vector<ProductsListItem> productsListItems(
    const QWidget& context, const ProductsPage& page, const ReportSnapshot& report)
{
    const AppLocalizations t = ui::catalogueOf(&context);
    const QString locale = ui::moneyLocaleTag(&context);
    // The first product of the whole report decides for the head and every row, so the column does
    // not come and go between pages.
    const bool profit = !report.products.empty() && report.products.front().profitMinor.has_value();
    std::vector<ProductsListItem> items;
    // No rows means no head either, rather than a head over nothing.
    if (page.entries.empty())
        return items;
    ProductsListItem head;
    head.head = true;
    head.key = QStringLiteral("head");
    head.name = t.commonProduct();
    head.revenue = t.reportsRevenue();
    head.quantity = t.commonQuantity();
    if (profit)
        head.profit = t.reportsGrossProfit();
    items.push_back(std::move(head));
    for (const RankedRow& entry : page.entries) {
        ProductsListItem item;
        item.key = entry.row.productId.value_or(QStringLiteral("custom"));
        // The rank counts through the whole list, so the second page starts at 51.
        item.rank = QString::number(entry.rank);
        item.name = topRowName(entry.row, locale, t.posCustomAmount());
        item.revenue = ui::defaultMoneyFormat(&context, entry.row.revenueMinor, report.currencyCode);
        // The sign is kept beside the text, because painting sees only the formatted string and
        // picks the colour from this flag.
        item.revenueNegative = entry.row.revenueMinor < 0;
        item.quantity = formatDecimal(entry.row.quantity, locale);
        if (profit) {
            // A row without a figure shows zero instead of leaving the text out: layout divides
            // the width by whether the item has a profit, and a row lacking it would no longer
            // line up with the head.
            const int64_t minor = entry.row.profitMinor.value_or(0);
            item.profit = ui::defaultMoneyFormat(&context, minor, report.currencyCode);
            item.profitNegative = minor < 0;
        }
        items.push_back(std::move(item));
    }
    return items;
}

std::unique_ptr<ProductsListModel> productsListModel()
{
    return std::make_unique<ProductsListModel>(
        [](const ProductsListItem& item, int role) -> QVariant {
            // These roles give the whole line as one text. Painting does not use it; the delegate
            // reads the item's parts itself.
            if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
                return {};
            // Each part between first-strong isolates: a figure beside right-to-left words keeps
            // its own direction.
            QStringList parts;
            const auto add = [&parts](const QString& part) { parts << QChar(0x2068) + part + QChar(0x2069); };
            if (!item.head)
                add(item.rank + QLatin1Char('.'));
            add(item.name);
            add(item.revenue);
            add(item.quantity);
            if (item.profit)
                add(*item.profit);
            return parts.join(u' ');
        },
        [](const ProductsListItem& item) { return item.key; });
}

const ProductsListModel* productsListModelOf(const ui::AdaptiveListView& list)
{
    // The cast gives null for a list without a model or with one of another type, so callers have
    // to check.
    return dynamic_cast<const ProductsListModel*>(list.model());
}

// The model must outlive the delegate's use of it. The parent should be the list itself, as
// itemHeight takes the theme from it.
ProductsRowDelegate::ProductsRowDelegate(const ProductsListModel& model, QObject* parent)
    : ui::ListItemDelegate(parent)
    , m_model(model)
{
}

QStringList ProductsRowDelegate::nameLines(const ui::TarlexTheme& theme, const ProductsListItem& item, int width)
{
    // The head is never wrapped; a label too long for its column is elided when drawn.
    if (item.head)
        return { item.name };
    return ui::wrappedTextLines(item.name, theme.text().bodyMedium.font(), width, kNameLines);
}

ProductsRowGeometry ProductsRowDelegate::layout(
    const ui::TarlexTheme& theme, const ProductsListItem& item, const QRect& rect, Qt::LayoutDirection direction)
{
    ProductsRowGeometry g;
    g.stacked = stackedAt(rect.width());
    // Boxes are worked out left to right and mirrored inside the row when needed: in a row 400
    // wide, a box at 16 with width 36 moves to 348.
    const auto placed = [&](const QRect& ltr) { return QStyle::visualRect(direction, rect, ltr); };
    const int left = rect.left() + kPadX;
    const int width = std::max(0, rect.width() - 2 * kPadX);
    const int line = lineOf(item.head ? theme.text().labelMedium : theme.text().bodyMedium);
    if (g.stacked) {
        const int nameWidth = std::max(0, width - kRankWidth);
        const int lines = std::max<int>(1, int(nameLines(theme, item, nameWidth).size()));
        g.rank = placed(QRect(left, rect.top() + kPadY, kRankWidth, line));
        g.name = placed(QRect(left + kRankWidth, rect.top() + kPadY, nameWidth, lines * line));
        // The figures in the columns' order, on one line under the name.
        g.revenue
            = placed(QRect(left + kRankWidth, g.name.bottom() + 1 + 4, nameWidth, lineOf(theme.text().bodySmall)));
        // Quantity and profit keep empty boxes here, as their texts are part of the line in the
        // revenue box.
        return g;
    }
    const int flexes = 5 + 3 + 2 + (item.profit ? 3 : 0);
    const int columns = item.profit ? 4 : 3;
    const int room = std::max(0, width - kRankWidth - (columns - 1) * kColumnGap);
    // Rounds down, so the columns never exceed the room. At width 800 with profit, the room is 800
    // - 32 - 36 - 36 = 696 over 13 parts: the name gets 267, revenue and profit 160 each, quantity
    // 107, and 2 pixels stay free at the end.
    const auto share = [&](int flex) { return room * flex / flexes; };
    int x = left + kRankWidth;
    const int top = rect.top();
    const int height = rect.height();
    g.rank = placed(QRect(left, top, kRankWidth, height));
    g.name = placed(QRect(x, top, share(5), height));
    x += share(5) + kColumnGap;
    g.revenue = placed(QRect(x, top, share(3), height));
    x += share(3) + kColumnGap;
    g.quantity = placed(QRect(x, top, share(2), height));
    x += share(2) + kColumnGap;
    if (item.profit)
        g.profit = placed(QRect(x, top, share(3), height));
    return g;
}

double ProductsRowDelegate::itemHeight(ui::ListForm, const QModelIndex& index, double width) const
{
    const ProductsListItem* item = m_model.itemAt(index.row());
    if (!item)
        return 0;
    const auto* view = qobject_cast<const QWidget*>(parent());
    const ui::TarlexTheme& theme = ui::themeOf(view);
    const bool stacked = stackedAt(int(width));
    if (item->head && !stacked)
        return kHeadHeight;
    const int textWidth = std::max(0, int(width) - 2 * kPadX - kRankWidth);
    // Only the name's width is taken from this layout, so the height and direction passed in are
    // placeholders that do not affect the result.
    const ProductsRowGeometry g = layout(theme, *item, QRect(0, 0, int(width), kHeadHeight), Qt::LeftToRight);
    const int nameWidth = stacked ? textWidth : g.name.width();
    const int lines = std::max<int>(1, int(nameLines(theme, *item, nameWidth).size()));
    const int line = lineOf(item->head ? theme.text().labelMedium : theme.text().bodyMedium);
    int height = lines * line + 2 * kPadY;
    if (stacked && !item->head)
        height += 4 + lineOf(theme.text().bodySmall);
    return std::max(height, ui::ListItemDelegate::kMinRowHeight);
}

void ProductsRowDelegate::paintContent(
    QPainter& painter, const ui::ListItemPaint& paint, const QModelIndex& index) const
{
    const ProductsListItem* item = m_model.itemAt(index.row());
    if (!item)
        return;
    const ui::TarlexTheme& theme = *paint.theme;
    const ui::TarlexPalette& palette = theme.palette();
    const Qt::LayoutDirection direction = paint.direction;
    const ProductsRowGeometry g = layout(theme, *item, paint.rect.toRect(), direction);
    const auto draw = [&](const QRect& box, const QFont& font, const QColor& color, const QString& text, bool end) {
        // Also skips the boxes that layout left empty.
        if (box.isEmpty() || text.isEmpty())
            return;
        painter.setFont(font);
        painter.setPen(color);
        // The direction follows the text, not the row, so an amount keeps its order in a
        // right-to-left list. It is set back afterwards, since the painter is shared with whatever
        // is drawn next.
        painter.setLayoutDirection(ui::moneyTextDirection(text));
        painter.drawText(
            box, aligned(direction, end), QFontMetricsF(font).elidedText(text, Qt::ElideRight, box.width()));
        painter.setLayoutDirection(direction);
    };
    const QColor muted = palette.mutedForeground;
    if (item->head) {
        const QFont font = theme.text().labelMedium.font();
        draw(g.name, font, muted, item->name, false);
        if (g.stacked) {
            draw(g.revenue, font, muted, figuresLine(*item), false);
            return;
        }
        draw(g.revenue, font, muted, item->revenue, true);
        draw(g.quantity, font, muted, item->quantity, true);
        if (item->profit)
            draw(g.profit, font, muted, *item->profit, true);
        return;
    }
    const ui::TarlexTextStyle rankStyle = theme.text().labelSmall;
    // A rank reads left to right in every language.
    painter.setFont(rankStyle.font());
    painter.setPen(muted);
    painter.setLayoutDirection(Qt::LeftToRight);
    // The side still follows the row's direction; only the reading order of the number is fixed.
    painter.drawText(g.rank, aligned(direction, false), item->rank);
    painter.setLayoutDirection(direction);

    const QFont nameFont = theme.text().bodyMedium.font();
    const QStringList lines = nameLines(theme, *item, g.name.width());
    const int line = lineOf(theme.text().bodyMedium);
    // In columns the name's box is as high as the row, so its lines are centred: two lines of 20
    // in a row of 64 start 12 down. A stacked box is exactly as high as its lines and starts at
    // its top.
    int y = g.stacked ? g.name.top() : g.name.top() + (g.name.height() - int(lines.size()) * line) / 2;
    for (const QString& text : lines) {
        draw(QRect(g.name.left(), y, g.name.width(), line), nameFont, palette.cardForeground, text, false);
        y += line;
    }
    // The stacked figures are one string in one colour; the negative flags count only in columns.
    if (g.stacked) {
        draw(g.revenue, theme.text().bodySmall.font(), muted, figuresLine(*item), false);
        return;
    }
    ui::TarlexTextStyle numeric = theme.data().numeric;
    numeric.size = ui::moneySizeMetrics(ui::MoneySize::body).amountSize;
    const QFont money = numeric.font();
    const QColor negative = palette.dangerForeground;
    draw(g.revenue, money, item->revenueNegative ? negative : palette.cardForeground, item->revenue, true);
    draw(g.quantity, money, palette.cardForeground, item->quantity, true);
    if (item->profit)
        draw(g.profit, money, item->profitNegative ? negative : palette.cardForeground, *item->profit, true);
}

// Runs the layout used for painting on the row's current place in the viewport, so the result
// shifts with scrolling. A row without an item gives empty boxes.
ProductsRowGeometry productsRowGeometry(const ui::AdaptiveListView& list, int row)
{
    const ProductsListModel* model = productsListModelOf(list);
    const ProductsListItem* item = model ? model->itemAt(row) : nullptr;
    if (!item)
        return {};
    return ProductsRowDelegate::layout(
        ui::themeOf(&list), *item, list.visualRect(model->index(row)), list.layoutDirection());
}

// Qt's setModel and setItemDelegate take no ownership: the caller keeps the model alive as long as
// the list, while the delegate goes with the list as its child.
ui::AdaptiveListView* productsList(ProductsListModel& model, QWidget* parent)
{
    ui::AdaptiveListView* list = ui::fittedRowList(parent);
    list->setObjectName(QStringLiteral("report-products-list"));
    list->setItemDelegate(new ProductsRowDelegate(model, list));
    list->setModel(&model);
    return list;
}

} // namespace tarlex::reports
