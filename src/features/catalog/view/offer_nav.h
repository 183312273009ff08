#pragma once

// The moves to the offer pages and the offer actions that need a confirmation. With a router
// the pages are its locations; without one they are pushed as plain pages that read the
// caller's providers. Stopping and deleting ask first and report a refusal as a notice.

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class Router;
}

namespace tarlex::catalog::OfferNav {

// The offer form: of an existing offer when `offerId` is given, else a new offer on the
// products of `productIds` (none chosen when it is empty).
void openOfferForm(QWidget& context, app_state::Router* router, const std::optional<QString>& offerId = {},
    const std::vector<QString>& productIds = {});
void openCouponCodes(QWidget& context, app_state::Router* router, const QString& offerId);

// Asks, then ends the offer now; `done` runs once the answer is handled (also when cancelled).
void stopOfferWithConfirm(
    QWidget& context, state::ProviderContainer& container, const QString& offerId, std::function<void()> done = {});
// Asks (destructive, with the confirmation sum), then deletes the offer and its codes.
void deleteOfferWithConfirm(
    QWidget& context, state::ProviderContainer& container, const QString& offerId, std::function<void()> done = {});

// Runs `action`; a failure becomes an error notice with the offer failure's text while
// `context` is still shown. Nothing is retried. True when the action went through.
bool guarded(QWidget* context, const std::function<void()>& action);

} // namespace tarlex::catalog::OfferNav
