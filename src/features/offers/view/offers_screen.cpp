/*
 * Keeps the offers page in step with its providers. A provider change runs refresh, which rebuilds
 * the page only when its shape changes (error, loading, empty or list, with or without the right
 * to write), then renews the coupon watches and refills the rows. The periodic tick, the fold
 * toggle and a change in coupon codes only refill rows. The model belongs to the screen and
 * outlasts rebuilds, while a list showing it is built only for the list shape. Button presses come
 * back from the list to runAction.
 */
#include "features/offers/view/offers_screen.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "app_state/session/app_session.h"
#include "app_state/session/store_context.h"
#include "core/state/provider_container.h"
#include "data/db/promotion_store.h"
#include "data/providers/data_providers.h"
#include "features/offers/face/offer_confirm.h"
#include "features/offers/flow/offer_writes.h"
#include "features/offers/state/offer_providers.h"
#include "features/offers/view/offers_list.h"
#include "features/products/face/products_tabs.h"
#include "l10n/catalog_texts.h"
#include "l10n/labels.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/money_text.h"
#include "ui/controls/sliver_page.h"
#include "ui/controls/state_views.h"
#include "ui/kit_icons.h"
#include "ui/lists/adaptive_list_view.h"
#include "ui/provider_subscriber.h"

#include <QTimer>
#include <QVBoxLayout>

namespace tarlex::offers {

namespace {

const QString kPromotionWrite = QStringLiteral("promotion.write");

// Without a default case, compilers that warn about unhandled enumerators point here when a status
// is added; until then its label is empty.
QString groupLabel(const AppLocalizations& t, PromotionStatus status)
{
    switch (status) {
    case PromotionStatus::active:
        return t.promotionsGroupActive();
    case PromotionStatus::upcoming:
        return t.promotionsGroupUpcoming();
    case PromotionStatus::ended:
        return t.promotionsGroupEnded();
    }
    return {};
}

QString statusLabel(const AppLocalizations& t, PromotionStatus status)
{
    switch (status) {
    case PromotionStatus::active:
        return t.promotionsStatusActive();
    case PromotionStatus::upcoming:
        return t.promotionsStatusUpcoming();
    case PromotionStatus::ended:
        return t.promotionsStatusEnded();
    }
    return {};
}

QString actionLabel(const AppLocalizations& t, OfferAction action)
{
    switch (action) {
    case OfferAction::edit:
        return t.commonEdit();
    case OfferAction::stop:
        return t.promotionsStopNow();
    case OfferAction::codes:
        return t.couponsOpenCodes();
    case OfferAction::remove:
        return t.commonDelete();
    }
    return {};
}

// 0 error, 1 loading, 2 empty, 3 list; and whether the member may write.
int shapeOf(const state::AsyncValue<std::vector<PromotionView>>& views, bool canWrite)
{
    // An error wins over a value still held, and body tests in the same order. A filled list for a
    // writer is 3 * 2 + 1 = 7, loading for a reader 1 * 2 = 2.
    const int content = views.hasError() ? 0 : (!views.hasValue() ? 1 : (views.value().empty() ? 2 : 3));
    return content * 2 + (canWrite ? 1 : 0);
}

} // namespace

OffersScreen::OffersScreen(
    state::ProviderContainer& container, app_state::Router* router, QWidget* parent, PeriodicScheduler scheduler)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
    , m_model(offersListModel())
{
    setObjectName(QStringLiteral("offers-screen"));
    ui::attachContainerScope(*this, container);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { refresh(); }, this);
    m_subscriber->watch(catalog::offerViewsProvider);
    m_subscriber->watch(app_state::canProvider(kPromotionWrite));
    m_subscriber->watch(app_state::currentStoreProvider);
    if (scheduler)
        scheduler(*this, kRegroupIntervalMs, [this] { tick(); });
    // The first page is built here: m_shape starts at -1, which shapeOf never gives, so refresh
    // sees a change.
    refresh();
}

OffersScreen::~OffersScreen() = default;

bool OffersScreen::canWrite() const
{
    return m_container.read(app_state::canProvider(kPromotionWrite));
}

// Passing time moves offers between groups but cannot change the page's shape, so refilling the
// rows is enough.
void OffersScreen::tick()
{
    fillRows();
}

// The flag lives on the screen, not in the list, so the ended group stays open or folded across a
// rebuild.
void OffersScreen::toggleEnded()
{
    m_showEnded = !m_showEnded;
    fillRows();
}

