/*
 * Runs the products screen: it joins the filter, the catalogue context, the page of products, the
 * permissions and the selection into one view and draws it. An action writes to the filter's
 * notifier or to the selection; the subscriber then calls `refresh`, which builds the frame again
 * through `buildPage` when the chrome differs, and otherwise updates the subtitle, the chips and
 * the rows in place. The parts of the frame are made by callbacks handed to `KSliverPage`, which
 * leave the search row, the chips' host and the body in members; the other methods test these for
 * null before use. Typing sets the query after a pause, while a submitted text, a scanner burst
 * and a camera scan go through `lookup`.
 */
#include "features/products/list/view/products_screen.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "app_state/router/screen_registry.h"
#include "app_state/session/app_session.h"
#include "app_state/timer/app_timer.h"
#include "app_state/timer/store_day.h"
#include "core/i18n_field.h"
#include "core/state/provider_container.h"
#include "data/providers/catalog_providers.h"
#include "data/providers/data_providers.h"
#include "data/providers/stock_lot_providers.h"
#include "data/providers/unit_providers.h"
#include "features/backup/face/backup_flows.h"
#include "features/catalog/face/catalog_bits.h"
#include "features/labels/state/label_choice.h"
#include "features/pos/state/pos_providers.h"
#include "features/products/face/products_tabs.h"
#include "features/products/list/flow/product_lookup.h"
#include "features/products/list/view/product_filter_chips.h"
#include "features/products/list/view/product_list_blocks.h"
#include "features/products/list/view/product_list_body.h"
#include "platform/scanner/barcode_wedge_listener.h"
#include "platform/scanner/camera/camera_scan.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/keyboard_list.h"
#include "ui/controls/overview_icons.h"
#include "ui/controls/sliver_page.h"
#include "ui/controls/text_field.h"
#include "ui/kit_icons.h"
#include "ui/provider_subscriber.h"
#include "ui/responsive.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace tarlex::product_list {

namespace {

// The pointer leads into the value passed in, so the caller keeps that value in a variable for as
// long as the pointer is used. Null means nothing is loaded.
template <class T> const T* valueOf(const state::AsyncValue<T>& value)
{
    return value.hasValue() ? &value.value() : nullptr;
}

} // namespace

// The order matters: the language is part of the page provider's key and `m_typed` is the first
// text of the search field, so both are set before the first `refresh`, which builds the page.
ProductsScreen::ProductsScreen(state::ProviderContainer& container, app_state::Router* router,
    std::optional<ProductStatusFilter> initialStatus, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
    , m_initialStatus(initialStatus)
{
    setObjectName(QStringLiteral("products-screen"));
    // At the size it shows at from the start: its page is made just below and lays itself out
    // by its width on its first resize, once if that is the real width.
    ui::startAtParentSize(*this);
    m_language = ui::catalogueOf(parent ? static_cast<const QObject*>(parent) : this).localeName();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A query that is still in the filter when the screen opens shows in the field again.
    m_typed = container.read(productFilterProvider).query;
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { refresh(); }, this);
    for (const char* permission : { "product.write", "product.cost.read", "promotion.write", "store.settings.write" })
        m_subscriber->watch(app_state::canProvider(QString::fromLatin1(permission)));
    m_subscriber->watch(productFilterProvider);
    m_subscriber->watch(catalogContextProvider);
    // The same language goes into this key in `refresh`, `refreshBody` and the retry. With another
    // one they would read or invalidate a page that is not watched here.
    m_subscriber->watch(catalogProductPageProvider(m_language));
    m_subscriber->watch(catalogProductTotalProvider);
    m_subscriber->watch(productLotsProvider);
    m_subscriber->watch(app_state::storeDayProvider);
    m_subscriber->watch(pos::promotionRulesProvider);
    m_subscriber->watch(unitTextProvider);
    // The category chip's sheet counts each category's products; read only when it opens, the
    // counts would not have arrived yet.
    m_subscriber->keep(catalogUsageProvider);

    scanner::BarcodeWedgeListener::Options options;
    options.onScan = [this](const QString& code) { onBurstScan(code); };
    options.onBurstStart = [this] { onBurstStart(); };
    // A scan into the focused search field is a scan too, not typing.
    options.captureInTextFields = true;
    m_listener = new scanner::BarcodeWedgeListener(this, m_container, std::move(options), true);
    refresh();
    // The status from the route is written on the next turn of the event loop, when the screen is
    // complete. The first refresh above still sees the filter as it was, and the watched filter
    // then brings another.
    if (m_initialStatus) {
        QPointer<ProductsScreen> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self && self->m_initialStatus)
                self->m_container.notifier(productFilterProvider).setStatus(*self->m_initialStatus);
        });
    }
}

