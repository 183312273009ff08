#pragma once

// The product overview's offers: for members who may manage promotions, the offers that
// run on the product now or later with their discount, period and the price they give, each
// to edit or stop, and a button for a new discount on the product.

#include "core/money/currency.h"
#include "features/catalog/state/product_offers.h"
#include "l10n/catalog_texts.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class Router;
}

namespace tarlex::ui {
class ProviderSubscriber;
}

namespace tarlex::catalog {

class ProductOffersSection final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductOffersSection)

public:
    struct Options {
        QString productId;
        std::vector<StoredPrice> prices;
        QString currencyCode;
        QString timeZone;
    };
    ProductOffersSection(
        state::ProviderContainer& container, app_state::Router* router, Options options, QWidget* parent = nullptr);

    // The offers listed now, in their order.
    const std::vector<ShownOffer>& shown() const { return m_shown; }

private:
    void refresh();
    QWidget* offerLine(const ShownOffer& offer, const std::optional<StoredPrice>& source, QWidget& parent);

    state::ProviderContainer& m_container;
    QPointer<app_state::Router> m_router;
    Options m_options;
    std::vector<ShownOffer> m_shown;
    std::optional<std::vector<ShownOffer>> m_built;
    std::optional<bool> m_builtAllowed;
    QWidget* m_content = nullptr;
    ui::ProviderSubscriber* m_subscriber = nullptr;
};

} // namespace tarlex::catalog