// A change that keeps the shape leaves the page and list widgets in place. The coupon watches come
// before the rows, so codes that fillRows finds still loading are already watched and trigger a
// refill when they arrive.
void OffersScreen::refresh()
{
    const int shape = shapeOf(m_container.read(catalog::offerViewsProvider), canWrite());
    if (shape != m_shape) {
        m_shape = shape;
        rebuild();
    }
    followCoupons();
    fillRows();
}

void OffersScreen::followCoupons()
{
    const auto views = m_container.read(catalog::offerViewsProvider);
    std::set<QString> ids;
    if (views.hasValue()) {
        for (const PromotionView& view : views.value()) {
            if (view.promotion.requiresCode)
                ids.insert(view.promotion.id);
        }
    }
    // Without this test each provider change would tear down and renew the watches, even when the
    // same coupons are followed. With no coupons at the start, no subscriber is made at all.
    if (ids == m_followedCoupons)
        return;
    m_followedCoupons = ids;
    if (m_couponSubscriber) {
        // Cleared at once but deleted from the event loop, because this can run inside a
        // provider's notification.
        m_couponSubscriber->clear();
        m_couponSubscriber->deleteLater();
    }
    m_couponSubscriber = new ui::ProviderSubscriber(
        m_container, [this] { fillRows(); }, this);
    for (const QString& id : ids)
        m_couponSubscriber->watch(catalog::couponCodesProvider(id));
}

// The list sits inside the page, so both pointers are dropped together. Only body's list branch
// sets m_list again, which leaves listView() null in the other shapes.
void OffersScreen::rebuild()
{
    if (m_page) {
        ui::retireWidget(m_page);
        m_page = nullptr;
        m_list = nullptr;
    }
    const AppLocalizations t = ui::catalogueOf(this);
    const auto views = m_container.read(catalog::offerViewsProvider);
    ui::KSliverPage::Options options;
    options.title = t.promotionsTitle();
    // Offered only above a filled list, since the empty state brings its own button for a new
    // offer.
    if (canWrite() && views.hasValue() && !views.value().empty())
        options.primaryAction = ui::KPageAction { t.promotionsNewOffer(), ui::icons::plus.codePoint, [this] {
                                                     if (m_router)
                                                         m_router->push(app_state::Routes::productOfferNew({}));
                                                 } };
    options.tabs = [this](QWidget& parent) -> QWidget* {
        return new product_list::ProductsTabs(m_container, m_router.data(), QStringLiteral("offers"), &parent);
    };
    options.slivers
        = [this](QWidget& parent, const ui::KPageLayout&) { return std::vector<QWidget*> { body(parent) }; };
    options.maxWidth = 1280;
    options.storageKey = QStringLiteral("offers");
    m_page = new ui::KSliverPage(std::move(options), this);
    layout()->addWidget(m_page);
}

