/*
 * Assembles the header, main column and bottom bar of a product's page from one data snapshot and
 * one set of callbacks. The functions keep no state; the widgets belong to the given parent, and
 * what they show is fixed when they are built, except for the offers section, which watches its
 * own providers. Taps are passed to copies of the callbacks in the actions, with an optional focus
 * or flag that says where to start. The data's edit right decides which controls exist in the
 * header and main column, while stock tracking and food service decide what the stock controls do.
 */
#include "features/catalog/view/product_overview_parts.h"

#include "core/i18n_field.h"
#include "core/stock/expiry_badge.h"
#include "features/catalog/view/overview_frame.h"
#include "features/catalog/view/overview_stock_parts.h"
#include "features/catalog/view/overview_tiles.h"
#include "features/catalog/view/product_offers_section.h"
#include "features/offers/state/offer_providers.h"
#include "features/products/face/product_image.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/category_colors.h"
#include "ui/controls/editor_controls.h"
#include "ui/controls/ltr_text.h"
#include "ui/controls/overview_icons.h"
#include "ui/controls/state_views.h"
#include "ui/fonts.h"
#include "ui/kit_icons.h"
#include "ui/menu_place.h"
#include "ui/responsive.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarlex::catalog {

namespace {

// The visible text is a glyph from the icon font, which means nothing when read aloud, so the tip
// doubles as the accessible name. The fixed 48 by 48 size keeps a touch target larger than the 20
// pixel icon.
QToolButton* headerIconButton(const QString& key, char32_t icon, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(key);
    button->setFont(ui::iconFont(20));
    button->setText(ui::iconText(icon));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    button->setFixedSize(48, 48);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The expiry mark first; without one, the hidden mark of a hidden product.
QWidget* statusBadge(const OverviewData& data, QWidget* parent)
{
    const AppLocalizations t = ui::catalogueOf(parent);
    // Stays empty while no lots are available, and the product's hidden state can then still
    // supply the badge.
    std::optional<ExpiryBadge> expiry;
    if (data.lots)
        expiry = ExpiryBadge::of(data.lots->lots, data.storeDay);
    if (expiry) {
        ui::StatusBadge* badge = nullptr;
        if (expiry->kind == ExpiryBadgeKind::expired) {
            badge = new ui::StatusBadge(ui::StatusTone::danger, t.expiryBadgeExpired(), std::nullopt, parent);
            badge->setObjectName(QStringLiteral("expiry-badge-expired"));
        } else {
            // A missing day count is treated as 0. With 3 days the badge gives the days left; with
            // 0 it says that the product expires today.
            const int64_t days = expiry->days.value_or(0);
            badge = new ui::StatusBadge(
                ui::StatusTone::warn, days > 0 ? t.expiryLeft(days) : t.expiryToday(), std::nullopt, parent);
            badge->setObjectName(QStringLiteral("expiry-badge-soon"));
        }
        return badge;
    }
    if (!data.detail.product.isActive) {
        auto* badge = new ui::StatusBadge(
            ui::StatusTone::pending, t.catalogItemBadgeHidden(), overview_icons::hidden.codePoint, parent);
        badge->setObjectName(QStringLiteral("badge-hidden"));
        return badge;
    }
    // No badge is a normal result, so the caller has to check for null before adding it to a
    // layout.
    return nullptr;
}

QWidget* identityRow(const OverviewData& data, const OverviewActions& actions, QWidget* parent)
{
    const AppLocalizations t = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const ProductRow& product = data.detail.product;
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);

    ui::ProductImageOptions image;
    image.path = product.imagePath;
    image.size = 64;
    image.fit = ui::ImageFit::cover;
    image.placeholderIcon = overview_icons::picture.codePoint;
    // For an editor the picture sits in a tappable frame that opens the editor at the image.
    // Others get the bare picture, with nothing that reacts to a tap.
    if (data.mayEdit) {
        // The callback is copied into the lambda because actions is only a reference, while the
        // frame lives on after this function returns.
        auto* frame = new OverviewFrame(
            OverviewFrame::Look::row, [edit = actions.edit] { edit(QStringLiteral("bild")); }, row);
        frame->setObjectName(QStringLiteral("overview-image"));
        auto* inner = new QVBoxLayout(frame);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->addWidget(new ui::ProductImage(image, frame));
        line->addWidget(frame, 0, Qt::AlignTop);
    } else {
        line->addWidget(new ui::ProductImage(image, row), 0, Qt::AlignTop);
    }

    auto* texts = new QVBoxLayout();
    texts->setSpacing(4);
    QLabel* name = ui::plainTextLabel(pickI18n(product.nameI18n, t.localeName()), theme.text().titleLarge, row);
    name->setObjectName(QStringLiteral("overview-name"));
    name->setWordWrap(true);
    // At the start side whatever script the name begins with.
    name->setAlignment(ui::startAlignment(parent->layoutDirection()) | Qt::AlignTop);
    // Caps a long name at three lines, with 2 pixels to spare: a line spacing of 24 gives 24 * 3 +
    // 2 = 74. Text beyond that is cut off instead of pushing the rest of the page down.
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 3 + 2);
    texts->addWidget(name);
    // The lookup finds nothing for a product without a known category, and the line with its
    // coloured dot is then left out.
    if (const std::optional<CategoryRow> category = data.context.category(product.categoryId)) {
        auto* categoryLine = new QHBoxLayout();
        categoryLine->setSpacing(6);
        categoryLine->addWidget(new ui::CategoryDot(category->colorCode, 10, row));
        QLabel* label = ui::plainTextLabel(pickI18n(category->nameI18n, t.localeName()),
            theme.text().bodyMedium.withColor(theme.palette().mutedForeground), row);
        label->setObjectName(QStringLiteral("overview-category"));
        categoryLine->addWidget(label, 1);
        texts->addLayout(categoryLine);
    }
    // The barcode can be absent or stored as an empty string; both leave the line out.
    if (product.barcode && !product.barcode->isEmpty()) {
        auto* code = new ui::LtrText(*product.barcode,
            ui::LtrTextOptions {
                .style = theme.text().bodySmall.withColor(theme.palette().mutedForeground), .mono = true },
            row);
        code->setObjectName(QStringLiteral("overview-barcode"));
        texts->addWidget(code);
    }
    if (QWidget* badge = statusBadge(data, row))
        texts->addWidget(badge, 0, Qt::AlignLeading);
    line->addLayout(texts, 1);
    return row;
}

} // namespace

