/*
 * Builds the price and the stock tile as widget trees that are filled once from their input. Both
 * start from tileFrame, which makes the card with its heading and hands back the column; the
 * builder then appends lines from top to bottom and ends with a stretch that keeps them at the top
 * when the card grows. The input is read while building, so changed data needs a new tile. The
 * product pointer must be set, and for a tracked product the units pointer too.
 */
#include "features/catalog/view/overview_tiles.h"

#include "data/repositories/catalog_models.h"
#include "features/catalog/state/product_overview_rules.h"
#include "features/catalog/view/overview_frame.h"
#include "l10n/catalog_texts.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/money_text.h"
#include "ui/controls/stock_display.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tarlex::catalog {

namespace {

// A lower bound: a tile with more lines grows beyond it.
constexpr int kTileMinHeight = 96;

// The card with its label (and the chevron when it has an action); the lines go below.
QVBoxLayout* tileFrame(
    const QString& key, const QString& label, std::function<void()> onTap, QWidget*& tile, QWidget* parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    // Read before onTap is moved into the frame; after the move the parameter no longer tells
    // whether there was an action, and the chevron depends on it.
    const bool action = bool(onTap);
    auto* frame = new OverviewFrame(OverviewFrame::Look::card, std::move(onTap), parent);
    frame->setObjectName(key);
    frame->setMinimumHeight(kTileMinHeight);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(4);
    auto* head = new QHBoxLayout();
    head->setSpacing(4);
    head->addWidget(ui::plainTextLabel(
        label, theme.text().bodySmall.withColor(theme.palette().mutedForeground).withWeight(600), frame));
    if (action)
        head->addWidget(readingEndChevron(frame));
    head->addStretch(1);
    column->addLayout(head);
    // The card goes out through the reference because the caller needs both: the card as parent of
    // its lines and as the result, the column to add them to.
    tile = frame;
    return column;
}

QWidget* money(int64_t minor, const QString& currency, ui::MoneySize size, QWidget* parent)
{
    ui::MoneyTextOptions options;
    options.minor = minor;
    options.currency = currency;
    options.size = size;
    return new ui::MoneyText(options, parent);
}

// A pack level's name and price on one line.
QWidget* levelPriceLine(const QString& key, const QString& name, const std::optional<int64_t>& price,
    const QString& currency, QWidget* parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* line = new QWidget(parent);
    line->setObjectName(key);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(ui::plainTextLabel(name, theme.text().bodySmall.withColor(theme.palette().mutedForeground), line));
    // Tests whether a price exists, not its amount: a price of 0 is drawn as money, a missing one
    // as a dash.
    if (price)
        row->addWidget(money(*price, currency, ui::MoneySize::small, line));
    else
        row->addWidget(ui::plainTextLabel(QStringLiteral("—"), theme.text().bodySmall, line));
    row->addStretch(1);
    return line;
}

} // namespace

QWidget* makePriceTile(const PriceTileInput& input, QWidget* parent)
{
    const AppLocalizations t = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    QWidget* tile = nullptr;
    QVBoxLayout* column = tileFrame(QStringLiteral("tile-price"), t.catalogItemTilePrice(), input.onTap, tile, parent);
    const ProductRow& product = input.product->product;
    // Without a shown price the cost and the level lines fall away too, since they are all taken
    // from that price row.
    if (!input.shownPrice) {
        QLabel* none = ui::plainTextLabel(QStringLiteral("—"), theme.text().titleLarge, tile);
        none->setObjectName(QStringLiteral("price-none"));
        column->addWidget(none);
    } else {
        const ProductPriceRow& price = *input.shownPrice;
        QWidget* sell = money(price.sellMinor, price.currencyCode, ui::MoneySize::title, tile);
        sell->setObjectName(QStringLiteral("price-sell"));
        column->addWidget(sell);
        // The cost needs both the flag and a recorded value; a recorded cost of 0 counts as a
        // value and is shown.
        if (input.showCost && price.costMinor) {
            QLabel* cost = ui::plainTextLabel(
                t.catalogItemCostLine(ui::defaultMoneyFormat(tile, *price.costMinor, price.currencyCode)),
                theme.text().bodySmall.withColor(theme.palette().mutedForeground), tile);
            cost->setObjectName(QStringLiteral("price-cost"));
            column->addWidget(cost);
        }
        const Levels levels = levelsOfProduct(product);
        // The middle level is looked at inside the pack branch, so a product without a pack level
        // shows neither line.
        if (levels.pack) {
            column->addWidget(
                levelPriceLine(QStringLiteral("price-pack"), packName(t, levels.pack->nameKey, levels.pack->label),
                    packPriceOf(price, levels.pack->qty), price.currencyCode, tile));
            if (levels.mid) {
                column->addWidget(
                    levelPriceLine(QStringLiteral("price-mid"), packName(t, levels.mid->nameKey, levels.mid->label),
                        midPriceOf(price, levels.mid->qty), price.currencyCode, tile));
            }
        }
    }
    column->addStretch(1);
    return tile;
}

