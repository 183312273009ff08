/*
 * Ties the offer screens to the names they are registered under and turns a request's location
 * into constructor arguments. The factories run when a screen is asked for, and read the id and
 * the query from that request, so nothing about a location is kept between calls.
 */
#include "features/offers/view/offer_routes.h"

#include "app_state/router/router.h"
#include "app_state/router/screen_registry.h"
#include "features/offers/view/coupon_codes_screen.h"
#include "features/offers/view/offer_form_screen.h"
#include "features/offers/view/offers_screen.h"

namespace tarlex::offers {

namespace {

// Gives an empty string both when the page has no match and when the match has no "id", so callers
// need one test.
QString idOf(const app_state::ScreenRequest& request)
{
    return request.page.match ? request.page.match->param(QStringLiteral("id")).value_or(QString()) : QString();
}

// The "ids" query value, read through the location's own decoder, split at ",".
std::vector<QString> idsOf(const app_state::ScreenRequest& request)
{
    std::vector<QString> ids;
    const std::optional<QString> value = request.page.location.queryValue(QStringLiteral("ids"));
    if (!value)
        return ids;
    // Empty parts are dropped: "p1,,p2" gives p1 and p2, and an empty value gives no ids. Order
    // and duplicates are kept.
    for (const QString& id : value->split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids.push_back(id);
    return ids;
}

} // namespace

void registerOfferScreens(app_state::ScreenRegistry& registry)
{
    registry.add(QStringLiteral("OffersScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        return new OffersScreen(request.container, &request.router, &parent);
    });
    registry.add(QStringLiteral("OfferFormScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        const QString id = idOf(request);
        // No id means a new offer, so the empty string becomes an empty optional here.
        std::optional<QString> offerId;
        if (!id.isEmpty())
            offerId = id;
        return new OfferFormScreen(request.container, &request.router, offerId, idsOf(request), &parent);
    });
    registry.add(QStringLiteral("CouponCodesScreen"), [](const app_state::ScreenRequest& request, QWidget& parent) {
        return new CouponCodesScreen(request.container, &request.router, idOf(request), &parent);
    });
}

} // namespace tarlex::offers
