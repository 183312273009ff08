#include "features/offers/view/offer_form_screen.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "app_state/session/app_session.h"
#include "core/i18n_field.h"
#include "core/pos/barcode_digits.h"
#include "core/sale/offer_rules.h"
#include "core/state/provider_container.h"
#include "data/providers/catalog_providers.h"
#include "data/providers/data_providers.h"
#include "features/catalog/face/catalog_bits.h"
#include "features/catalog/face/category_sheets.h"
#include "features/offers/flow/offer_writes.h"
#include "features/offers/state/offer_providers.h"
#include "features/offers/view/offer_form_parts.h"
#include "features/offers/view/offer_pick_list.h"
#include "features/offers/view/offer_pickers.h"
#include "features/offers/view/offer_products_block.h"
#include "features/offers/view/offer_terms.h"
#include "l10n/catalog_texts.h"
#include "platform/scanner/barcode_wedge_listener.h"
#include "platform/scanner/camera/camera_scan.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/app_button.h"
#include "ui/controls/money_text.h"
#include "ui/controls/notices.h"
#include "ui/controls/sliver_page.h"
#include "ui/controls/state_views.h"
#include "ui/controls/text_field.h"
#include "ui/focus_return.h"
#include "ui/forms/text_controller.h"
#include "ui/lists/adaptive_list_view.h"
#include "ui/provider_subscriber.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace tarlex::offers {

namespace {

std::vector<StoredPrice> pricesOf(const ProductListItem& item)
{
    return catalog::storedPricesOf(item.prices);
}

} // namespace

OfferFormScreen::OfferFormScreen(state::ProviderContainer& container, app_state::Router* router,
    std::optional<QString> offerId, std::vector<QString> productIds, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
    , m_form(std::move(offerId), std::move(productIds))
{
    setObjectName(QStringLiteral("offer-form-screen"));
    // An offer comes back where it was left; every new form is a page of its own and starts at
    // the top, not where the last form was scrolled to.
    static int newForms = 0;
    m_scrollKey = m_form.editing() ? QStringLiteral("offer-form-") + *m_form.offerId()
                                   : QStringLiteral("offer-form-new-") + QString::number(++newForms);
    ui::attachContainerScope(*this, container);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pick = std::make_unique<OfferPickRows>(
        [this](const QString& query, const std::optional<QString>& category, const std::optional<ProductPageKey>& after,
            int64_t limit) { return readPage(query, category, after, limit); });
    m_pick->setPresenter(
        [this](const ProductListItem& item) {
            m_form.rememberPrices(item.product.id, pricesOf(item));
            return offerPickTextsOf(this, item, pricesOf(item), m_form, store().currency);
        },
        [this](const QString& id) { return m_form.isSelected(id); });

    if (m_form.editing()) {
        try {
            m_view = offerPorts(m_container).offer(*m_form.offerId());
        } catch (const std::exception&) {
            m_view.reset();
        }
        m_missing = !m_view.has_value();
    }
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { refresh(); }, this);
    m_subscriber->watch(catalogContextProvider);
    // The category sheet counts each category's products; read only when it opens, the counts
    // would not have arrived yet.
    m_subscriber->keep(catalogUsageProvider);
    // A keyboard-wedge scanner selects or unselects a product from anywhere on the page, with
    // the scan sound when the scanner settings ask for it. In the search field its keys are
    // typed there, and the field's submit hands the code over instead.
    scanner::BarcodeWedgeListener::Options scanning;
    scanning.onScan = [this](const QString& code) { scan(code); };
    new scanner::BarcodeWedgeListener(this, m_container, std::move(scanning), true);
    refresh();
}

OfferFormScreen::~OfferFormScreen() = default;

void OfferFormScreen::scanWithCamera()
{
    QPointer<OfferFormScreen> self(this);
    scanner::scanWithCamera(this, m_container.read(scanner::cameraScanServicesProvider),
        catalog::catalogCameraStrings(ui::catalogueOf(this)), [self](std::optional<QString> code) {
            if (self && code && self->isVisible())
                self->scan(*code);
        });
}

bool OfferFormScreen::ready() const
{
    return !m_missing && m_container.read(catalogContextProvider).hasValue();
}