// Back and label printing are there for everybody; the edit button and the menu with hide and
// delete are built only with the right to edit.
QWidget* overviewHeaderRow(const OverviewData& data, const OverviewActions& actions, QWidget* parent)
{
    const AppLocalizations t = ui::catalogueOf(parent);
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("overview-header"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(8, 8, 8, 8);
    line->setSpacing(4);
    // The stretch gives the title all spare width and so keeps the buttons together at the end of
    // the row.
    line->addWidget(new ui::EditorHeader(t.commonProduct(), actions.back, row), 1);
    QToolButton* label
        = headerIconButton(QStringLiteral("overview-label"), overview_icons::label.codePoint, t.labelsPrintOne(), row);
    QObject::connect(label, &QToolButton::clicked, row, [print = actions.printLabel] { print(); });
    line->addWidget(label);
    if (data.mayEdit) {
        ui::AppButtonOptions edit;
        edit.label = t.commonEdit();
        edit.variant = ui::AppButtonVariant::tertiary;
        // No focus is passed, so the editor opens without being sent to a particular field, unlike
        // a tap on the picture or the price.
        edit.onPressed = [open = actions.edit] { open(std::nullopt); };
        auto* editButton = new ui::AppButton(std::move(edit), row);
        editButton->setObjectName(QStringLiteral("overview-edit"));
        line->addWidget(editButton);

        QToolButton* menuButton
            = headerIconButton(QStringLiteral("overview-menu"), overview_icons::more.codePoint, t.uiMoreActions(), row);
        // Owned by the button, so the menu is destroyed with it and the click handler below can
        // hold both as plain pointers.
        auto* menu = new QMenu(menuButton);
        menu->setObjectName(QStringLiteral("overview-menu-list"));
        // One entry serves both directions. Its text follows the active state at build time, so
        // the row has to be built again after a change to offer the opposite.
        QAction* toggle
            = menu->addAction(data.detail.product.isActive ? t.catalogItemMenuHide() : t.catalogItemMenuShow());
        toggle->setObjectName(QStringLiteral("overview-menu-toggle"));
        // The lambda takes no arguments and so drops the checked flag that triggered() carries.
        QObject::connect(toggle, &QAction::triggered, menuButton, [run = actions.toggleActive] { run(); });
        QAction* remove = menu->addAction(
            ui::glyphIcon(ui::icons::trash.codePoint, ui::paletteOf(parent).danger, 18), t.commonDelete());
        remove->setObjectName(QStringLiteral("overview-menu-delete"));
        QObject::connect(remove, &QAction::triggered, menuButton, [run = actions.remove] { run(); });
        ui::styleMenuRows(*menu);
        QObject::connect(menuButton, &QToolButton::clicked, menuButton,
            [menuButton, menu] { ui::popupInside(*menu, *menuButton, {}, ui::MenuEdge::end); });
        line->addWidget(menuButton);
    }
    return row;
}

// The order of the calls is the order on the page: hidden notice, identity, tiles, dated stock,
// offers. The container and router are passed on only to the parts that need them.
QWidget* overviewMainColumn(const OverviewData& data, const OverviewActions& actions,
    state::ProviderContainer& container, app_state::Router* router, QWidget* parent)
{
    const AppLocalizations t = ui::catalogueOf(parent);
    const ProductRow& product = data.detail.product;
    auto* column = new QWidget(parent);
    column->setObjectName(QStringLiteral("overview-main-column"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    if (!product.isActive) {
        ui::AppBanner::Options banner;
        banner.tone = ui::StatusTone::pending;
        banner.icon = overview_icons::hidden.codePoint;
        banner.message = t.catalogItemHiddenBanner();
        // A viewer still learns that the product is hidden, but the banner gets no action to
        // change it.
        if (data.mayEdit) {
            banner.actionLabel = t.catalogItemHiddenShowAgain();
            banner.onAction = actions.showAgain;
        }
        auto* hidden = new ui::AppBanner(std::move(banner), column);
        hidden->setObjectName(QStringLiteral("hidden-banner"));
        // The button may not exist, for instance when no action was set, so it is named only after
        // a check.
        if (QWidget* button = hidden->actionButton())
            button->setObjectName(QStringLiteral("hidden-show"));
        layout->addWidget(hidden);
    }

    layout->addWidget(identityRow(data, actions, column));

    auto* tiles = new QHBoxLayout();
    tiles->setSpacing(12);
    PriceTileInput price;
    // The tile inputs point into data instead of copying it, so data has to stay alive at least
    // until both tiles have been made.
    price.product = &data.detail;
    price.shownPrice = data.shownPrice;
    price.showCost = data.showCost;
    if (data.mayEdit)
        price.onTap = [edit = actions.edit] { edit(QStringLiteral("preis")); };
    StockTileInput stock;
    stock.product = &data.detail;
    stock.level = data.level;
    stock.expiredMilli = data.expiredMilli;
    stock.foodService = data.foodService;
    stock.units = &data.units;
    // Separates a food service product without stock tracking from the rest. Such a product gets
    // onEnterStock, which opens stock with true; a tracked one, or an untracked one outside food
    // service, gets onTap without a flag. Since the two conditions exclude each other, at most one
    // callback is set, and a viewer gets neither.
    const bool untrackedFood = !product.stockTracked && data.foodService;
    if (data.mayEdit && !untrackedFood)
        stock.onTap = [open = actions.stock] { open(std::nullopt); };
    if (data.mayEdit && untrackedFood)
        stock.onEnterStock = [open = actions.stock] { open(true); };
    QWidget* priceTile = makePriceTile(price, column);
    QWidget* stockTile = makeStockTile(stock, column);
    // Equal stretch factors split the row evenly between the price and the stock, whatever their
    // contents.
    tiles->addWidget(priceTile, 1);
    tiles->addWidget(stockTile, 1);
    layout->addLayout(tiles);

    if (product.stockTracked) {
        // The line comes from a replaceable function that may not be set, and it may also return
        // null when it has nothing to show. Both cases leave no gap in the column.
        if (const auto& dated = overviewStockParts().datedStockLine) {
            if (QWidget* block = dated(*column, container, product.id, product.unitKey, data.mayEdit))
                layout->addWidget(block);
        }
    }

    // The options are filled by position: product id, prices, currency, time zone. The last two
    // are both strings, so swapping them would compile and go unnoticed.
    layout->addWidget(new ProductOffersSection(container, router,
        { product.id, storedPricesOf(data.detail.prices), data.context.store.primaryCurrencyCode,
            data.context.store.timezone },
        column));
    layout->addStretch(1);
    return column;
}

// The main button depends on how the stock is kept. Untracked food service products open the
// editor, other untracked ones open stock with true to enter a first amount, and tracked ones open
// it without a flag to change the amount. The edit right is not looked at here, so whoever calls
// this decides for whom the bar is shown.
QWidget* overviewBottomBar(const OverviewData& data, const OverviewActions& actions, QWidget* parent)
{
    const AppLocalizations t = ui::catalogueOf(parent);
    const ProductRow& product = data.detail.product;
    ui::AppButtonOptions main;
    main.variant = ui::AppButtonVariant::primary;
    main.expand = data.compact;
    // Has to come before the plain test for untracked stock, which would otherwise catch food
    // service products as well and offer them stock entry.
    if (!product.stockTracked && data.foodService) {
        main.label = t.commonEdit();
        main.onPressed = [edit = actions.edit] { edit(std::nullopt); };
    } else if (!product.stockTracked) {
        main.label = t.catalogItemStockEnter();
        main.onPressed = [open = actions.stock] { open(true); };
    } else {
        main.label = t.catalogItemStockChange();
        main.onPressed = [open = actions.stock] { open(std::nullopt); };
    }
    auto* button = new ui::AppButton(std::move(main), parent);
    button->setObjectName(QStringLiteral("overview-main"));
    // Full width on compact screens: the bar fills the column with a content that expands.
    if (data.compact)
        button->setSizePolicy(QSizePolicy::Expanding, button->sizePolicy().verticalPolicy());
    // The button is created under the given parent first and then handed to the bar, which is what
    // the caller receives and places.
    auto* bar = new ui::SaveBar(button, parent);
    bar->setObjectName(QStringLiteral("overview-bottom"));
    return bar;
}

} // namespace tarlex::catalog