// A search still waiting for its pause is dropped with the screen.
ProductsScreen::~ProductsScreen()
{
    if (m_debounce)
        m_debounce->stop();
}

ProductListBody* ProductsScreen::body() const
{
    return m_body.data();
}

// The total goes in as an empty optional while it has no value, not as 0, so that an unknown count
// can be told from an empty catalogue.
QString ProductsScreen::subtitle() const
{
    const AppLocalizations t = ui::catalogueOf(this);
    const ProductFilter filter = m_container.read(productFilterProvider);
    const state::AsyncValue<int64_t> total = m_container.read(catalogProductTotalProvider);
    const ProductsSubtitle sub = productsSubtitle(m_view, m_page ? &*m_page : nullptr, filter,
        total.hasValue() ? std::optional<int64_t>(total.value()) : std::nullopt, m_selecting, m_selection.size());
    switch (sub.kind) {
    case ProductsSubtitle::Kind::none:
        return {};
    case ProductsSubtitle::Kind::count:
        return t.catalogProductsCount(sub.total);
    case ProductsSubtitle::Kind::countOf:
        return t.catalogProductsCountOf(sub.shown, sub.total);
    case ProductsSubtitle::Kind::selected:
        // For this kind `shown` carries the number of selected products.
        return t.labelsSelectedCount(QString::number(sub.shown));
    }
    return {};
}

// The one place where the inputs become the view. It reads the providers again each time, so it
// may run at any moment and as often as needed.
void ProductsScreen::refresh()
{
    const state::AsyncValue<CatalogContext> context = m_container.read(catalogContextProvider);
    const state::AsyncValue<ProductPage> page = m_container.read(catalogProductPageProvider(m_language));
    // Without a value the last page is kept, so the old rows can stay while the next ones load.
    if (page.hasValue())
        m_page = page.value();
    ProductsScreenInputs in;
    in.contextError = context.hasError();
    // A failed read is the error view, also when only the rows before the counts had come.
    in.pageError = page.hasError() && (!page.hasValue() || page.value().countsPending);
    in.contextLoaded = context.hasValue();
    // Points into the member, so `m_page` must not be set again before `productsScreenView` below
    // has used it.
    in.page = m_page ? &*m_page : nullptr;
    in.filter = m_container.read(productFilterProvider);
    in.canWriteProducts = m_container.read(app_state::canProvider(QStringLiteral("product.write")));
    in.selecting = m_selecting;
    if (context.hasValue()) {
        in.hasCategories = !context.value().categories.empty();
        in.taxEnabled = context.value().store.taxEnabled;
    }
    m_view = productsScreenView(in);
    // Gathers what the frame depends on, apart from the rows. The selected count belongs to it
    // because the print button carries the number: going from 2 to 3 products makes the chrome
    // differ and builds the page again. A new query by itself changes nothing here unless the
    // view's own flags change with it, so the field being typed in stays.
    Chrome chrome;
    chrome.browsing = m_view.browsing;
    chrome.selecting = m_selecting;
    chrome.anySelected = m_selection.size() > 0;
    chrome.canWrite = in.canWriteProducts;
    chrome.canPromote = m_container.read(app_state::canProvider(QStringLiteral("promotion.write")));
    chrome.canImport = m_container.read(app_state::canProvider(QStringLiteral("store.settings.write")));
    chrome.showCreate = m_view.showCreate;
    chrome.narrowed = in.filter.categoryId.has_value() || in.filter.status != ProductStatusFilter::all;
    chrome.selectedCount = m_selection.size();
    if (chrome != m_chrome) {
        // Stored first, because `buildPage` and its callbacks read it. Nothing else is refreshed
        // before returning: the new chips and body each queue their own refresh when they are
        // made.
        m_chrome = chrome;
        buildPage();
        return;
    }
    // The count comes after the first rows and changes with the filter: the header takes it in
    // place, and the rows below move only when its height changes.
    if (m_sliver)
        m_sliver->setSubtitle(subtitle());
    refreshChips();
    refreshBody();
}

