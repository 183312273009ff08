/*
 * Shows the products that can stand in for one medicine, or a message when there are none to show.
 * The constructor makes a lookup key from the product's active ingredient and strength; without an
 * ingredient it builds a fixed message and does not subscribe. Otherwise the subscriber runs
 * refresh(), which turns the provider's value into a state and a list, and build() swaps the body
 * widget when either has changed.
 */
#include "features/catalog/view/product_alternatives.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "core/catalog/pharmacy.h"
#include "core/format/number.h"
#include "core/i18n_field.h"
#include "core/state/provider_container.h"
#include "features/catalog/view/overview_frame.h"
#include "features/pos/face/pos_marks.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/money_text.h"
#include "ui/controls/overview_icons.h"
#include "ui/controls/state_views.h"
#include "ui/provider_subscriber.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tarlex::catalog {

ProductAlternatives::ProductAlternatives(state::ProviderContainer& container, app_state::Router* router,
    const ProductRow& product, QString currencyCode, bool mayEdit, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
    , m_productId(product.id)
    , m_currency(std::move(currencyCode))
    , m_mayEdit(mayEdit)
{
    setObjectName(QStringLiteral("product-alternatives"));
    const PharmacyAttrs attrs = readPharmacyAttrs(product.attributes);
    // The ingredient alone decides whether there is a key; the strength goes along as it was read.
    if (attrs.activeIngredient)
        m_key = pos::SubstituteKey { product.id, *attrs.activeIngredient, attrs.strength };

    const AppLocalizations t = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(ui::plainTextLabel(t.posPharmacyAlternativesTitle(),
        theme.text().bodySmall.withColor(theme.palette().mutedForeground).withWeight(600), this));
    if (m_key) {
        QLabel* hint = ui::plainTextLabel(
            t.posPharmacySectionHint(), theme.text().bodySmall.withColor(theme.palette().mutedForeground), this);
        hint->setWordWrap(true);
        column->addWidget(hint);
    }
    // Returning before the subscription matters: refresh() dereferences m_key and must not run
    // without one.
    if (!m_key) {
        build(State::noIngredient);
        return;
    }
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { refresh(); }, this);
    m_subscriber->watch(pos::posSubstitutesProvider(*m_key));
    // Builds the first body at once. A further call with the same result does no harm, because
    // refresh() skips it.
    refresh();
}

void ProductAlternatives::refresh()
{
    const auto value = m_container.read(pos::posSubstitutesProvider(*m_key));
    // Loading is what remains when the value has neither an error nor data. The error is tested
    // first, so a value that carries both counts as failed and its list is not shown.
    State state = State::loading;
    m_shown.clear();
    if (value.hasError())
        state = State::failed;
    else if (value.hasValue()) {
        m_shown = value.value();
        state = m_shown.empty() ? State::empty : State::list;
    }
    // An unchanged result keeps the existing widgets. The list is compared as well as the state,
    // because going from two substitutes to three leaves the state at list.
    if (m_builtState == state && m_builtList == m_shown)
        return;
    m_builtList = m_shown;
    build(state);
}