QWidget* OffersScreen::body(QWidget& parent)
{
    const AppLocalizations t = ui::catalogueOf(&parent);
    auto* box = new QWidget(&parent);
    box->setObjectName(QStringLiteral("offers-body"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 24);
    const auto views = m_container.read(catalog::offerViewsProvider);
    if (views.hasError()) {
        // Retrying only invalidates the provider; the new state comes back through the subscriber,
        // and refresh replaces this view.
        auto* error = new ui::ErrorView(
            {}, {}, [this] { m_container.invalidate(catalog::offerViewsProvider); }, box);
        error->setObjectName(QStringLiteral("offers-error"));
        column->addWidget(error);
    } else if (!views.hasValue()) {
        column->addWidget(new ui::LoadingView({}, std::chrono::milliseconds(300), box));
    } else if (views.value().empty()) {
        ui::EmptyState::Options empty;
        empty.icon = ui::icons::receipt.codePoint;
        empty.title = t.promotionsEmptyTitle();
        empty.message = t.promotionsEmptyHint();
        if (canWrite()) {
            empty.actionLabel = t.promotionsNewOffer();
            empty.actionIcon = ui::icons::plus.codePoint;
            empty.onAction = [this] {
                if (m_router)
                    m_router->push(app_state::Routes::productOfferNew({}));
            };
        }
        auto* state = new ui::EmptyState(std::move(empty), box);
        state->setObjectName(QStringLiteral("offers-empty"));
        column->addWidget(state);
    } else {
        OffersListActions actions;
        actions.actionPressed = [this](const QString& id, OfferAction action) { runAction(id, action); };
        // The list reports presses on the active and upcoming headers too, but those groups do not
        // fold.
        actions.headerPressed = [this](PromotionStatus status) {
            if (status == PromotionStatus::ended)
                toggleEnded();
        };
        // The list shows the screen's model, which refresh fills right after the rebuild.
        ui::AdaptiveListView* list = offersList(*m_model, std::move(actions), box);
        list->setObjectName(QStringLiteral("offers-list"));
        m_list = list;
        column->addWidget(list);
    }
    column->addStretch(1);
    return box;
}

// Builds the complete row list anew and hands it to the model in one call, with no partial
// updates. Views without a value leave the model empty.
void OffersScreen::fillRows()
{
    const auto views = m_container.read(catalog::offerViewsProvider);
    if (!views.hasValue()) {
        m_model->setRows({});
        return;
    }
    const AppLocalizations t = ui::catalogueOf(this);
    const auto store = m_container.read(app_state::currentStoreProvider);
    const ZoneSetting zone
        = store.hasValue() && store.value() ? ZoneSetting(store.value()->timezone) : ZoneSetting(std::nullopt);
    const bool write = canWrite();
    const QString locale = ui::moneyLocaleTag(this);
    // Read once, so that one refill sorts all offers against the same moment.
    const int64_t now = m_container.read(appClockProvider)->nowMillis();
    std::vector<OfferListRow> rows;
    for (const OfferGroup& group : groupOffers(views.value(), now)) {
        OfferListRow header;
        header.header = true;
        header.status = group.status;
        // Only the ended group can be closed. Its header is still added with the full count, and
        // its cards are skipped.
        header.open = group.status != PromotionStatus::ended || m_showEnded;
        header.title = groupLabel(t, group.status) + QStringLiteral(" · ") + QString::number(group.offers.size());
        rows.push_back(header);
        if (!header.open)
            continue;
        for (const PromotionView& view : group.offers) {
            const PromotionRow& p = view.promotion;
            const PromotionRule rule = promotionRuleOf(p);
            // A missing amount is formatted as 0 and a missing currency passed as an empty string,
            // so there is a text for offers without an amount too.
            const QString amount
                = ui::defaultMoneyFormat(this, p.amountMinor.value_or(0), p.currencyCode.value_or(QString()));
            OfferListRow row;
            // Taken from the group and not worked out again, so the badge, the buttons and the
            // header agree.
            row.status = group.status;
            row.offerId = p.id;
            row.title = offerTitle(t, p.name, p.kindKey, p.percentBp, amount);
            row.discount = offerDiscountText(t, p.kindKey, p.percentBp, amount);
            row.range = offerRangeText(t, rule, locale, zone);
            row.spoken = spokenList(t, { row.title, row.discount, row.range });
            row.coupon = p.requiresCode;
            row.couponBadge = t.couponsBadge();
            row.statusText = statusLabel(t, group.status);
            // An offer without a code shows its item count and has 4 lines. A coupon for chosen
            // items has both the count and the summary, 5 lines; another coupon has the summary
            // alone, 4 lines.
            if (!p.requiresCode || p.targetKey == QStringLiteral("items"))
                row.itemLine = t.promotionsItemCount(int64_t(view.productIds.size()));
            if (p.requiresCode) {
                const auto codes = m_container.read(catalog::couponCodesProvider(p.id));
                // Until the codes are there the summary stays empty; the watch from followCoupons
                // refills the rows later.
                if (codes.hasValue()) {
                    const catalog::CouponSummary summary = catalog::couponSummary(codes.value());
                    row.couponSummary = t.couponsSummary(int64_t(summary.codes), int64_t(summary.uses));
                }
            }
            row.actions = offerActions(view, group.status, write);
            // One label per action in the same order: the delegate sizes the buttons from the
            // labels and then picks the action by the same index.
            for (OfferAction action : row.actions)
                row.actionLabels.push_back(actionLabel(t, action));
            rows.push_back(std::move(row));
        }
    }
    m_model->setRows(std::move(rows));
}

void OffersScreen::runAction(const QString& offerId, OfferAction action)
{
    switch (action) {
    case OfferAction::edit:
        if (m_router)
            m_router->push(app_state::Routes::productOffer(offerId));
        return;
    case OfferAction::stop:
        // The id is copied into the callback, so it does not depend on the row's string, which a
        // refill replaces while the question is open. The write ports are fetched only when the
        // callback runs.
        stopOfferWithConfirm(*this, [this, offerId] { OfferWrites(offerPorts(m_container)).stop(offerId); });
        return;
    case OfferAction::codes:
        if (m_router)
            m_router->push(app_state::Routes::productOfferCodes(offerId));
        return;
    case OfferAction::remove:
        deleteOfferWithConfirm(*this, [this, offerId] { OfferWrites(offerPorts(m_container)).deleteOffer(offerId); });
        return;
    }
}

} // namespace tarlex::offers
