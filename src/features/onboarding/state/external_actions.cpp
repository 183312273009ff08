/*
 * Opens links through an injected opener or, without one, the desktop's default handler, and
 * reports an invalid address as false.
 */
#include "features/onboarding/state/external_actions.h"

#include <QDesktopServices>

namespace tarlex::onboarding {

ExternalActions::ExternalActions(Opener opener)
    : m_opener(std::move(opener))
{
}

bool ExternalActions::openUrl(const QUrl& url) const
{
    if (!url.isValid())
        return false;
    // An opener that throws counts as a refusal, so callers need only test the result.
    try {
        return m_opener ? m_opener(url) : QDesktopServices::openUrl(url);
    } catch (...) {
        return false;
    }
}

const state::Provider<std::shared_ptr<ExternalActions>> externalActionsProvider(
    [](state::Ref&) { return std::make_shared<ExternalActions>(); }, { .name = "externalActionsProvider" });

} // namespace tarlex::onboarding
