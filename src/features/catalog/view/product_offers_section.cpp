/*
 * Keeps a card of the product's offers in step with two watched providers, the right to manage
 * promotions and the product's offers. A change of either runs refresh(), which computes the list,
 * compares it with what was last built, and replaces the whole card only when something differs.
 * The lines and buttons hold no state of their own: edit and add go through the router, and stop
 * asks for confirmation before it writes. The price and currency options are fixed at
 * construction.
 */
#include "features/catalog/view/product_offers_section.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "data/providers/data_providers.h"
#include "features/offers/face/offer_badge.h"
#include "features/offers/face/offer_confirm.h"
#include "features/offers/flow/offer_writes.h"
#include "features/offers/state/offer_providers.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/money_text.h"
#include "ui/controls/overview_icons.h"
#include "ui/controls/section_card.h"
#include "ui/controls/state_views.h"
#include "ui/provider_subscriber.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tarlex::catalog {

namespace {

// The same key is used for watching and for reading. If the two differed, a changed right would
// not trigger the refresh that has to react to it.
const QString kPromotionWrite = QStringLiteral("promotion.write");

QString offerHeadline(
    const AppLocalizations& t, const QWidget* context, const PromotionView& view, const PromotionRule& rule)
{
    // Formatted once and passed to both texts, so the title and the discount cannot show the
    // amount differently.
    const QString amount = ui::offerRuleAmountText(context, rule);
    return offerTitle(t, view.promotion.name, rule.kindKey, rule.percentBp, amount) + QStringLiteral(" · ")
        + offerDiscountText(t, rule.kindKey, rule.percentBp, amount);
}

// The key becomes the object name; callers that build one button per offer append the offer's id
// to keep the names distinct.
ui::AppButton* lineButton(const QString& key, const QString& label, char32_t icon, ui::AppButtonVariant variant,
    std::function<void()> onPressed, QWidget* parent)
{
    ui::AppButtonOptions options;
    options.label = label;
    options.icon = icon;
    options.variant = variant;
    options.onPressed = std::move(onPressed);
    auto* button = new ui::AppButton(std::move(options), parent);
    button->setObjectName(key);
    return button;
}

} // namespace

ProductOffersSection::ProductOffersSection(
    state::ProviderContainer& container, app_state::Router* router, Options options, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
    , m_options(std::move(options))
{
    // The layout has to exist before the first refresh(), which adds the card through layout().
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { refresh(); }, this);
    m_subscriber->watch(app_state::canProvider(kPromotionWrite));
    m_subscriber->watch(productOffersProvider(m_options.productId));
    // Builds the first state directly instead of waiting for a provider to report a change.
    refresh();
}

void ProductOffersSection::refresh()
{
    const bool allowed = m_container.read(app_state::canProvider(kPromotionWrite));
    const auto views = m_container.read(productOffersProvider(m_options.productId));
    // The price that offers are calculated from. It may be missing, and the offer lines then leave
    // out their price preview.
    const std::optional<StoredPrice> source = promoPriceSource(m_options.prices, m_options.currencyCode);
    const int64_t now = m_container.read(appClockProvider)->nowMillis();
    // Without a value from the provider the list is taken as empty. One reading of the clock
    // serves the whole list, so every offer is judged at the same moment.
    m_shown = views.hasValue() ? shownProductOffers(views.value(), source, now) : std::vector<ShownOffer> {};
    // Both remembered values are empty optionals at first, and an empty optional equals neither
    // false nor an empty list. The first call therefore always gets past this check, even without
    // the right or without offers.
    if (m_builtAllowed == allowed && m_built == m_shown)
        return;
    // Recorded before the early return for a missing right, so that further notifications in that
    // state stop at the comparison above.
    m_builtAllowed = allowed;
    m_built = m_shown;
    // The pointer is cleared together with the card. When the right has been withdrawn no new card
    // follows, and the next refresh must not retire the old one a second time.
    if (m_content) {
        ui::retireWidget(m_content);
        m_content = nullptr;
    }
    // Without the right to manage promotions there is no section at all, not even the button.
    setVisible(allowed);
    if (!allowed)
        return;

    const AppLocalizations t = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (m_shown.empty()) {
        column->addWidget(ui::plainTextLabel(
            t.promotionsNoneForItem(), theme.text().bodyMedium.withColor(theme.palette().mutedForeground), body));
        // Reaches the label just added as the last item of the layout. Setting wordWrap by
        // property name works on the plain QWidget pointer, without a cast to QLabel.
        column->itemAt(column->count() - 1)->widget()->setProperty("wordWrap", true);
    }
    for (const ShownOffer& offer : m_shown)
        column->addWidget(offerLine(offer, source, *body));
    auto* add = lineButton(
        QStringLiteral("product-offer-add"), t.promotionsAddDiscount(), overview_icons::add.codePoint,
        ui::AppButtonVariant::secondary,
        [this] {
            // The router may be gone by the time of the tap; the QPointer is then null and nothing
            // happens.
            if (m_router)
                m_router->push(app_state::Routes::productOfferNew({ m_options.productId }));
        },
        body);
    column->addWidget(add, 0, Qt::AlignLeading);

    ui::SectionCardOptions card;
    card.title = t.promotionsTitle();
    card.icon = overview_icons::offers.codePoint;
    auto* section = new ui::SectionCard(std::move(card), body, this);
    section->setObjectName(QStringLiteral("product-offers"));
    m_content = section;
    layout()->addWidget(section);
}

