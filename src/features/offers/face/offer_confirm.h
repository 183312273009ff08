#pragma once

// The offer actions that need a confirmation, for every screen that lists offers: stopping
// and deleting ask first, run the caller's write (an offer flow's) and report a refusal as a
// notice. The offer pages themselves are opened through app_state::Routes.

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace tarlex::offers {

// Asks, then runs `stop` (ending the offer now) while `context` is still shown; `done` runs
// once the answer is handled (also when cancelled).
void stopOfferWithConfirm(QWidget& context, std::function<void()> stop, std::function<void()> done = {});
// Asks (destructive, with the confirmation sum), then runs `remove` (deleting the offer and
// its codes).
void deleteOfferWithConfirm(QWidget& context, std::function<void()> remove, std::function<void()> done = {});

// Runs `action`; a failure becomes an error notice with the offer failure's text while
// `context` is still shown. Nothing is retried. True when the action went through.
bool guarded(QWidget* context, const std::function<void()>& action);

} // namespace tarlex::offers
