// Members taking turns at one device through the member menu's "switch user": the owner on the
// reports screen, the cashier after him, the owner again, in English and in Arabic. Each finds
// the keys on the lock screen's names at once, and nobody sees what only the other may.
#include "journey.h"

#include "app_state/preferences/preferences.h"
#include "core/state/provider_container.h"
#include "support/event_loop.h"

namespace switch_user_journey_test {

using namespace tarlex;

class SwitchUser : public journey::Journey {
protected:
    // The report's figures shown whole: the key figures and, a turn or so later, the best sellers.
    void waitForTheReport()
    {
        ASSERT_NE(find(QStringLiteral("report-kpis"), 20000), nullptr);
        ASSERT_NE(find(QStringLiteral("report-top-products"), 5000), nullptr);
        test::drainEvents();
    }
};

TEST_F(SwitchUser, TheCashierAfterTheOwnerSeesNoProfitAndTheOwnerHisWholeReportAgain)
{
    startTheDemoPharmacy();
    signInWithTheKeys(0, QStringLiteral("6058"));
    for (const char* language : { "en", "ar" }) {
        SCOPED_TRACE(language);
        container().read(app_state::preferencesProvider)->setLocale(QString::fromLatin1(language));
        test::drainEvents();
        go(QStringLiteral("/reports"));
        ASSERT_TRUE(reach(QStringLiteral("/reports")));
        waitForTheReport();
        EXPECT_NE(find(QStringLiteral("report-profit"), 0), nullptr) << "the owner sees the gross profit";

        switchUser();
        signInWithTheKeys(2, QStringLiteral("3872"));
        // The lock remembers the page it came from, and a cashier may read the reports.
        ASSERT_TRUE(reach(QStringLiteral("/reports"))) << "at " << location().toStdString();
        waitForTheReport();
        EXPECT_EQ(find(QStringLiteral("report-profit"), 0), nullptr) << "the cashier sees no profit of the owner's";

        switchUser();
        signInWithTheKeys(0, QStringLiteral("6058"));
        ASSERT_TRUE(reach(QStringLiteral("/reports"))) << "at " << location().toStdString();
        waitForTheReport();
        EXPECT_NE(find(QStringLiteral("report-profit"), 0), nullptr) << "the owner's figures are back";
    }
}

} // namespace switch_user_journey_test
