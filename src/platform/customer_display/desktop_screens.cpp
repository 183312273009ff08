/*
 * Describes the attached screens and picks out those the customer display may use. qtScreenListing
 * reads them from the running Qt application, and secondaryScreens filters whatever listing its
 * lister supplies, or Qt's when the lister is empty. The primary screen is recognised by id alone,
 * so a lister has to use the same id in both places.
 */
#include "platform/customer_display/desktop_screens.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace tarlex::platform {

ScreenListing qtScreenListing()
{
    ScreenListing listing;
    if (!qGuiApp)
        return listing;
    const QList<QScreen*> all = QGuiApplication::screens();
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QScreen* screen = all[i];
        PlatformScreen entry;
        // The fallback id counts positions from 1, so a nameless second screen is "screen-2" and
        // its id changes with the order.
        entry.id = screen->name().isEmpty() ? QStringLiteral("screen-%1").arg(i + 1) : screen->name();
        const QString model = screen->model().trimmed();
        const QString maker = screen->manufacturer().trimmed();
        // Maker "Acme" with model "Acme 24" stays "Acme 24"; with model "P24" it gives "Acme P24".
        if (!model.isEmpty())
            entry.name = maker.isEmpty() || model.startsWith(maker) ? model : maker + u' ' + model;
        entry.size = screen->size();
        entry.visibleFrame = screen->availableGeometry();
        listing.screens.push_back(std::move(entry));
        if (screen == QGuiApplication::primaryScreen())
            listing.primaryId = listing.screens.back().id;
    }
    return listing;
}

std::vector<DisplayScreen> secondaryScreens(const ScreenLister& lister)
{
    try {
        const ScreenListing listing = lister ? lister() : qtScreenListing();
        std::vector<DisplayScreen> result;
        // Only unnamed screens advance it: "Bar", unnamed, unnamed become "Bar", "Display 2",
        // "Display 3".
        int unnamed = 2;
        for (const PlatformScreen& screen : listing.screens) {
            if (listing.primaryId && screen.id == *listing.primaryId)
                continue;
            QString name = screen.name ? screen.name->trimmed() : QString();
            if (name.isEmpty())
                name = QStringLiteral("Display %1").arg(unnamed++);
            result.push_back({ screen.id, name, static_cast<int>(std::lround(screen.size.width())),
                static_cast<int>(std::lround(screen.size.height())) });
        }
        return result;
    } catch (...) {
        return {};
    }
}

} // namespace tarlex::platform