QWidget* makeStockTile(const StockTileInput& input, QWidget* parent)
{
    const AppLocalizations t = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const ui::TarlexPalette& palette = theme.palette();
    QWidget* tile = nullptr;
    QVBoxLayout* column = tileFrame(QStringLiteral("tile-stock"), t.catalogItemTileStock(), input.onTap, tile, parent);
    const ProductListItem& item = *input.product;
    const ProductRow& product = item.product;
    // For an untracked product the level, the expired amount and the split over packs are ignored,
    // whatever the input holds.
    if (!product.stockTracked) {
        QLabel* untracked
            = ui::plainTextLabel(input.foodService ? t.catalogItemStockNotCounting() : t.catalogItemStockNotCounted(),
                theme.text().bodyLarge.withColor(palette.mutedForeground), tile);
        untracked->setObjectName(QStringLiteral("stock-untracked"));
        untracked->setWordWrap(true);
        column->addWidget(untracked);
        // Both conditions are needed: in another kind of store the handler is ignored, and with an
        // empty handler the link is left out.
        if (input.foodService && input.onEnterStock) {
            ui::AppButtonOptions options;
            options.label = t.catalogItemStockEnter();
            options.variant = ui::AppButtonVariant::tertiary;
            options.onPressed = input.onEnterStock;
            auto* link = new ui::AppButton(std::move(options), tile);
            link->setObjectName(QStringLiteral("stock-enter-link"));
            // The alignment keeps the link at its own width instead of stretching it across the
            // column, and it follows a right-to-left layout.
            column->addWidget(link, 0, Qt::AlignLeading);
        }
    } else {
        auto* amountRow = new QHBoxLayout();
        amountRow->setSpacing(8);
        ui::StockAmount::Options amount;
        amount.unitKey = product.unitKey;
        // Stock is counted in thousandths of the unit, so 2500 stands for 2.5.
        amount.milli = item.stockMilli;
        amount.level = input.level;
        amount.style = theme.text().titleLarge;
        auto* stock = new ui::StockAmount(amount, *input.units, tile);
        stock->setObjectName(QStringLiteral("stock-amount"));
        amountRow->addWidget(stock);
        // Other levels leave the amount without a badge. The level is taken as given and not
        // worked out from stockMilli here, so the caller has to keep the two in step.
        if (input.level == StockLevel::empty || input.level == StockLevel::low) {
            auto* badge = new ui::StockBadge(input.level, tile);
            badge->setObjectName(QStringLiteral("stock-badge"));
            amountRow->addWidget(badge, 0, Qt::AlignVCenter);
        }
        amountRow->addStretch(1);
        column->addLayout(amountRow);
        const Levels levels = levelsOfProduct(product);
        const QString language = ui::moneyLocaleTag(tile);
        if (levels.pack) {
            // Even with a pack level the split can come back empty, and then no line is added.
            if (const std::optional<QString> split
                = levelStockText(t, language, levels, item.stockMilli, product.unitKey, *input.units)) {
                QLabel* packs
                    = ui::plainTextLabel(*split, theme.text().bodySmall.withColor(palette.mutedForeground), tile);
                packs->setObjectName(QStringLiteral("stock-packs"));
                column->addWidget(packs);
            }
        }
        if (input.expiredMilli > 0) {
            QLabel* expired = ui::plainTextLabel(t.catalogItemStockExpiredOf(formatStockMilli(
                                                     language, input.units->def(product.unitKey), input.expiredMilli)),
                theme.text().bodySmall.withColor(palette.danger).withWeight(600), tile);
            expired->setObjectName(QStringLiteral("stock-expired"));
            expired->setWordWrap(true);
            column->addWidget(expired);
        }
    }
    column->addStretch(1);
    return tile;
}

} // namespace tarlex::catalog