OfferStore OfferFormScreen::store() const
{
    const auto context = m_container.read(catalogContextProvider);
    if (!context.hasValue())
        return { QStringLiteral("IQD"), std::nullopt };
    return { context.value().store.primaryCurrencyCode, ZoneSetting(context.value().store.timezone) };
}

int64_t OfferFormScreen::nowMs() const
{
    return m_container.read(appClockProvider)->nowMillis();
}

QString OfferFormScreen::todayKey() const
{
    return storeDayKey(nowMs(), store().zone);
}

std::vector<ProductListItem> OfferFormScreen::readPage(const QString& query, const std::optional<QString>& categoryId,
    const std::optional<ProductPageKey>& after, int64_t limit)
{
    ProductListQuery request;
    const QString folded = latinizeBarcodeDigits(query).trimmed();
    if (!folded.isEmpty())
        request.query = folded;
    request.categoryId = categoryId;
    request.limit = limit;
    request.after = after;
    return offerPorts(m_container).products(request);
}

void OfferFormScreen::refresh()
{
    if (ready() && !m_form.applied()) {
        m_form.apply(m_view, store());
        m_pick->setFilter(QString(), m_categoryFilter);
    }
    rebuild();
}

void OfferFormScreen::rebuildLater()
{
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    QPointer<OfferFormScreen> self(this);
    // The control that asked is part of the page being replaced: rebuild after its press.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->m_rebuildQueued = false;
        self->rebuild();
    });
}

void OfferFormScreen::rebuild()
{
    // A search narrowing the rows to none or back makes the page again while the user types
    // into it: the keys stay in the new search field.
    if (m_page) {
        const auto* search = m_page->findChild<ui::SearchField*>(QStringLiteral("offer-search"));
        const QWidget* focus = QApplication::focusWidget();
        m_searchHadKeys = search && focus && search->isAncestorOf(focus);
    }
    // A switch turned or a choice made with the keys builds the page anew: the keys stay on
    // that control, where Qt would hand them on past the page's end to the sidebar.
    const ui::KeysAcrossRebuild keys(*this, m_page);
    if (m_page) {
        ui::retireWidget(m_page);
        m_page = nullptr;
    }
    for (ui::TextController* c : m_controllers)
        c->deleteLater();
    m_controllers.clear();
    const AppLocalizations t = ui::catalogueOf(this);
    ui::KSliverPage::Options options;
    options.title = (m_form.editing() || m_missing) ? t.promotionsEditTitle() : t.promotionsNewOffer();
    if (ready() && !m_form.selected().empty())
        options.subtitle = t.promotionsSelectedCount(QString::number(m_form.selected().size()));
    options.maxWidth = 900;
    options.storageKey = m_scrollKey;
    options.slivers
        = [this](QWidget& parent, const ui::KPageLayout&) { return std::vector<QWidget*> { body(parent) }; };
    if (ready())
        options.bottomBar = [this](QWidget& parent) { return saveBar(parent); };
    if (m_router)
        options.onBack = [this] { m_router->pop(); };
    m_page = new ui::KSliverPage(std::move(options), this);
    layout()->addWidget(m_page);
    keys.handOn(*m_page);
}

void OfferFormScreen::refreshLight()
{
    if (m_products)
        m_products->setSelectedCount(int(m_form.selected().size()));
    m_pick->refreshRows();
}

QWidget* OfferFormScreen::saveBar(QWidget& parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(&parent);
    auto* bar = new QWidget(&parent);
    bar->setObjectName(QStringLiteral("offer-save-bar"));
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, theme.palette().card);
    bar->setPalette(palette);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(24, 12, 24, 12);
    row->addWidget(offerFormButton(
        QStringLiteral("offer-save"), ui::catalogueOf(&parent).commonSave(), ui::AppButtonVariant::primary,
        [this] { save(); }, bar, std::nullopt, m_form.busy()));
    return bar;
}

