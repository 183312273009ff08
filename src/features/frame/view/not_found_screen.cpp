/*
 * Shows a centred notice that the page was not found, with one button that sends the router back
 * to the start. The screen keeps no state of its own; the button's callback holds all it needs.
 */
#include "features/frame/view/not_found_screen.h"

#include "app_state/router/router.h"
#include "ui/catalogue.h"
#include "ui/controls/state_views.h"

#include <QPointer>
#include <QVBoxLayout>

namespace tarlex::frame {

NotFoundScreen::NotFoundScreen(app_state::Router& router, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("not-found-screen"));
    const AppLocalizations texts = ui::catalogueOf(parent ? static_cast<const QObject*>(parent) : this);
    // A guarded pointer, since the button may outlive the router; a press after the router is gone
    // does nothing.
    QPointer<app_state::Router> target(&router);
    auto* layout = new QVBoxLayout(this);
    auto* empty = new ui::EmptyState(
        {
            .icon = 0xE4AD,
            .title = texts.shellNotFoundTitle(),
            .message = texts.shellNotFoundHint(),
            .actionLabel = texts.shellGoHome(),
            .actionIcon = 0xE0F5,
            // The redirect sends the member on from the start: landing page, lock, welcome.
            .onAction =
                [target] {
                    if (target)
                        target->go(app_state::Location());
                },
        },
        this);
    layout->addWidget(empty, 1);
}

} // namespace tarlex::frame
