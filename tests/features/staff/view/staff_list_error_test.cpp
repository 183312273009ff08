// A staff list whose first read fails shows the screen's error view, and the next good read
// brings the list: the watched read's failure reaches the screen, and the read goes on
// watching its table instead of ending with the failure.

#include "app_state/session/app_session.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "features/staff/view/staff_screen.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "support/event_loop.h"
#include "support/seeded_store.h"
#include "ui/motion.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace staff_list_error_test {

namespace {

using namespace tarlex;

QWidget* shown(const staff::StaffScreen& screen, const char* name)
{
    for (QWidget* widget : screen.findChildren<QWidget*>(QString::fromLatin1(name))) {
        if (widget->isVisible())
            return widget;
    }
    return nullptr;
}

TEST(StaffListError, AFailedReadShowsTheErrorViewUntilAGoodReadReplacesIt)
{
    tarlex::testing::SeededStore store("OWNER");
    state::ProviderContainer& container = *store.container;
    AppDatabase& app = store.app();

    // The members' table is away when the screen opens: its first read fails.
    app.db().execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    app.db().execute(QStringLiteral("ALTER TABLE members RENAME TO members_away"));

    QWidget window;
    const AppLocale locale = AppLocale::fromTag(QStringLiteral("en"));
    new LocalizationScope(lookupAppLocalizations(locale), &window);
    ui::applyTheme(window, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, locale));
    ui::setReduceMotion(window, true);
    auto* screen = new staff::StaffScreen(container, &window);
    (new QVBoxLayout(&window))->addWidget(screen);
    window.resize(1000, 760);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(test::processEventsUntil([&] { return shown(*screen, "staff-error") != nullptr; }));
    EXPECT_EQ(shown(*screen, "staff-loading"), nullptr);

    app.db().execute(QStringLiteral("ALTER TABLE members_away RENAME TO members"));
    app.db().execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    app.db().markWritten(QStringLiteral("members"));
    ASSERT_TRUE(test::processEventsUntil([&] { return shown(*screen, "staff-list") != nullptr; }));
    EXPECT_EQ(shown(*screen, "staff-error"), nullptr);

    delete screen;
    container.dispose();
}

} // namespace

} // namespace staff_list_error_test
