/*
 * Builds the widgets that show one product from its `ProductRowFacts`: factory functions for the
 * price, the stock, the badge and the table's name cell, and the compact row with its tile, put
 * together from the same pieces. The factories take the theme and the wording from the parent they
 * are given, so colours and texts are those of that parent at the time of the call. The facts are
 * laid out once, while building; there is no way here to give a finished widget other facts, so a
 * changed product needs a new widget. Control comes back only through callbacks: the row's tap and
 * the tile's toggle.
 */
#include "features/products/list/view/product_row.h"

#include "core/catalog/unit_text.h"
#include "features/offers/face/offer_badge.h"
#include "features/pos/face/pos_marks.h"
#include "features/products/face/product_image.h"
#include "features/stock/state/expiry_data.h"
#include "ui/catalogue.h"
#include "ui/controls/ltr_text.h"
#include "ui/controls/money_text.h"
#include "ui/controls/overview_icons.h"
#include "ui/controls/state_views.h"
#include "ui/controls/stock_display.h"
#include "ui/fonts.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace tarlex::product_list {

namespace {

// With the Ignored policy the layout takes no account of the text's own width, so a long category
// cannot push the row wider than its list. The label gets what its stretch factor yields, but at
// least 24 pixels.
QLabel* rowLabel(const QString& text, const ui::TarlexTextStyle& style, QWidget* parent)
{
    QLabel* label = ui::plainTextLabel(text, style, parent);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(24);
    return label;
}

// A one-line label that cuts its text with an ellipsis at its width.
class ElidedLabel final : public QWidget {
public:
    // The body reads `m_text` and not `text`, which the initialiser list has already moved from.
    ElidedLabel(QString text, const ui::TarlexTextStyle& style, QWidget* parent)
        : QWidget(parent)
        , m_text(std::move(text))
        , m_color(style.color)
    {
        // An Arabic name on a Latin screen is drawn in the Arabic face: left to the Latin face's
        // fallback, a final ي lost its dots.
        setFont(ui::fontForText(style.font(), m_text));
        // As wide as its text while there is room, cut when there is not.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // A Preferred width may shrink down to the minimum, so this low floor is what lets a long
        // name give way to the badges beside it.
        setMinimumWidth(24);
        // The text is painted by hand, so without this name a screen reader would find nothing to
        // read.
        setAccessibleName(m_text);
    }
    const QString& text() const { return m_text; }
    QSize sizeHint() const override
    {
        // The advance is rounded; the drawn text, joined and shaped, may be a fraction wider.
        const QFontMetricsF metrics(font());
        // Both sizes are rounded up: a text of 80.3 by 17.2 asks for 81 + 2 = 83 by 18 pixels.
        // Rounded down, the label would be a little too narrow and show an ellipsis although there
        // is room.
        return { int(std::ceil(metrics.horizontalAdvance(m_text))) + 2, int(std::ceil(metrics.height())) };
    }
    QSize minimumSizeHint() const override { return { 24, QFontMetrics(font()).height() }; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        // The text is fixed at construction, so whether it is cut depends on the width, and a
        // resize is the moment to find out.
        QWidget::resizeEvent(event);
        // Cut, it shows the whole text when pointed at.
        const bool cut = QFontMetrics(font()).horizontalAdvance(m_text) > width();
        // An empty tooltip removes the one left from a narrower width.
        setToolTip(cut ? m_text : QString());
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(m_color);
        painter.setFont(font());
        // Cut anew from the full text at each paint, so a label that grows wider gets its letters
        // back.
        const QString shown = QFontMetrics(font()).elidedText(m_text, Qt::ElideRight, width());
        // Turns the leading edge into a real side: left in a left-to-right layout, right in a
        // right-to-left one.
        const Qt::Alignment start = QStyle::visualAlignment(layoutDirection(), Qt::AlignLeading);
        painter.drawText(rect(), int(Qt::AlignVCenter | start) | Qt::TextSingleLine, shown);
    }

private:
    QString m_text;
    QColor m_color;
};

// The dash looks the same wherever a value is missing; `key` becomes its object name and tells
// which value that is.
QWidget* dash(const QString& key, QWidget* parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    QLabel* label = ui::plainTextLabel(
        QStringLiteral("-"), theme.text().bodyMedium.withColor(theme.palette().mutedForeground), parent);
    label->setObjectName(key);
    return label;
}

// Creating the layout with `box` as its parent also installs it there, so this is for a box that
// has no layout yet: Qt refuses a second one.
QHBoxLayout* bareRow(QWidget* box, int spacing)
{
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

// Asked before the badges are made, because an empty badge widget would still take up the spacing
// of its line.
bool hasPharmacyBadges(const std::optional<PharmacyAttrs>& attrs)
{
    return attrs && (attrs->prescription || attrs->fridge || attrs->location);
}

} // namespace

// The stored price decides first: without one the dash is returned before the offer is looked at,
// so the offer pair appears only for a product that has a list price.
QWidget* makeRowPrice(const ProductRowFacts& facts, bool cost, QWidget* parent)
{
    const std::optional<ListPrice> price
        = listPriceOf(storedPricesOfItem(facts.item), facts.currency, facts.rate, cost);
    if (!price)
        return dash(cost ? QStringLiteral("cost-unknown") : QStringLiteral("price-unknown"), parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    if (!cost && facts.offer) {
        auto* box = new QWidget(parent);
        box->setObjectName(QStringLiteral("row-offer-price"));
        QHBoxLayout* row = bareRow(box, 8);
        row->addStretch(1);
        // Both amounts and the currency come from the offer and not from `price`, so the two
        // always read in the same currency: with 1000 and 800 minor units, 1000 is struck through
        // and 800 stands beside it.
        auto* regular = new ui::MoneyText({ .minor = facts.offer->regularMinor,
                                              .currency = facts.offer->currencyCode,
                                              .tone = ui::MoneyTone::muted,
                                              .style = { .weight = 400 },
                                              .strikeOut = true },
            box);
        regular->setObjectName(QStringLiteral("row-regular-price"));
        row->addWidget(regular);
        auto* promo = new ui::MoneyText({ .minor = facts.offer->promoMinor,
                                            .currency = facts.offer->currencyCode,
                                            .style = { .weight = 600, .color = theme.palette().success } },
            box);
        promo->setObjectName(QStringLiteral("row-promo-price"));
        row->addWidget(promo);
        return box;
    }
    // The currency is taken together with the amount from `price`, not from `facts.currency`, so
    // that the two belong to each other.
    ui::MoneyTextOptions options { .minor = price->amountMinor, .currency = price->currencyCode };
    if (cost)
        options.tone = ui::MoneyTone::muted;
    else
        options.style.weight = 600;
    auto* money = new ui::MoneyText(std::move(options), parent);
    money->setObjectName(cost ? QStringLiteral("row-cost") : QStringLiteral("row-price"));
    return money;
}

// `rowStockOf` makes the decision from the active flag, the minimum, the quantity and the tracking
// flag; this function only turns its answer into a widget. A new kind needs a case here, otherwise
// it falls through to the plain amount at the end.
QWidget* makeRowStock(const ProductRowFacts& facts, const UnitText& units, QWidget* parent)
{
    const tarlex::ProductRow& product = facts.item.product;
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const AppLocalizations t = ui::catalogueOf(parent);
    const RowStockKind kind
        = rowStockOf(product.isActive, product.minStockMilli, facts.item.stockMilli, product.stockTracked);
    switch (kind) {
    case RowStockKind::never:
        return dash(QStringLiteral("stock-untracked"), parent);
    // Only the word is shown here, without an amount.
    case RowStockKind::empty: {
        QLabel* label = ui::plainTextLabel(
            t.catalogRowEmpty(), theme.text().bodyMedium.withColor(theme.palette().danger).withWeight(600), parent);
        label->setObjectName(QStringLiteral("stock-empty"));
        return label;
    }
    case RowStockKind::low: {
        auto* box = new QWidget(parent);
        box->setObjectName(QStringLiteral("stock-low"));
        // No spacing, since the separator label brings its own spaces: the amount and the word
        // read as one text.
        QHBoxLayout* row = bareRow(box, 0);
        row->addStretch(1);
        row->addWidget(new ui::StockAmount(
            { .unitKey = product.unitKey, .milli = facts.item.stockMilli, .level = StockLevel::low }, units, box));
        row->addWidget(ui::plainTextLabel(QStringLiteral(" · ") + t.catalogRowLow(),
            theme.text().bodyMedium.withColor(theme.palette().warning).withWeight(600), box));
        return box;
    }
    case RowStockKind::ok:
        break;
    }
    // The quiet look for stock that needs no attention: muted, and with no level set.
    auto* amount
        = new ui::StockAmount({ .unitKey = product.unitKey,
                                  .milli = facts.item.stockMilli,
                                  .style = theme.text().bodyMedium.withColor(theme.palette().mutedForeground) },
            units, parent);
    amount->setObjectName(QStringLiteral("stock-ok"));
    return amount;
}

ui::StatusBadge* makeRowMarkBadge(const RowMark& mark, QWidget* parent)
{
    const AppLocalizations t = ui::catalogueOf(parent);
    // Stays null for a kind without a case below. `makeRowBadge` passes that null on, and its
    // callers then show no badge.
    ui::StatusBadge* badge = nullptr;
    switch (mark.kind) {
    case RowMarkKind::expired:
        badge = new ui::StatusBadge(ui::StatusTone::danger, t.expiryBadgeExpired(), std::nullopt, parent);
        badge->setObjectName(QStringLiteral("expiry-badge-expired"));
        break;
    case RowMarkKind::soon:
        // A mark without a day count is worded as zero days instead of reading an empty optional.
        badge = new ui::StatusBadge(
            ui::StatusTone::warn, stock::expiryDaysText(t, mark.days.value_or(0)), std::nullopt, parent);
        // `strong` changes only the object name; the tone and the wording are the same for both.
        badge->setObjectName(mark.strong ? QStringLiteral("expiry-badge-week") : QStringLiteral("expiry-badge-soon"));
        break;
    case RowMarkKind::hidden:
        badge = new ui::StatusBadge(
            ui::StatusTone::pending, t.catalogStockInactive(), catalog::overview_icons::hidden.codePoint, parent);
        badge->setObjectName(QStringLiteral("row-badge-hidden"));
        break;
    }
    return badge;
}

// The mark wins: a product that is expired and on offer shows only the expiry badge here, while
// `makeRowPrice` still shows its offer price. The result may be null, so callers test it before
// adding it to a layout.
QWidget* makeRowBadge(const ProductRowFacts& facts, QWidget* parent)
{
    if (facts.mark)
        return makeRowMarkBadge(*facts.mark, parent);
    if (facts.offer)
        return ui::makeOfferBadge(facts.offer->rule, parent);
    return nullptr;
}

// Lays out the picture beside one or two lines of text. The second line is made only when there is
// a category, a barcode or a medicine text, so that a product without them has no blank line under
// its name.
QWidget* makeNameCell(const ProductRowFacts& facts, state::ProviderContainer* container, QWidget* parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const AppLocalizations t = ui::catalogueOf(parent);
    auto* cell = new QWidget(parent);
    cell->setObjectName(QStringLiteral("name-") + facts.item.product.id);
    QHBoxLayout* row = bareRow(cell, 12);
    row->addWidget(new ui::ProductThumb(facts.item, facts.category, cell, container), 0, Qt::AlignVCenter);
    auto* lines = new QVBoxLayout();
    lines->setSpacing(2);
    auto* first = new QHBoxLayout();
    first->setSpacing(8);
    // Without a stretch factor the name keeps to its text's width and the badges follow right
    // after it; the stretch at the end of the line takes the remaining room. In `ProductRow` the
    // name stretches instead, to hold the price at the far end.
    auto* name = new ElidedLabel(facts.name, theme.text().bodyMedium.withWeight(500), cell);
    name->setObjectName(QStringLiteral("row-name"));
    first->addWidget(name, 0);
    if (QWidget* badge = makeRowBadge(facts, cell))
        first->addWidget(badge, 0);
    if (hasPharmacyBadges(facts.pharmacy))
        first->addWidget(new pos::PharmacyBadges(facts.pharmacy, 18, cell), 0);
    first->addStretch(1);
    lines->addLayout(first);
    // Used only to learn whether there is a line to show; `PharmacyLine` gets the facts
    // themselves.
    const std::optional<QString> pharmacyLine = pos::pharmacyLineText(facts.pharmacy, t);
    const std::optional<QString>& barcode = facts.item.product.barcode;
    // An empty barcode counts as none; otherwise a separator would stand with nothing after it.
    const bool hasBarcode = barcode && !barcode->isEmpty();
    if (facts.category || hasBarcode || pharmacyLine) {
        auto* second = new QHBoxLayout();
        second->setSpacing(0);
        const ui::TarlexTextStyle small
            = theme.text().bodySmall.withColor(theme.palette().mutedForeground).withWeight(400);
        // The category takes the room its name needs, before the barcode; a long one is cut.
        if (facts.category) {
            auto* category = new ElidedLabel(facts.categoryName, small, cell);
            category->setObjectName(QStringLiteral("row-category"));
            second->addWidget(category);
        }
        // A separator goes only between two parts that are both there: category "Tea" and barcode
        // "123" give "Tea · 123", while a barcode alone stands without one. The medicine line
        // below follows the same rule.
        if (facts.category && hasBarcode)
            second->addWidget(ui::plainTextLabel(QStringLiteral(" · "), small, cell));
        if (hasBarcode) {
            auto* code = new ui::LtrText(*barcode, { .style = small }, cell);
            code->setObjectName(QStringLiteral("row-barcode"));
            second->addWidget(code);
        }
        if (pharmacyLine) {
            if (facts.category || hasBarcode)
                second->addWidget(ui::plainTextLabel(QStringLiteral(" · "), small, cell));
            second->addWidget(new pos::PharmacyLine(facts.pharmacy, 12, cell), 1);
        }
        second->addStretch(1);
        lines->addLayout(second);
    }
    row->addLayout(lines, 1);
    return cell;
}

// Keeps its own copy of the facts, so the caller's may go away after the call. The children get
// their colours here, once, while `paintEvent` reads the palette at each paint.
ProductRow::ProductRow(const ProductRowFacts& facts, const UnitText& units, std::function<void()> onTap,
    state::ProviderContainer* container, QWidget* parent)
    : QWidget(parent)
    , m_facts(facts)
    , m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("product-row"));
    setMinimumHeight(64);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt send the HoverEnter and HoverLeave events that `event` waits for; without it
    // `m_hovered` would stay false.
    setAttribute(Qt::WA_Hover);
    setAccessibleName(facts.name);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const AppLocalizations t = ui::catalogueOf(this);
    QHBoxLayout* row = bareRow(this, 12);
    // Has to follow `bareRow`, which sets the margins to zero.
    row->setContentsMargins(12, 8, 12, 8);
    row->addWidget(new ui::ProductThumb(facts.item, facts.category, this, container), 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout();
    column->setSpacing(0);
    auto* first = new QHBoxLayout();
    first->setSpacing(8);
    const QColor nameColor = facts.item.product.isActive ? theme.palette().foreground : theme.palette().mutedForeground;
    auto* name = new ElidedLabel(facts.name, theme.text().bodyLarge.withWeight(500).withColor(nameColor), this);
    name->setObjectName(QStringLiteral("row-name"));
    first->addWidget(name, 1);
    first->addWidget(makeRowPrice(facts, false, this), 0);
    column->addLayout(first);
    if (pos::pharmacyLineText(facts.pharmacy, t))
        column->addWidget(new pos::PharmacyLine(facts.pharmacy, 12, this));
    column->addSpacing(2);
    auto* last = new QHBoxLayout();
    last->setSpacing(8);
    if (QWidget* badge = makeRowBadge(facts, this))
        last->addWidget(badge, 0);
    if (hasPharmacyBadges(facts.pharmacy))
        last->addWidget(new pos::PharmacyBadges(facts.pharmacy, 18, this), 0);
    // Made even without a category, with an empty text: as the stretching item of the line it
    // keeps the stock at the far end.
    QLabel* category = rowLabel(facts.category ? facts.categoryName : QString(),
        theme.text().bodySmall.withColor(theme.palette().mutedForeground).withWeight(400), this);
    category->setObjectName(QStringLiteral("row-category"));
    last->addWidget(category, 1);
    last->addWidget(makeRowStock(facts, units, this), 0);
    column->addLayout(last);
    row->addLayout(column, 1);
}

// A press wins over hovering, so the row still answers to the press while the pointer is on it.
// `lighter(104)` gives a colour 4 % brighter than the pressed one.
void ProductRow::paintEvent(QPaintEvent*)
{
    const ui::TarlexPalette& palette = ui::themeOf(this).palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor fill = palette.card;
    if (m_pressed)
        fill = palette.muted;
    else if (m_hovered)
        fill = palette.muted.lighter(104);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
}

void ProductRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
    }
    // The base class leaves the press unaccepted, so it also goes on to the parent widgets.
    QWidget::mousePressEvent(event);
}