// Replaces the whole frame in a fixed order: note the cursor, the current row and the focus,
// retire the old page, make the new one, and give the focus back on a later turn of the event
// loop. `m_chrome` has to be set before the call.
void ProductsScreen::buildPage()
{
    // The search field is made again: it keeps its text, and the focus when it had it.
    bool searchFocused = false;
    // -1 stands for no earlier field, and then no cursor is put back.
    int cursor = -1;
    if (m_search && m_search->field()) {
        searchFocused = m_search->field()->lineEdit()->hasFocus();
        cursor = m_search->field()->lineEdit()->cursorPosition();
    }
    // So do the rows' current row and focus (choosing a row by its key builds the page again).
    if (m_body)
        m_listKeys = m_body->keys();
    // Any other control of the old page that had the keys (the menu's button, Cancel) goes with
    // it, and the keys would fall to the page's frame, which shows no focus: they stay on the
    // page, in the search field.
    QWidget* focus = QApplication::focusWidget();
    // True only when neither the search field nor the list had the focus but another control of
    // the page did. It has to be worked out before the old page is retired, since the focus is
    // lost with it.
    const bool pageFocused
        = !searchFocused && !(m_listKeys && m_listKeys->focused) && focus && m_scope && m_scope->isAncestorOf(focus);
    if (m_scope) {
        ui::retireWidget(m_scope);
        m_scope = nullptr;
        m_sliver = nullptr;
    }
    const AppLocalizations t = ui::catalogueOf(this);
    const Chrome& chrome = *m_chrome;
    ui::KSliverPage::Options options;
    options.title = t.catalogProductsTitle();
    options.subtitle = subtitle();
    options.trailing = [this](QWidget& parent) { return trailing(parent); };
    if (chrome.selecting) {
        const int count = m_selection.size();
        ui::KPageAction print { t.labelsPrintSelectedN(QString::number(count)), ui::icons::printer.codePoint };
        // The action gets its handler only when something is selected, so an empty selection
        // cannot be sent to printing.
        if (count > 0)
            print.onPressed = [this] { printLabels(); };
        options.primaryAction = std::move(print);
    } else if (chrome.showCreate) {
        options.primaryAction
            = ui::KPageAction { t.catalogProductsCreate(), ui::icons::plus.codePoint, [this] { create(); } };
    }
    options.tabs = [this](QWidget& parent) { return belowHeader(parent); };
    // Outside browsing no search row is made, and `m_search` may then be null.
    if (chrome.browsing)
        options.pinned = [this](QWidget& parent) { return searchRow(parent); };
    options.filters = [this](QWidget& parent) -> QWidget* {
        m_chipsHost = new QWidget(&parent);
        m_chipsHost->setObjectName(QStringLiteral("products-chips"));
        auto* column = new QVBoxLayout(m_chipsHost);
        column->setContentsMargins(0, 0, 0, 0);
        // The host starts out empty and is filled on the next turn. The host is also the timer's
        // context, so the refresh is dropped if the host is destroyed first.
        QTimer::singleShot(0, m_chipsHost.data(), [this] { refreshChips(); });
        return m_chipsHost.data();
    };
    options.slivers = [this](QWidget& parent, const ui::KPageLayout& layout) {
        ProductListBodyActions actions;
        actions.open = [this](const QString& id) { openProduct(id); };
        actions.toggle = [this](const QString& id) { toggleSelect(id); };
        actions.page = [this](int64_t page) { setPage(page); };
        actions.create = [this](const std::optional<QString>& barcode, const std::optional<QString>& name) {
            create(barcode, name);
        };
        actions.clearNarrowing = [this] { m_container.notifier(productFilterProvider).clearNarrowing(); };
        actions.clearSearch = [this] { clearSearch(); };
        actions.import = [this] { backup::openImport(this, m_container); };
        actions.retry = [this] {
            m_container.invalidate(catalogStoreProvider);
            m_container.invalidate(catalogProductPageProvider(m_language));
        };
        // Keys saved by `buildPage` come first, then those of a body that is still there, then the
        // defaults. This has to happen before `m_body` is overwritten, and the saved keys are
        // cleared so that a later run does not go back to an old row.
        const ProductListKeys keys = m_listKeys ? *m_listKeys : m_body ? m_body->keys() : ProductListKeys {};
        m_listKeys.reset();
        m_body = new ProductListBody(m_container, std::move(actions), &parent);
        m_body->startAt(keys);
        // The width class is known only here, where the page gives its layout; `refreshBody` reads
        // it back from this property.
        m_body->setProperty("compact", layout.contentFormFactor() == ui::FormFactor::compact);
        // The body starts without content and gets its rows on the next turn, for as long as it
        // still exists.
        QTimer::singleShot(0, m_body.data(), [this] { refreshBody(); });
        return std::vector<QWidget*> { m_body.data() };
    };
    options.maxWidth = 1280;
    options.storageKey = QStringLiteral("products");
    m_sliver = new ui::KSliverPage(std::move(options));
    auto* scope = new ui::KeyboardListScope(m_sliver, this);
    scope->setObjectName(QStringLiteral("products-keys"));
    ui::startAtParentSize(*scope);
    ui::startAtParentSize(*m_sliver);
    layout()->addWidget(scope);
    m_scope = scope;
    if (pageFocused) {
        QPointer<ProductsScreen> self(this);
        // Runs after the new parts have had their turn: if the search row or the list holds the
        // focus by then, it is left there, and otherwise the search field takes it.
        QTimer::singleShot(0, this, [self] {
            if (!self || !self->m_search || !self->m_search->field())
                return;
            QWidget* now = QApplication::focusWidget();
            if (now && now->isVisible()
                && (self->m_search->isAncestorOf(now) || (self->m_body && self->m_body->isAncestorOf(now))))
                return;
            self->m_search->field()->lineEdit()->setFocus(Qt::OtherFocusReason);
        });
    }
    if (searchFocused) {
        QPointer<ProductsScreen> self(this);
        QTimer::singleShot(0, this, [self, cursor] {
            if (!self || !self->m_search || !self->m_search->field())
                return;
            QLineEdit* edit = self->m_search->field()->lineEdit();
            edit->setFocus(Qt::OtherFocusReason);
            // The text may be shorter than before: a cursor at 7 in a text of 4 letters goes to 4.
            if (cursor >= 0)
                edit->setCursorPosition(std::min(cursor, int(edit->text().size())));
        });
    }
}