// The line belongs to the body passed as parent, so it goes away with the card on the next
// rebuild.
QWidget* ProductOffersSection::offerLine(
    const ShownOffer& offer, const std::optional<StoredPrice>& source, QWidget& parent)
{
    const AppLocalizations t = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    // A copy, because the button callbacks below outlive this call, while offer refers to an
    // element of m_shown that the next refresh() replaces.
    const QString id = offer.rule.id;
    auto* line = new QWidget(&parent);
    line->setObjectName(QStringLiteral("product-offer-") + id);
    auto* column = new QVBoxLayout(line);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto* first = new QHBoxLayout();
    first->setSpacing(8);
    QLabel* headline
        = ui::plainTextLabel(offerHeadline(t, this, offer.view, offer.rule), theme.text().titleSmall, line);
    headline->setObjectName(QStringLiteral("product-offer-title-") + id);
    headline->setWordWrap(true);
    first->addWidget(headline, 1);
    // Only two states are told apart here: whatever is not active is labelled as upcoming.
    const bool active = offer.status == PromotionStatus::active;
    auto* badge = new ui::StatusBadge(active ? ui::StatusTone::ok : ui::StatusTone::info,
        active ? t.promotionsStatusActive() : t.promotionsStatusUpcoming(), std::nullopt, line);
    badge->setObjectName(QStringLiteral("product-offer-status-") + id);
    first->addWidget(badge, 0, Qt::AlignTop);
    column->addLayout(first);

    const ui::TarlexTextStyle muted = theme.text().bodySmall.withColor(theme.palette().mutedForeground);
    QLabel* range = ui::plainTextLabel(
        offerRangeText(t, offer.rule, ui::moneyLocaleTag(this), ZoneSetting(m_options.timeZone)), muted, line);
    range->setWordWrap(true);
    column->addWidget(range);

    // Needs both the normal price and a calculated offer price. Both amounts are formatted in the
    // source price's currency, as the offer price carries none of its own.
    if (source && offer.offerPriceMinor) {
        QLabel* price = ui::plainTextLabel(
            t.promotionsPricePreview(ui::defaultMoneyFormat(this, source->amountMinor, source->currencyCode),
                ui::defaultMoneyFormat(this, *offer.offerPriceMinor, source->currencyCode)),
            theme.text().bodySmall, line);
        price->setObjectName(QStringLiteral("product-offer-price-") + id);
        column->addWidget(price);
    }

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    buttons->addWidget(lineButton(
        QStringLiteral("product-offer-edit-") + id, t.commonEdit(), overview_icons::edit.codePoint,
        ui::AppButtonVariant::tertiary,
        [this, id] {
            if (m_router)
                m_router->push(app_state::Routes::productOffer(id));
        },
        line));
    buttons->addWidget(lineButton(
        QStringLiteral("product-offer-stop-") + id, t.promotionsStop(), overview_icons::stop.codePoint,
        ui::AppButtonVariant::tertiary,
        [this, id] {
            // The inner callback is handed to the confirmation, and the write object is created
            // only when it runs. The list is not touched here; it is rebuilt when the watched
            // offers provider reports a change.
            offers::stopOfferWithConfirm(
                *this, [this, id] { offers::OfferWrites(offers::offerPorts(m_container)).stop(id); });
        },
        line));
    buttons->addStretch(1);
    column->addLayout(buttons);
    return line;
}

} // namespace tarlex::catalog
