/*
 * Builds the widgets for one of three arrangements and wires them to the till's actions, keys and
 * cart feed. build() drops the previous tree, makes the product panel first and then lets
 * placeSides() lay it out with its cart or summary bar. In the hidden mode the cart is made inside
 * the product step instead, because the panel takes it as one of its options. The search text
 * lives in the shared controller and the fold state in HeadCollapse, so both carry over from one
 * build to the next. Side by side, placeCartWidth() has to follow build() to give the new cart its
 * width.
 */
#include "features/pos/view/screen/pos_work_area.h"

#include "core/state/provider_container.h"
#include "core/time/app_clock.h"
#include "data/providers/data_providers.h"
#include "features/pos/face/pos_icons.h"
#include "features/pos/flow/pos_actions.h"
#include "features/pos/state/pos_design_store.h"
#include "features/pos/view/cart/cart_line_list.h"
#include "features/pos/view/cart/cart_motion.h"
#include "features/pos/view/cart/summary_bar.h"
#include "features/pos/view/header/rate_chip.h"
#include "features/pos/view/products/product_panel.h"
#include "features/pos/view/products/scan_not_found_card.h"
#include "features/pos/view/products/till_pictures.h"
#include "features/pos/view/screen/pos_cart_feed.h"
#include "features/pos/view/screen/pos_cart_sheet.h"
#include "features/pos/view/screen/pos_screen_keys.h"
#include "features/pos/view/screen/pos_screen_layout.h"
#include "features/pos/view/screen/pos_screen_watched.h"
#include "ui/catalogue.h"
#include "ui/controls/state_views.h"
#include "ui/controls/text_field.h"
#include "ui/forms/text_controller.h"
#include "ui/icons.h"
#include "ui/kit_icons.h"
#include "ui/theme_scope.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimeZone>
#include <QVBoxLayout>

#include <memory>

namespace tarlex::pos {

namespace {

constexpr int kHiddenLayoutMaxWidth = 960;
constexpr int kScanCardMaxWidth = 560;

// A 1 pixel line made of plain background: the frame has no shape of its own, so without the
// auto-filled Window colour nothing would be drawn. The colour is taken from the theme once, when
// the line is made.
QFrame* tillWorkDivider(Qt::Orientation orientation, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("pos-divider"));
    if (orientation == Qt::Horizontal)
        line->setFixedHeight(1);
    else
        line->setFixedWidth(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, ui::paletteOf(parent).border);
    line->setPalette(palette);
    return line;
}

} // namespace

// Apart from the host, which is moved in, the collaborators are held by reference and captured by
// pointer in widget callbacks, so they must outlive this object and the widgets it builds.
PosWorkArea::PosWorkArea(state::ProviderContainer& container, PosActions& actions, PosScreenKeys& keys,
    HeadCollapse& headCollapse, PosCartFeed& cartFeed, PosWorkAreaHost host)
    : m_container(container)
    , m_actions(actions)
    , m_keys(keys)
    , m_headCollapse(headCollapse)
    , m_cartFeed(cartFeed)
    , m_host(std::move(host))
{
}

QWidget* PosWorkArea::build(const PosScreenWatched& watched, const PosArrangement& arrangement, QWidget* body)
{
    // Deleting the old root takes its children along, and their connections with them, before any
    // new widget is made. On the first build the pointer is null and the delete does nothing.
    delete m_work.data();
    m_sideCart = nullptr;
    m_hiddenCart = nullptr;
    m_summaryBar = nullptr;
    auto* work = new QWidget(body);
    work->setObjectName(QStringLiteral("pos-work"));
    m_work = work;
    ProductPanel* products = buildProducts(watched, arrangement, work);
    placeSides(arrangement, products, work);
    return work;
}