QWidget* OfferFormScreen::body(QWidget& parent)
{
    const AppLocalizations t = ui::catalogueOf(&parent);
    auto* box = new QWidget(&parent);
    box->setObjectName(QStringLiteral("offer-form-body"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(10);
    if (m_missing) {
        ui::EmptyState::Options empty;
        empty.title = t.promotionsErrorPromoMissing();
        auto* state = new ui::EmptyState(std::move(empty), box);
        state->setObjectName(QStringLiteral("offer-missing"));
        column->addWidget(state);
        return box;
    }
    const auto context = m_container.read(catalogContextProvider);
    if (context.hasError()) {
        column->addWidget(new ui::ErrorView(
            {}, {}, [this] { m_container.invalidate(catalogContextProvider); }, box));
        return box;
    }
    if (!ready()) {
        column->addWidget(new ui::LoadingView({}, std::chrono::milliseconds(300), box));
        return box;
    }
    const OfferStore s = store();
    QPointer<OfferFormScreen> self(this);

    OfferTermsHooks hooks;
    hooks.context = this;
    hooks.rebuildLater = [this] { rebuildLater(); };
    hooks.refreshLight = [this] { refreshLight(); };
    hooks.openDayPicker = [this](bool end) { openDayPicker(end); };
    hooks.openTimePicker = [this](bool end) { openTimePicker(end); };
    hooks.nowMs = [this] { return nowMs(); };
    hooks.controllers = &m_controllers;
    addOfferTerms(*box, *column, m_form, s, hooks);

    if (!m_form.wholeBill())
        column->addWidget(productsBlock(*box));
    return box;
}

QWidget* OfferFormScreen::productsBlock(QWidget& parent)
{
    const AppLocalizations t = ui::catalogueOf(&parent);
    const auto context = m_container.read(catalogContextProvider);
    OfferProductsShown shown;
    shown.selected = int(m_form.selected().size());
    if (context.hasValue() && !context.value().categories.empty()) {
        const auto filter = context.value().category(m_categoryFilter);
        shown.categoryLabel = filter ? pickI18n(filter->nameI18n, t.localeName()) : t.promotionsCategoryPick();
    }
    shown.categoryFiltered = m_categoryFilter.has_value();
    shown.searchTakesKeys = std::exchange(m_searchHadKeys, false);
    auto* block = new OfferProductsBlock(*m_pick, shown, &parent);
    connect(block, &OfferProductsBlock::searchChanged, this, [this](const QString& text) { setSearch(text); });
    connect(block, &OfferProductsBlock::codeSubmitted, this, [this](const QString& text) { scan(text); });
    connect(block, &OfferProductsBlock::cameraPressed, this, [this] { scanWithCamera(); });
    connect(block, &OfferProductsBlock::categoryPressed, this, [this] { pickCategory(); });
    connect(block, &OfferProductsBlock::wholeCategoryPressed, this, [this] { addWholeCategory(); });
    connect(block, &OfferProductsBlock::clearPressed, this, [this] {
        m_form.clearSelection();
        afterSelection();
    });
    connect(block, &OfferProductsBlock::toggled, this, [this](const QString& id) { toggle(id); });
    m_products = block;
    m_pickView = block->list();
    return block;
}

void OfferFormScreen::toggle(const QString& productId)
{
    if (const int row = m_pick->rowOf(productId); row >= 0)
        m_form.rememberPrices(productId, pricesOf(*m_pick->itemAt(row)));
    m_form.toggle(productId);
    afterSelection();
}

void OfferFormScreen::afterSelection()
{
    const QString before = m_form.kind;
    const bool wasEmpty = m_form.selected().empty();
    m_form.selectionChanged(store().currency);
    refreshLight();
    // The subtitle, the clear button and the kind's hint follow the selection.
    Q_UNUSED(wasEmpty);
    Q_UNUSED(before);
    rebuildLater();
}

void OfferFormScreen::setSearch(const QString& text)
{
    const bool hadRows = m_pick->rowCount() > 0;
    m_pick->setFilter(text, m_categoryFilter);
    if (m_pickView)
        m_pickView->setVisible(m_pick->rowCount() > 0);
    if (hadRows != (m_pick->rowCount() > 0))
        rebuildLater();
}

void OfferFormScreen::scan(const QString& raw)
{
    const QString code = latinizeBarcodeDigits(raw).trimmed();
    if (code.isEmpty())
        return;
    const AppLocalizations t = ui::catalogueOf(this);
    std::optional<ProductLookup> hit;
    try {
        hit = offerPorts(m_container).productByBarcode(code);
    } catch (const std::exception&) {
        hit.reset();
    }
    if (!hit) {
        ui::showNotice(this, t.promotionsBarcodeUnknown(), ui::NoticeKind::warning);
        return;
    }
    const QString id = hit->product.product.id;
    m_form.rememberPrices(id, pricesOf(hit->product));
    const QString name = pickI18n(hit->product.product.nameI18n, t.localeName());
    const ScanResult result = m_form.scanned(id);
    ui::showNotice(this,
        result == ScanResult::removed ? t.promotionsBarcodeRemoved(name) : t.promotionsBarcodeAdded(name),
        ui::NoticeKind::success);
    m_pick->setFilter(QString(), m_categoryFilter);
    afterSelection();
}

void OfferFormScreen::pickDay(bool end, const QString& dayKey)
{
    if (m_form.pickDay(end, dayKey, todayKey()))
        rebuildLater();
}

void OfferFormScreen::pickTime(bool end, int hour, int minute)
{
    m_form.pickTime(end, hour, minute);
    rebuildLater();
}

void OfferFormScreen::openDayPicker(bool end)
{
    const QString today = todayKey();
    const std::optional<QString>& day = end ? m_form.endDay : m_form.startDay;
    QPointer<OfferFormScreen> self(this);
    showOfferDayPicker(this, day.value_or(today), today, [self, end](const QString& picked) {
        if (self && self->isVisible())
            self->pickDay(end, picked);
    });
}

void OfferFormScreen::openTimePicker(bool end)
{
    const auto [hour, minute] = timeParts(end ? m_form.endTime : m_form.startTime);
    QPointer<OfferFormScreen> self(this);
    showOfferTimePicker(this, hour, minute, [self, end](int h, int m) {
        if (self && self->isVisible())
            self->pickTime(end, h, m);
    });
}

void OfferFormScreen::pickCategory()
{
    const auto context = m_container.read(catalogContextProvider);
    if (!context.hasValue())
        return;
    const auto usage = m_container.read(catalogUsageProvider);
    catalog::CategoryCounts counts;
    if (usage.hasValue())
        counts = usage.value().categories;
    QPointer<OfferFormScreen> self(this);
    catalog::showCategoryFilterSheet(this, context.value().categories, counts, m_categoryFilter.value_or(QString()),
        [self](std::optional<catalog::CategoryChoice> choice) {
            if (!self || !choice)
                return;
            self->m_categoryFilter = choice->id.isEmpty() ? std::nullopt : std::optional<QString>(choice->id);
            self->m_pick->setFilter(self->m_pick->query(), self->m_categoryFilter);
            self->rebuildLater();
        });
}

void OfferFormScreen::addWholeCategory()
{
    if (!m_categoryFilter)
        return;
    ProductListQuery query;
    query.categoryId = m_categoryFilter;
    std::vector<QString> ids;
    for (const ProductListItem& item : offerPorts(m_container).products(query)) {
        m_form.rememberPrices(item.product.id, pricesOf(item));
        ids.push_back(item.product.id);
    }
    m_form.addAll(ids);
    ui::showNotice(
        this, ui::catalogueOf(this).promotionsAddedCategory(QString::number(ids.size())), ui::NoticeKind::success);
    afterSelection();
}

void OfferFormScreen::save()
{
    const AppLocalizations t = ui::catalogueOf(this);
    const OfferSaveResult result = OfferWrites(offerPorts(m_container)).save(m_form, store());
    switch (result.kind) {
    case OfferSaveResult::Kind::ignored:
        return;
    case OfferSaveResult::Kind::inlineError:
        rebuildLater();
        return;
    case OfferSaveResult::Kind::noticeError:
        ui::showNotice(this, offerErrorText(t, result.failure->code), ui::NoticeKind::error);
        return;
    case OfferSaveResult::Kind::saved:
        if (result.failure)
            ui::showNotice(this, offerErrorText(t, result.failure->code), ui::NoticeKind::error);
        else
            ui::showNotice(this, t.commonSaved(), ui::NoticeKind::success);
        close(*result.offerId);
        return;
    }
}

void OfferFormScreen::close(const QString& offerId)
{
    if (onClosed)
        onClosed(offerId);
    if (!m_router)
        return;
    if (!m_router->pop())
        m_router->go(app_state::Routes::productOffers());
}

} // namespace tarlex::offers
