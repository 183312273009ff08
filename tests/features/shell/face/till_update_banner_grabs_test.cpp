/*
 * Renders the till's update banners into one picture per language, for Arabic from right to left
 * and for English from left to right. A list of update states is turned into banner options by
 * tillUpdateBanner, each result becomes a banner in one column, and the window is grabbed after
 * its events have been drained.
 */
#include "features/shell/face/till_update_banner.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"
#include "support/screen_grab.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace tarlex {
namespace till_update_banner_grabs_test {
namespace {

// The offer is marked important because a plain available one gets no banner, and the test demands
// a banner for each state.
UpdateState at(UpdatePhase phase)
{
    UpdateState state { .phase = phase, .version = QStringLiteral("3.1.0"), .important = true };
    state.currentVersion = QStringLiteral("3.0.2");
    return state;
}

// Every band the till can show, stacked as the till lists them, in both directions.
TEST(TillUpdateBanner, GrabsInArabicAndEnglish)
{
    UpdateState downloading = at(UpdatePhase::downloading);
    downloading.progress = 0.456;
    UpdateState required = at(UpdatePhase::required);
    required.mandatory = true;
    UpdateState failedInstall = at(UpdatePhase::required);
    failedInstall.issue = UpdateIssue::install;
    UpdateState fromStore = at(UpdatePhase::available);
    fromStore.delivery = UpdateDelivery::store;
    // The order of this list is the order of the bands from top to bottom.
    const std::vector<UpdateState> states { downloading, at(UpdatePhase::verifying), at(UpdatePhase::backingUp),
        at(UpdatePhase::installing), at(UpdatePhase::handedOver), at(UpdatePhase::available), required, failedInstall,
        fromStore };

    for (const char* tag : { "ar", "en" }) {
        SCOPED_TRACE(tag);
        const AppLocale locale = AppLocale::fromTag(QString::fromLatin1(tag));
        const AppLocalizations texts = lookupAppLocalizations(locale);
        QWidget window;
        new LocalizationScope(texts, &window);
        ui::applyTheme(window, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, locale));
        window.setLayoutDirection(QString::fromLatin1(tag) == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
        ui::setReduceMotion(window, true);
        auto* layout = new QVBoxLayout(&window);
        int bands = 0;
        for (const UpdateState& state : states) {
            // The cart counts as empty here, since offers are held back while a sale is open.
            const std::optional<ui::AppBanner::Options> options = tillUpdateBanner(texts, state, true, [] {});
            ASSERT_TRUE(options) << state.toString().toStdString();
            auto* banner = new ui::AppBanner(*options, &window);
            // Plain text keeps characters that look like markup from being rendered as rich text.
            EXPECT_EQ(banner->messageLabel()->textFormat(), Qt::PlainText);
            layout->addWidget(banner);
            ++bands;
        }
        layout->addStretch();
        // The height follows the number of bands, so nine states give a window of 900 by 720.
        window.resize(900, 80 * bands);
        window.show();
        test::drainEvents();
        // An empty result means that no picture was saved.
        EXPECT_FALSE(
            testing::saveScreenGrab(window, QStringLiteral("till_update_banners_%1").arg(QString::fromLatin1(tag)))
                .isEmpty());
    }
}

} // namespace
} // namespace till_update_banner_grabs_test
} // namespace tarlex