ProductPanel* PosWorkArea::buildProducts(
    const PosScreenWatched& watched, const PosArrangement& arrangement, QWidget* work)
{
    const bool hidden = arrangement.mode == PosArrangement::Mode::hidden;
    PosActions* a = &m_actions;
    PosScreenKeys* keys = &m_keys;
    ProductPanelOptions po;
    po.currency = arrangement.setup.currency;
    po.headCollapse = hidden ? &m_headCollapse : nullptr;
    po.design = arrangement.design;
    // The shared controller gets the text first, so the code handling that runs next finds it up
    // to date. The controller's change signal comes back to the field below, where the comparison
    // ends the loop.
    po.onSearchChanged = [a](const QString& text) {
        a->codes().searchController().setText(text);
        a->codes().onSearchChanged(text);
    };
    po.onSubmitted = [keys](const QString& text) { keys->onFieldSubmitted(text); };
    // The mode is captured by value and so fixed for the life of this panel; switching between
    // hidden and shown items needs a new build.
    po.onProductTap = [keys, hidden](const PosProduct& product) { keys->tapResult(product, hidden); };
    po.onCamera = [a] { a->camera().scanCamera(); };
    // Without the feature or the right, the callback is left empty instead of being set to one
    // that refuses.
    if (arrangement.customAmountEnabled)
        po.onCustomAmount = [a] { a->cart().customAmount(); };
    if (arrangement.canWriteProducts)
        po.onCreateProduct = [a] { a->cart().createProduct(); };
    po.wide = arrangement.wide;
    po.compact = arrangement.compact;
    po.bottomInset = 0;
    po.autoFocusSearch = m_actions.context().desktop();
    // A tap beside the search closes a tablet's on-screen keyboard. A desktop has none: there a
    // click on a tile or a button leaves the keys in the search, where the next name or code
    // is typed, and the sheet the click opened gives them back there.
    po.onTapOutside = [a](const QPointerEvent&) {
        if (!a->context().desktop())
            a->context().tapOutsideSearch();
    };
    // The scan card has one home per build: with items hidden and nobody typing,
    // buildHiddenCartView() lays it over the cart; in the other cases it goes to the product
    // panel. The two conditions must stay opposites, or the card would show twice or not at all.
    if (!(hidden && !arrangement.typing))
        po.scanNotFoundCard = buildScanCard(arrangement, work);
    po.hidden = hidden;
    po.typing = arrangement.typing;
    po.onToggleHidden = m_host.toggleHideItems;
    po.markedIndex = m_keys.markedIndex();
    if (hidden)
        po.cartView = buildHiddenCartView(watched, arrangement, work);
    po.loadImage = tillImageLoader(m_container, work);
    auto* products = new ProductPanel(m_container, std::move(po), work);
    m_productPanel = products;
    QLineEdit* search = products->searchField()->lineEdit();
    ui::TextController& text = m_actions.codes().searchController();
    // The new field starts empty while the controller still holds what was typed before the
    // rebuild, so the text is copied over before the two are connected.
    if (search->text() != text.text())
        search->setText(text.text());
    // The field is the connection's context, so the link ends when the field is deleted; the
    // controller lives on and would otherwise call into a dead widget. Skipping equal text matters
    // because QLineEdit::setText moves the cursor to the end, which would disturb typing in the
    // middle of a word.
    QObject::connect(&text, &ui::TextController::textChanged, search, [search](const QString& now) {
        if (search->text() != now)
            search->setText(now);
    });
    m_actions.context().attachSearchField(search);
    m_searchField = search;
    return products;
}

void PosWorkArea::placeSides(const PosArrangement& arrangement, ProductPanel* products, QWidget* work)
{
    PosActions* a = &m_actions;
    switch (arrangement.mode) {
    case PosArrangement::Mode::hidden: {
        work->setObjectName(QStringLiteral("pos-hidden-layout"));
        auto* row = new QHBoxLayout(work);
        row->setContentsMargins(0, 0, 0, 0);
        // The stretches of 1, 100 and 1 give the panel nearly the whole width until the maximum
        // stops it, and then centre it. At 800 it gets about 784; at 1200 it stays at 960 with
        // about 120 on either side.
        products->setMaximumWidth(kHiddenLayoutMaxWidth);
        row->addStretch(1);
        row->addWidget(products, 100);
        row->addStretch(1);
        break;
    }
    case PosArrangement::Mode::sideBySide: {
        auto* row = new QHBoxLayout(work);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        // The products take whatever the cart leaves. The cart has no stretch and no fixed width
        // yet; placeCartWidth() sets that.
        row->addWidget(products, 1);
        row->addWidget(tillWorkDivider(Qt::Vertical, work));
        CartPanel::Options options;
        options.setup = arrangement.setup;
        options.actions = m_host.cartActions(arrangement.canCheckout);
        options.canCheckout = arrangement.canCheckout;
        options.keyHints = arrangement.wide;
        auto* cart = new CartPanel(m_container, std::move(options), work);
        m_sideCart = cart;
        m_cartFeed.serve(cart);
        row->addWidget(cart);
        break;
    }
    case PosArrangement::Mode::stacked: {
        auto* column = new QVBoxLayout(work);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(products, 1);
        SummaryBarOptions so;
        so.setup = arrangement.setup;
        so.canCheckout = arrangement.canCheckout;
        so.onOpenCart = m_host.openCartSheet;
        const bool canCheckout = arrangement.canCheckout;
        // The right to check out is copied into the callback, so a change of it takes effect
        // through a new build.
        so.onPay = [a, canCheckout] { a->payment().pay(canCheckout); };
        so.onChooseTable = [a] { a->tables().chooseTable(); };
        so.onPrintKitchenPending = [a] { a->kitchen().printKitchenPending(); };
        auto* bar = new SummaryBar(m_container, std::move(so), work);
        m_summaryBar = bar;
        column->addWidget(bar);
        break;
    }
    }
}