void ProductAlternatives::build(State state)
{
    m_builtState = state;
    if (m_body) {
        ui::retireWidget(m_body);
        m_body = nullptr;
    }
    const AppLocalizations t = ui::catalogueOf(this);
    // The button appears when editing is allowed and a handler was passed; the failed state passes
    // none and so shows its text alone.
    auto emptyState = [&](const QString& title, const QString& action, std::function<void()> onAction) {
        ui::EmptyState::Options options;
        options.icon = overview_icons::notFound.codePoint;
        options.title = title;
        options.compact = true;
        if (m_mayEdit && onAction) {
            options.actionLabel = action;
            options.actionIcon = overview_icons::add.codePoint;
            options.onAction = std::move(onAction);
        }
        auto* empty = new ui::EmptyState(std::move(options), this);
        empty->setObjectName(QStringLiteral("product-alternatives-empty"));
        return empty;
    };
    switch (state) {
    case State::noIngredient:
        m_body = emptyState(t.posPharmacyNoIngredient(), t.posPharmacyAddIngredient(), [this] {
            // The router may be null; the press then does nothing, as with the other moves below.
            if (m_router)
                m_router->push(app_state::Routes::productEdit(m_productId, QStringLiteral("apotheke")));
        });
        break;
    case State::loading:
        m_body = new ui::LoadingView(QString(), std::chrono::milliseconds(0), this);
        break;
    case State::failed:
        m_body = emptyState(t.posPharmacyAlternativesError(), QString(), {});
        break;
    case State::empty: {
        const QString ingredient = m_key->ingredient;
        m_body = emptyState(t.posPharmacyNoneSame(), t.posPharmacyAddProduct(), [this, ingredient] {
            if (m_router)
                m_router->push(app_state::Routes::productNewWithIngredient(ingredient));
        });
        break;
    }
    case State::list: {
        m_body = new QWidget(this);
        auto* rows = new QVBoxLayout(m_body);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        for (const pos::PosSubstitute& substitute : m_shown)
            rows->addWidget(substituteRow(substitute, *m_body));
        break;
    }
    }
    // The title and hint stay in the layout across rebuilds, and the new body is appended after
    // them.
    layout()->addWidget(m_body);
}

QWidget* ProductAlternatives::substituteRow(const pos::PosSubstitute& substitute, QWidget& parent)
{
    const AppLocalizations t = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const pos::PosProduct& product = substitute.product;
    // Copied for the tap handler, because substitute refers to an element of m_shown. refresh()
    // refills that list even when it keeps the rows, so a captured reference could dangle.
    const QString id = product.id;
    auto* row = new OverviewFrame(
        OverviewFrame::Look::row,
        [this, id] {
            if (m_router)
                m_router->push(app_state::Routes::product(id));
        },
        &parent);
    row->setObjectName(QStringLiteral("alternative-") + id);
    row->setMinimumHeight(48);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(8, 6, 8, 6);
    line->setSpacing(8);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    QLabel* name
        = ui::plainTextLabel(pickI18n(product.nameI18n, t.localeName()), theme.text().bodyMedium.withWeight(600), row);
    name->setObjectName(QStringLiteral("alternative-name"));
    texts->addWidget(name);
    texts->addWidget(new pos::PharmacyLine(product.pharmacy, 12, row));
    // A product whose stock is not tracked gets no stock line at all, not a sold-out text.
    if (product.stockTracked) {
        QLabel* stock = nullptr;
        // Being sold out follows the substitute's own flag; stockMilli is not compared with zero
        // here.
        if (!substitute.available) {
            stock = ui::plainTextLabel(
                t.posPharmacySoldOut(), theme.text().bodySmall.withColor(theme.palette().warning).withSize(12), row);
        } else {
            const QString locale = ui::moneyLocaleTag(this);
            // When there is no ready text for the stock, the thousandths become a plain decimal:
            // 1500 gives 1.5, written in the locale's way.
            const QString amount = pos::posStockText(t, product, product.stockMilli, locale)
                                       .value_or(formatDecimal(double(product.stockMilli) / 1000.0, locale));
            stock = ui::plainTextLabel(t.posPharmacyInStock(amount),
                theme.text().bodySmall.withColor(theme.palette().mutedForeground).withSize(12), row);
        }
        stock->setObjectName(QStringLiteral("alternative-stock"));
        texts->addWidget(stock);
    }
    // The stretch gives the texts the spare width, which pushes the price and chevron to the
    // reading end.
    line->addLayout(texts, 1);
    ui::MoneyTextOptions money;
    money.minor = product.priceMinor;
    // The amount comes from the substitute but the currency from the constructor, so the caller
    // must pass the currency these prices are in.
    money.currency = m_currency;
    money.size = ui::MoneySize::body;
    money.style.weight = 700;
    line->addWidget(new ui::MoneyText(money, row), 0, Qt::AlignVCenter);
    line->addWidget(readingEndChevron(row), 0, Qt::AlignVCenter);
    return row;
}

} // namespace tarlex::catalog
