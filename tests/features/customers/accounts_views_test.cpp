/*
 * Drives the accounts tab bar and the customer status header as real widgets over a test store,
 * with clicks instead of direct calls into their handlers. The tab test changes the store row and
 * the signed-in member first and builds the bar afterwards, then reads the router to see where a
 * click led. The header test saves its statuses and customer through the repositories, compares a
 * read-only header with an editable one, and picks another status from the sheet. Its result is
 * checked twice, in the stored row and in the chip on screen, and the work runs once in English
 * and once in Arabic.
 */
#include "app_state/router/router.h"
#include "core/state/provider_container.h"
#include "data/db/app_database.h"
#include "data/db/table_access.h"
#include "data/providers/customer_providers.h"
#include "data/providers/customer_repository_provider.h"
#include "data/providers/customer_status_repository_provider.h"
#include "data/repositories/customer_repository.h"
#include "data/repositories/customer_status_repository.h"
#include "features/customers/face/accounts_tabs.h"
#include "features/customers/face/status_views.h"
#include "features/customers/view/customer_status_header.h"
#include "features/shifts/shifts_fixture.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/segmented_choice.h"

#include "support/event_loop.h"
#include "support/screen_grab.h"

#include <QTest>

#include <gtest/gtest.h>

namespace accounts_views_test {

namespace {

using namespace tarlex;
using namespace tarlex::customers;
using tarlex::shifts_test::ShiftStore;
using tarlex::shifts_test::ShiftWindow;
using tarlex::test::drainEvents;
using tarlex::test::processEventsUntil;

// Finds the status chip that counts as shown inside root, even when root itself has not been
// shown. Hidden chips of the same name are passed over, and null means that none is visible.
ui::CustomerStatusChip* shownChip(QWidget* root)
{
    for (auto* chip : root->findChildren<ui::CustomerStatusChip*>(QStringLiteral("detail-status")))
        if (chip->isVisibleTo(root))
            return chip;
    return nullptr;
}

TEST(AccountsTabsBar, ShowsTheTabsTheMemberMayOpenAndGoesToTheChosenOne)
{
    ShiftStore store;
    // One router serves all three cases, so each case that navigates has to bring it back to the
    // customers page.
    app_state::Router router({}, app_state::Location::parse(QStringLiteral("/customers")));
    struct Case {
        const char* member;
        bool expensesOn;
        std::vector<QString> tabs;
    };
    // The tabs expected for a member and a setting. An empty list stands for "no bar", not for "no
    // tab allowed".
    const Case cases[] {
        { "manager", true, { QStringLiteral("customers"), QStringLiteral("expenses") } },
        { "manager", false, {} }, // a single tab shows no bar
        { "cashier", true, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        StoresCompanion change;
        change.expensesEnabled = c.expensesOn;
        update(store.app().db(), store.app().stores(), change, QStringLiteral("\"id\" = ?"), { QStringLiteral("s1") });
        store.signIn(QString::fromLatin1(c.member));
        drainEvents();
        ShiftWindow w("en", QSize(900, 200));
        auto* tabs = new AccountsTabs(QStringLiteral("customers"), store.container, &router, &w.window);
        w.window.show();
        drainEvents();
        // Fewer than two tabs are compared as an empty list: a member left with just "customers"
        // gives one tab, which becomes {} and matches the expected {}.
        EXPECT_EQ(tabs->tabs().size() >= 2 ? tabs->tabs() : std::vector<QString> {}, c.tabs);
        EXPECT_EQ(tabs->isVisible(), !c.tabs.empty());
        if (c.tabs.empty())
            continue;
        auto* bar = tabs->findChild<ui::SegmentedChoice*>(QStringLiteral("accounts-tabs"));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->selected(), QStringLiteral("customers"));
        tarlex::testing::saveScreenGrab(w.window, QStringLiteral("customers_accounts_tabs_en"));
        // Segments follow the order of the tabs, so index 1 is "expenses" in the one case that
        // gets this far.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->segmentRect(1).center());
        drainEvents();
        EXPECT_EQ(router.currentLocation().path(), QStringLiteral("/expenses"));
        // Puts the route back for the next case, since the router outlives this pass of the loop.
        router.go(QStringLiteral("/customers"));
    }
    EXPECT_EQ(accountsTabPath(QStringLiteral("payroll")), QStringLiteral("/payroll"));
}

TEST(DetailStatusHeader, ShowsTheStatusAndLetsOnlyAMemberWhoMayChangeItPickAnother)
{
    for (const char* tag : { "en", "ar" }) {
        SCOPED_TRACE(tag);
        ShiftStore store;
        store.signIn(QStringLiteral("owner"));
        CustomerStatusRepository& statuses = *store.container.read(customerStatusRepositoryProvider);
        const QString vip = statuses.saveStatus(QStringLiteral("green"), QStringLiteral("VIP"));
        CustomerDraft draft;
        draft.name = QStringLiteral("Rawa");
        draft.statusId = std::optional<QString>(vip);
        const QString id = store.container.read(customerRepositoryProvider)->saveCustomer(draft);
        // Saved after the customer, who still has the VIP status; this is the one picked further
        // down.
        const QString late = statuses.saveStatus(QStringLiteral("red"), QStringLiteral("Pays late"));

        ShiftWindow w(tag, QSize(700, 700));
        auto* readOnly = new CustomerStatusHeader(id, vip, false, store.container, &w.window);
        w.window.show();
        ASSERT_TRUE(processEventsUntil([&] { return readOnly->findChild<ui::CustomerStatusChip*>() != nullptr; }));
        auto* chip = readOnly->findChild<ui::CustomerStatusChip*>(QStringLiteral("detail-status"));
        ASSERT_NE(chip, nullptr);
        EXPECT_EQ(chip->name(), QStringLiteral("VIP"));
        EXPECT_FALSE(chip->tappable());
        // The read-only header goes before the editable one is built in the same window, so the
        // screenshot holds a single header.
        delete readOnly;

        auto* header = new CustomerStatusHeader(id, vip, true, store.container, &w.window);
        header->show();
        ASSERT_TRUE(processEventsUntil([&] { return header->findChild<ui::CustomerStatusChip*>() != nullptr; }));
        chip = shownChip(header);
        ASSERT_NE(chip, nullptr);
        ASSERT_TRUE(chip->tappable());
        chip->click();
        drainEvents();
        tarlex::testing::saveScreenGrab(w.window, QStringLiteral("customers_status_header_%1").arg(QLatin1String(tag)));
        // The options are searched from the window, as the sheet belongs to it and not to the
        // header. The status id is part of the option's object name.
        auto* option = w.window.findChild<QAbstractButton*>(QStringLiteral("status-option-") + late);
        ASSERT_NE(option, nullptr);
        option->click();
        drainEvents();
        const std::optional<CustomerRow> row = store.container.read(customerRepositoryProvider)->customerById(id);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->statusId, late);
        // The result of the wait is dropped on purpose: the chip is looked up again below, and a
        // wait that ran out shows there as a wrong name.
        processEventsUntil([&] {
            auto* now = shownChip(header);
            return now && now->name() == QStringLiteral("Pays late");
        });
        auto* now = shownChip(header);
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->name(), QStringLiteral("Pays late"));
    }
}

} // namespace

} // namespace accounts_views_test