// This panel belongs to the sheet's `parent`, not to the work area's root, and no member keeps it,
// so a later build() leaves it alone. The caller passes the actions in, where the other carts take
// theirs from the host.
QWidget* PosWorkArea::buildSheetCart(const PosSetup& setup, bool canCheckout, bool foreignPrices, CartActions actions,
    PosCartSheet& sheet, QWidget& parent)
{
    CartPanel::Options options;
    options.setup = setup;
    options.actions = std::move(actions);
    options.canCheckout = canCheckout;
    options.keyHints = false;
    if (setup.secondary && foreignPrices) {
        // No snapshot is at hand here, so the clock is read directly. The chip's callback keeps
        // copies of this time and of the setup, as it may run after this method has returned.
        const QDateTime now
            = QDateTime::fromMSecsSinceEpoch(m_container.read(appClockProvider)->nowMillis(), QTimeZone::utc());
        PosActions* a = &m_actions;
        options.rateChip = [a, setup, now](QWidget* chipParent) -> QWidget* {
            return new RateChip(
                setup, now, [a] { a->cart().editRate(); }, false, chipParent);
        };
    }
    options.handle = true;
    options.scrollController = &sheet.sheetExtent();
    auto* panel = new CartPanel(m_container, std::move(options), &parent);
    panel->setObjectName(QStringLiteral("pos-cart-sheet-cart"));
    m_cartFeed.serve(panel);
    return panel;
}

// Does nothing unless the last build was side by side. The cart step is read afresh from the
// design, and fractions are cut off: 1100 at step 3 gives 733.3, so 733.
void PosWorkArea::placeCartWidth(int screenWidth)
{
    if (!m_sideCart)
        return;
    const PosDesign design = m_container.read(posDesignProvider);
    m_sideCart->setFixedWidth(static_cast<int>(posCartWidth(screenWidth, design.cart)));
}

QWidget* PosWorkArea::buildScanCard(const PosArrangement& arrangement, QWidget* parent)
{
    const std::optional<QString>& code = m_actions.codes().unknownCode();
    if (!code)
        return nullptr;
    PosActions* a = &m_actions;
    ScanNotFoundCard::Options options;
    options.code = *code;
    options.onClose = [a] { a->codes().closeUnknown(); };
    options.onSearch = [a] { a->codes().searchUnknown(); };
    if (arrangement.canWriteProducts) {
        // A copy, because `code` refers to the actions' own state and the callback closes the
        // unknown code before it creates the product.
        const QString barcode = *code;
        options.onCreate = [a, barcode] {
            a->codes().closeUnknown();
            a->cart().createProduct(barcode);
        };
    }
    auto* card = new ScanNotFoundCard(std::move(options), parent);
    card->setMaximumWidth(kScanCardMaxWidth);
    return card;
}

QWidget* PosWorkArea::hiddenEmpty(QWidget* parent)
{
    const AppLocalizations l = ui::catalogueOf(parent);
    auto* empty = new ui::EmptyState({ .icon = ui::icons::scanBarcode.codePoint,
                                         .title = l.posHideItemsEmptyTitle(),
                                         .actionLabel = l.posHideItemsShow(),
                                         .actionIcon = pos_icons::search.codePoint,
                                         .onAction = m_host.toggleHideItems,
                                         .compact = true },
        parent);
    empty->setObjectName(QStringLiteral("pos-hidden-empty"));
    return empty;
}