// A tap is a left press on this row released inside it: a press dragged out of the row and let go
// there only clears the pressed look.
void ProductRow::mouseReleaseEvent(QMouseEvent* event)
{
    const bool tapped = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Cleared and redrawn before the callback, because the row may be gone after it.
    m_pressed = false;
    update();
    if (tapped && m_onTap) {
        // The tap may close the page that holds the row.
        const std::function<void()> tap = m_onTap;
        tap();
        // Returns without touching a member or the base class. `tap` is a local copy, so the
        // function stays alive while it runs even if the row and `m_onTap` are destroyed.
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// Only notes the hover state and asks for a repaint; the event then goes on to the base class like
// the others.
bool ProductRow::event(QEvent* event)
{
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
        m_hovered = event->type() == QEvent::HoverEnter;
        update();
    }
    return QWidget::event(event);
}

// Wraps the row so that the check box stands outside its tap area: a click on the box runs
// `onToggle`, a click on the row runs `onTap`.
QWidget* makeProductRowTile(const ProductRowFacts& facts, const UnitText& units, ProductRowTileOptions options,
    state::ProviderContainer* container, QWidget* parent)
{
    auto* tile = new QWidget(parent);
    tile->setObjectName(QStringLiteral("row-") + facts.item.product.id);
    QHBoxLayout* row = bareRow(tile, 4);
    if (options.selecting) {
        auto* check = new QCheckBox(tile);
        check->setObjectName(QStringLiteral("select-") + facts.item.product.id);
        check->setChecked(options.selected);
        check->setAccessibleName(facts.name);
        // `clicked` comes from the user's action only, unlike `toggled`, which `setChecked` would
        // send as well. Setting the box from code therefore never runs the toggle.
        QObject::connect(check, &QCheckBox::clicked, tile, [toggle = options.onToggle] {
            if (toggle)
                toggle();
        });
        row->addWidget(check, 0, Qt::AlignVCenter);
    }
    row->addWidget(new ProductRow(facts, units, std::move(options.onTap), container, tile), 1);
    return tile;
}

} // namespace tarlex::product_list
