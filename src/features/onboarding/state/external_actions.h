#pragma once

#include "core/state/provider.h"

#include <QUrl>

#include <functional>
#include <memory>

namespace tarlex::onboarding {

// Opens links outside the program (browser, mail, telephone). Never raises: a link the
// system does not take answers false.
class ExternalActions {
public:
    using Opener = std::function<bool(const QUrl&)>;
    // Without an opener the desktop's own is asked.
    explicit ExternalActions(Opener opener = {});

    bool openUrl(const QUrl& url) const;

private:
    Opener m_opener;
};

extern const state::Provider<std::shared_ptr<ExternalActions>> externalActionsProvider;

} // namespace tarlex::onboarding