QWidget* PosWorkArea::buildHiddenCartView(
    const PosScreenWatched& watched, const PosArrangement& arrangement, QWidget* parent)
{
    const PosSetup& setup = arrangement.setup;
    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("pos-hidden-cart"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(tillWorkDivider(Qt::Horizontal, view));
    // The scan-not-found card lies over the cart's top edge.
    auto* stack = new QWidget(view);
    auto* grid = new QGridLayout(stack);
    grid->setContentsMargins(0, 0, 0, 0);
    CartPanel::Options options;
    options.setup = setup;
    options.actions = m_host.cartActions(arrangement.canCheckout);
    options.canCheckout = arrangement.canCheckout;
    options.keyHints = arrangement.wide;
    // Above compact size with foreign prices the chip is left to the header. Together with the
    // next condition, the cart here gets one only on a compact screen, with foreign prices and
    // `secondary` set.
    const bool headerHasChip = !arrangement.compact && arrangement.foreignPrices;
    if (!headerHasChip && setup.secondary && arrangement.foreignPrices) {
        PosActions* a = &m_actions;
        options.rateChip = [a, setup, now = watched.now](QWidget* chipParent) -> QWidget* {
            return new RateChip(
                setup, now, [a] { a->cart().editRate(); }, false, chipParent);
        };
    }
    options.handle = false;
    options.emptyView = [this](QWidget* emptyParent) { return hiddenEmpty(emptyParent); };
    options.big = true;
    // The new panel starts in the fold state of the moment, so a rebuild in the middle of
    // scrolling does not unfold the head.
    options.headCollapsed = m_headCollapse.collapsed();
    auto* panel = new CartPanel(m_container, std::move(options), stack);
    m_hiddenCart = panel;
    m_cartFeed.serve(panel);
    grid->addWidget(panel, 0, 0);
    if (!arrangement.typing) {
        if (QWidget* card = buildScanCard(arrangement, stack)) {
            // Card and cart share grid cell 0, 0, which is what makes them overlap; raise() puts
            // the card on top. The holder carries the margins, so the cart beneath keeps the full
            // area.
            auto* holder = new QWidget(stack);
            auto* place = new QVBoxLayout(holder);
            place->setContentsMargins(12, 8, 12, 0);
            place->addWidget(card);
            grid->addWidget(holder, 0, 0, Qt::AlignTop | Qt::AlignLeading);
            holder->raise();
        }
    }
    column->addWidget(stack, 1);
    followCartScroll(*panel, *view);
    return view;
}

void PosWorkArea::followCartScroll(CartPanel& panel, QWidget& context)
{
    // Without a line list there is nothing to follow, and the head stays as it is.
    CartLineList* list = panel.lineList();
    if (!list)
        return;
    QScrollBar* bar = list->verticalScrollBar();
    // The last position is shared with the handler so that it survives between calls; a move from
    // 40 to 55 gives a delta of 15.
    auto last = std::make_shared<int>(bar->value());
    QObject::connect(bar, &QScrollBar::valueChanged, &context, [this, bar, last](int value) {
        const double delta = value - *last;
        *last = value;
        // A held slider or a pressed left button counts as dragging; wheel and keyboard scrolling
        // do not.
        const bool drag = bar->isSliderDown() || (QApplication::mouseButtons() & Qt::LeftButton);
        onCartScroll(value, bar->maximum(), delta, drag);
    });
    // When lines go away the list may no longer scroll at all, and then no further scroll step
    // would come to unfold the head. A range change with the bar at the top therefore unfolds it
    // directly.
    QObject::connect(bar, &QScrollBar::rangeChanged, &context, [this, bar](int, int) {
        if (bar->value() <= 0.5)
            setHead(false);
    });
}

void PosWorkArea::onCartScroll(double position, double extent, double delta, bool drag)
{
    // Stored before setHead() runs, which passes it on with the new fold state.
    m_userScrolling = drag;
    setHead(headCollapsedAfter(m_headCollapse.collapsed(), position, extent, delta, m_headCollapse.range()));
}

// Both scroll handlers end here, and only a real change of state reaches HeadCollapse.
void PosWorkArea::setHead(bool collapsed)
{
    if (collapsed == m_headCollapse.collapsed())
        return;
    m_headCollapse.set(collapsed, m_userScrolling);
}

} // namespace tarlex::pos
