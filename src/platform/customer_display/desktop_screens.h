#pragma once

// The screens of a desktop as the customer display sees them: the till lists the secondary
// ones for the settings, and the display process finds the one it was asked to fill.

#include "platform/customer_display/customer_display_host.h"

#include <QRect>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tarlex::platform {

// One screen as the platform reports it.
struct PlatformScreen {
    QString id {};
    std::optional<QString> name {};
    QSizeF size {};
    std::optional<QRect> visibleFrame {}; // the part not covered by panels, when reported
};

struct ScreenListing {
    std::vector<PlatformScreen> screens {}; // in the platform's order
    std::optional<QString> primaryId {};
};

// Asks the platform; may throw when the platform cannot answer.
using ScreenLister = std::function<ScreenListing()>;

// The screens of the running application (QScreen); the id is the screen's own name (its
// connector), the name for people its model.
ScreenListing qtScreenListing();

// Every screen but the primary one, in the platform's order: names trimmed, an unnamed one
// called "Display " and a counter from 2, sizes rounded. A platform that fails to answer
// gives an empty list.
std::vector<DisplayScreen> secondaryScreens(const ScreenLister& lister);

} // namespace tarlex::platform