// Offers Cancel in the selection mode and otherwise the quick list and the menu. It returns null
// for a user who may not write products, so there is no control in that place.
QWidget* ProductsScreen::trailing(QWidget& parent)
{
    const AppLocalizations t = ui::catalogueOf(&parent);
    if (m_selecting) {
        auto* cancel = new ui::AppButton({ .label = t.commonCancel(),
                                             .onPressed = [this] { endSelect(); },
                                             .variant = ui::AppButtonVariant::tertiary },
            &parent);
        cancel->setObjectName(QStringLiteral("products-select-cancel"));
        return cancel;
    }
    if (!m_chrome || !m_chrome->canWrite)
        return nullptr;
    auto* box = new QWidget(&parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* quick = new ui::AppButton({ .label = t.quickListTitle(),
                                        .onPressed = [this] { openQuickList(); },
                                        .variant = ui::AppButtonVariant::tertiary },
        box);
    quick->setObjectName(QStringLiteral("products-quick-list"));
    row->addWidget(quick);
    // The menu reports only which entry was chosen; what happens is decided here. Its import entry
    // depends on a permission of its own, `canImport`.
    row->addWidget(new catalog::ProductsMoreMenu(
        m_chrome->canImport,
        [this](catalog::ProductsMenuEntry entry) {
            switch (entry) {
            case catalog::ProductsMenuEntry::categories:
                openCategories();
                break;
            case catalog::ProductsMenuEntry::printLabels:
                startSelecting();
                break;
            case catalog::ProductsMenuEntry::import:
                backup::openImport(this, m_container);
                break;
            }
        },
        box));
    return box;
}

// The tabs give way to the discount button while selecting, so the user does not leave for another
// tab in the middle of a selection. Without the permission for promotions that place stays empty.
QWidget* ProductsScreen::belowHeader(QWidget& parent)
{
    if (!m_selecting)
        return new ProductsTabs(m_container, m_router.data(), QStringLiteral("items"), &parent);
    if (!m_chrome || !m_chrome->canPromote)
        return nullptr;
    const AppLocalizations t = ui::catalogueOf(&parent);
    // Stays empty without a selection, so the button has nothing to run. Because `anySelected` is
    // part of the chrome, the first selected product builds the page again and brings the action
    // in.
    std::function<void()> action;
    if (m_selection.size() > 0)
        action = [this] { discountSelected(); };
    auto* box = new QWidget(&parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* discount = new ui::AppButton({ .label = t.catalogSelectionDiscount(),
                                           .onPressed = std::move(action),
                                           .variant = ui::AppButtonVariant::secondary,
                                           .icon = catalog::overview_icons::offers.codePoint },
        box);
    discount->setObjectName(QStringLiteral("products-select-discount"));
    row->addWidget(discount, 0, Qt::AlignLeading);
    row->addStretch(1);
    return box;
}

QWidget* ProductsScreen::searchRow(QWidget& parent)
{
    const ProductFilter filter = m_container.read(productFilterProvider);
    catalog::ProductSearchRowOptions options;
    // Taken from `m_typed` and not from the filter, whose query lags behind while the pause runs:
    // a page built in that moment would otherwise lose the letters just typed.
    options.initialText = m_typed;
    // Fixed when the row is made. `refresh` has the same condition in the chrome, so a change of
    // it makes a new row.
    options.narrowed = filter.categoryId.has_value() || filter.status != ProductStatusFilter::all;
    options.onQuery = [this](const QString& text) { typeSearch(text); };
    options.onSubmit = [this](const QString& text) { lookup(text); };
    options.onCamera = [this] { scanWithCamera(); };
    options.onClearNarrowing = [this] { m_container.notifier(productFilterProvider).clearNarrowing(); };
    m_search = new catalog::ProductSearchRow(std::move(options), &parent);
    return m_search.data();
}

// Throws the old chips away and makes new ones from the current filter and page. They need the
// context and a page; until both are there the host is hidden.
void ProductsScreen::refreshChips()
{
    if (!m_chipsHost)
        return;
    // The layout is there because the host got it in the `filters` callback, before `m_chipsHost`
    // could be used here.
    QLayout* layout = m_chipsHost->layout();
    ui::clearLayout(*layout);
    const state::AsyncValue<CatalogContext> context = m_container.read(catalogContextProvider);
    if (!m_view.showChips || !context.hasValue() || !m_page) {
        m_chipsHost->setVisible(false);
        return;
    }
    layout->addWidget(new ProductFilterChips(
        m_container, context.value(), *m_page, m_container.read(productFilterProvider), m_chipsHost));
    m_chipsHost->setVisible(true);
    placeChipsAfterSearch();
}

void ProductsScreen::placeChipsAfterSearch()
{
    // The chips are made again whenever the filter or the counts change, after the search row
    // and the rows: in the keys' order they would come after the rows. The eye reads them
    // between the two, so Tab does too.
    if (!m_search || !m_search->field() || !m_chipsHost)
        return;
    QWidget* previous = m_search->field()->lineEdit();
    // Walks the focus chain from the field to the last widget inside the search row, so the chips
    // come after its buttons too and not between them. It stops at the first widget outside the
    // row, or when the chain comes round to its start.
    for (QWidget* next = previous->nextInFocusChain(); next != previous && m_search->isAncestorOf(next);
         next = next->nextInFocusChain())
        previous = next;
    for (QWidget* chip : m_chipsHost->findChildren<QWidget*>()) {
        // Widgets that Tab does not reach, such as labels and boxes, are passed over; each of the
        // others is put behind the one before it, which gives field, row buttons, first chip,
        // second chip.
        if ((chip->focusPolicy() & Qt::TabFocus) == 0)
            continue;
        QWidget::setTabOrder(previous, chip);
        previous = chip;
    }
}

// Builds the complete state from scratch and hands it to the body, so no value of an earlier state
// can linger. What has to change on the screen is left to `display`.
void ProductsScreen::refreshBody()
{
    if (!m_body)
        return;
    const state::AsyncValue<CatalogContext> context = m_container.read(catalogContextProvider);
    const state::AsyncValue<ProductPage> page = m_container.read(catalogProductPageProvider(m_language));
    ProductListBodyState state;
    state.view = m_view;
    state.page = m_page;
    state.filter = m_container.read(productFilterProvider);
    state.compact = m_body->property("compact").toBool();
    state.selecting = m_selecting;
    state.selected = m_selection.ids();
    state.canWrite = m_chrome && m_chrome->canWrite;
    state.canImport = m_chrome && m_chrome->canImport;
    // The cost needs the permission and a context that is not a terminal. While the context is not
    // loaded `terminal` is false, but no rows are filled in then either.
    const bool terminal = context.hasValue() && context.value().isTerminal;
    state.showCost = m_container.read(app_state::canProvider(QStringLiteral("product.cost.read"))) && !terminal;
    // When both reads have failed, the text is that of the context.
    if (context.hasError())
        state.errorText = QString::fromUtf8(context.error()->what());
    else if (page.hasError())
        state.errorText = QString::fromUtf8(page.error()->what());
    // The name stays empty while the context is loading or when it does not know the category.
    if (context.hasValue() && state.filter.categoryId) {
        if (const std::optional<CategoryRow> category = context.value().category(state.filter.categoryId))
            state.categoryName = pickI18n(category->nameI18n, m_language);
    }
    if (m_page && context.hasValue()) {
        const state::AsyncValue<SharedLotsByProduct> lots = m_container.read(productLotsProvider);
        const state::AsyncValue<QHash<QString, std::vector<PromotionRule>>> rules
            = m_container.read(pos::promotionRulesProvider);
        // The sources point into `context` and `rules` above, so those variables have to live
        // until the loop is over. Rules that are not loaded go in as null; their provider is
        // watched, so the rows are made again when they arrive.
        ProductRowSources sources;
        sources.context = &context.value();
        sources.lots = loadedLots(lots);
        sources.storeDay = m_container.read(app_state::storeDayProvider);
        sources.rules = valueOf(rules);
        // The time and the store's day are read once for the whole page, so that two rows are
        // never judged by different moments.
        sources.nowMs = m_container.read(appClockProvider)->nowMillis();
        sources.language = m_language;
        state.rows.reserve(m_page->items.size());
        for (const ProductListItem& item : m_page->items)
            state.rows.push_back(productRowFacts(item, sources));
    }
    const UnitText units = m_container.read(unitTextProvider);
    m_body->display(std::move(state), units);
}

// Keeps the text at once but passes it to the filter only after the pause, so that not each letter
// starts a new query.
void ProductsScreen::typeSearch(const QString& text)
{
    m_typed = text;
    if (text.isEmpty()) {
        // Clearing the field shows everything at once.
        if (m_debounce)
            m_debounce->stop();
        m_container.notifier(productFilterProvider).setQuery(text);
        return;
    }
    if (!m_debounce)
        m_debounce = m_container.read(app_state::timerFactoryProvider)->createTimer();
    QPointer<ProductsScreen> self(this);
    // The callback reads `m_typed` when it runs and not the text of this call: after "t", "te" and
    // "tea" the query is "tea".
    m_debounce->start(kProductSearchDebounce, false, [self] {
        if (self)
            self->m_container.notifier(productFilterProvider).setQuery(self->m_typed);
    });
}

// Sets the field, `m_typed` and the filter to the same text without a pause. The waiting search is
// stopped first, as it would only set the query a second time.
void ProductsScreen::applySearchText(const QString& text)
{
    if (m_debounce)
        m_debounce->stop();
    m_typed = text;
    if (m_search && m_search->field() && m_search->field()->lineEdit()->text() != text) {
        // With its signals blocked the field does not report the new text as typing, which would
        // go through `typeSearch` and start the pause again.
        const QSignalBlocker block(m_search->field()->lineEdit());
        m_search->field()->lineEdit()->setText(text);
    }
    m_container.notifier(productFilterProvider).setQuery(text);
}

// Takes the code from the search field, the scanner and the camera alike. The waiting search is
// stopped so that it does not change the list after the answer.
void ProductsScreen::lookup(const QString& code)
{
    if (m_debounce)
        m_debounce->stop();
    const ProductLookupOutcome outcome = lookupProductCode(productListPorts(m_container), code);
    switch (outcome.kind) {
    case ProductLookupOutcome::Kind::none:
        return;
    case ProductLookupOutcome::Kind::found:
        openProduct(outcome.productId);
        return;
    case ProductLookupOutcome::Kind::notFound:
        // The list shows the matches of the code and, without any, offers to create it.
        applySearchText(outcome.code);
        return;
    }
}

// Keeps the field's text as it is when the burst starts, for `onBurstScan` to put back. When the
// field has no focus, a text left from an earlier burst is cleared so that it cannot be restored
// by mistake.
void ProductsScreen::onBurstStart()
{
    if (m_search && m_search->field() && m_search->field()->lineEdit()->hasFocus())
        m_burstSearch = m_search->field()->lineEdit()->text();
    else
        m_burstSearch.reset();
}

void ProductsScreen::onBurstScan(const QString& code)
{
    // Characters of the burst may have passed through `typeSearch` and started the pause; without
    // the stop the code would become a query of its own.
    if (m_debounce)
        m_debounce->stop();
    // The burst's characters went into the focused field as well: its text goes back.
    if (const std::optional<QString> saved = std::exchange(m_burstSearch, std::nullopt);
        saved && m_search && m_search->field() && m_search->field()->lineEdit()->text() != *saved) {
        // For example, "tea" that became "tea123" goes back to "tea", in the field and in
        // `m_typed`, without a typing signal. The saved text was emptied as it was taken, so it
        // serves one scan only. If the code is then not found, `lookup` puts it into the field
        // itself.
        const QSignalBlocker block(m_search->field()->lineEdit());
        m_search->field()->lineEdit()->setText(*saved);
        m_typed = *saved;
    }
    lookup(code);
}

void ProductsScreen::scanWithCamera()
{
    QPointer<ProductsScreen> self(this);
    const AppLocalizations l = ui::catalogueOf(this);
    const scanner::CameraScanStrings strings = catalog::catalogCameraStrings(l);
    scanner::scanWithCamera(
        this, m_container.read(scanner::cameraScanServicesProvider), strings, [self](std::optional<QString> code) {
            // The answer may come after the screen has closed, which `self` tells, or without a
            // code, and then nothing happens.
            if (self && code)
                self->lookup(*code);
        });
}

// Starts with an empty selection. The refresh is scheduled and not run here, because the call
// comes from the page's own menu, which the refresh replaces.
void ProductsScreen::startSelecting()
{
    m_selecting = true;
    m_selection.clear();
    m_subscriber->scheduleRefresh();
}

// The changed count makes the chrome differ, so the page is built again; `buildPage` carries the
// current row and the focus over to the new list. As the call comes from a row of that list, the
// refresh has to wait here too.
void ProductsScreen::toggleSelect(const QString& productId)
{
    m_selection.toggle(productId);
    m_subscriber->scheduleRefresh();
}

void ProductsScreen::endSelect()
{
    m_selecting = false;
    m_selection.clear();
    m_subscriber->scheduleRefresh();
}

void ProductsScreen::printLabels()
{
    // Copied before `endSelect`, which empties the selection; read after it, the list would have
    // no products.
    const std::vector<QString> ids = m_selection.ids();
    endSelect();
    if (m_router)
        m_router->push(app_state::Routes::labels(), {}, labels::chosenProducts(ids));
}

void ProductsScreen::discountSelected()
{
    // As for the labels, the ids are taken before the selection is cleared, and the mode has ended
    // by the time the offer form opens.
    const std::vector<QString> ids = m_selection.ids();
    endSelect();
    if (m_router)
        m_router->push(app_state::Routes::productOfferNew(ids));
}

// Changes the page in the filter and moves the list to its top on the next turn. `m_sliver` is
// looked up only then, since the page may have been built again in between.
void ProductsScreen::setPage(int64_t page)
{
    m_container.notifier(productFilterProvider).setPage(page);
    QPointer<ProductsScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_sliver)
            self->m_sliver->setScrollOffset(0);
    });
}

