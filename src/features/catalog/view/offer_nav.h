#pragma once

// The offer actions that need a confirmation: stopping and deleting ask first and report a
// refusal as a notice. The moves to the offer pages are the router's (state/catalog_nav.h).

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::catalog::OfferNav {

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
