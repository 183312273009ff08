// Members who sign in with the keys go on with the keys: the page they land on has them at once,
// on its own first control (at the till its search field), never the sidebar that the lock
// screen left behind. In English and in Arabic, after a first unlock and after "switch user".
#include "journey.h"

#include "support/event_loop.h"

#include <QLineEdit>

namespace unlock_keys_journey_test {

using namespace tarlex;

class UnlockKeys : public journey::Journey, public ::testing::WithParamInterface<const char*> {
protected:
    std::string focusName() const
    {
        QWidget* now = focused();
        if (!now)
            return "nothing";
        const QString name = now->objectName();
        return (name.isEmpty() ? QString::fromLatin1(now->metaObject()->className()) : name).toStdString();
    }

    // The report's figures shown whole: the key figures and, a turn or so later, the best sellers.
    void waitForTheReport()
    {
        ASSERT_NE(find(QStringLiteral("report-kpis"), 20000), nullptr);
        ASSERT_NE(find(QStringLiteral("report-top-products"), 5000), nullptr);
        test::drainEvents();
    }

    // The keys are on a control of the page named `page`, in the shell's page area; they stay
    // there (a later turn of the event loop does not take them to the sidebar).
    void expectTheKeysOn(const QString& page)
    {
        QWidget* screen = find(page);
        ASSERT_NE(screen, nullptr) << "the page " << page.toStdString() << " shows";
        const auto onPage = [&] { return focused() && focused() != screen && screen->isAncestorOf(focused()); };
        EXPECT_TRUE(test::processEventsUntil(onPage, 5000)) << "the keys are on " << focusName();
        test::drainEvents();
        EXPECT_TRUE(onPage()) << "the keys moved on to " << focusName();
    }
};

TEST_P(UnlockKeys, ThePageAMemberLandsOnHasTheKeys)
{
    startTheDemoPharmacy(QString::fromLatin1(GetParam()));

    // The owner lands on the home page, the keys on its first control.
    signInWithTheKeys(0, QStringLiteral("6058"));
    ASSERT_TRUE(reach(QStringLiteral("/home"))) << "at " << location().toStdString();
    expectTheKeysOn(QStringLiteral("home-screen"));

    // The cashier after him, from a page only the owner may open, lands on the till and types
    // into its search at once.
    go(QStringLiteral("/staff"));
    ASSERT_TRUE(reach(QStringLiteral("/staff")));
    ASSERT_NE(find(QStringLiteral("staff-list"), 20000), nullptr);
    test::drainEvents();
    switchUser();
    signInWithTheKeys(2, QStringLiteral("3872"));
    ASSERT_TRUE(reach(QStringLiteral("/pos"))) << "at " << location().toStdString();
    type(QStringLiteral("ibu"));
    auto* search = find(QStringLiteral("pos-search"));
    ASSERT_NE(search, nullptr);
    auto* edit = search->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("ibu")) << "the keys were on " << focusName();
    EXPECT_TRUE(focused() && search->isAncestorOf(focused())) << "the keys are on " << focusName();

    // The owner again, back on the reports the cashier left: the keys are on the report.
    go(QStringLiteral("/reports"));
    ASSERT_TRUE(reach(QStringLiteral("/reports")));
    waitForTheReport();
    switchUser();
    signInWithTheKeys(0, QStringLiteral("6058"));
    ASSERT_TRUE(reach(QStringLiteral("/reports"))) << "at " << location().toStdString();
    waitForTheReport();
    expectTheKeysOn(QStringLiteral("reports-screen"));
}

INSTANTIATE_TEST_SUITE_P(Languages, UnlockKeys, ::testing::Values("en", "ar"));

} // namespace unlock_keys_journey_test