void ProductsScreen::clearSearch()
{
    applySearchText(QString());
}

// A value that is absent is left out of the route altogether. The header's button gives neither,
// so the form opens with nothing filled in from here, while the body can pass on a barcode or a
// name.
void ProductsScreen::create(const std::optional<QString>& barcode, const std::optional<QString>& name)
{
    if (!m_router)
        return;
    std::vector<app_state::QueryItem> query;
    if (barcode)
        query.push_back({ QStringLiteral("barcode"), *barcode });
    if (name)
        query.push_back({ QStringLiteral("name"), *name });
    m_router->push(app_state::Routes::productNew(std::move(query)));
}

void ProductsScreen::openProduct(const QString& productId)
{
    if (m_router)
        m_router->push(app_state::Routes::product(productId));
}

void ProductsScreen::openCategories()
{
    if (m_router)
        m_router->push(app_state::Routes::categories());
}

void ProductsScreen::openQuickList()
{
    if (m_router)
        m_router->push(app_state::Routes::quickList());
}

// Ties the screen's name in the routes to its construction. The route's "filter" value becomes the
// initial status, which the constructor applies only when there is one.
void registerProductsScreen(app_state::ScreenRegistry& registry)
{
    registry.add(QStringLiteral("ProductsScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        return new ProductsScreen(request.container, &request.router,
            initialStatusFromRoute(request.page.location.queryValue(QStringLiteral("filter"))), &parent);
    });
}

} // namespace tarlex::product_list
