// The cloud set-up's Advanced block as support asks a user to use it: the connection test, then
// a new address typed over the old one.

#include "journey.h"

#include "data/cloud/server_url.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "support/event_loop.h"
#include "support/loopback_cloud.h"
#include "ui/controls/app_button.h"
#include "ui/controls/inline_alert.h"

#include <QLineEdit>

namespace cloud_setup_journey_test {

using namespace tarlex;

class CloudSetup : public journey::Journey {
protected:
    std::vector<state::Override> theCloud() { return { serverBaseUrlProvider.overrideWithValue(cloud.url()) }; }
    std::string focusedName() const
    {
        const QWidget* widget = focused();
        return widget ? std::string(widget->metaObject()->className()) + " " + widget->objectName().toStdString()
                      : std::string("nothing");
    }
    test::LoopbackCloud cloud;
};

// Signing in with the keys alone: the sign-in is reached with Tab and Return, the email and the
// password are typed with Return between them, and after the server refuses the password the
// keys are back in it, so that the next try is typed at once.
TEST_F(CloudSetup, AWrongPasswordLeavesTheKeysInThePasswordForTheNextTry)
{
    start(theCloud());
    ASSERT_TRUE(reach(QStringLiteral("/welcome")));
    ASSERT_TRUE(test::processEventsUntil([&] { return focused() != nullptr; }, 5000));
    key(Qt::Key_Return);
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return focused() && focused()->objectName() == QStringLiteral("welcome-create-account"); }, 5000));
    key(Qt::Key_Tab);
    ASSERT_NE(focused(), nullptr);
    ASSERT_EQ(focused()->objectName(), QStringLiteral("welcome-sign-in"));
    key(Qt::Key_Return);
    ASSERT_TRUE(reach(QStringLiteral("/setup/cloud"), 5000));
    auto* email = find(QStringLiteral("cloud-email"));
    auto* password = find(QStringLiteral("cloud-password"));
    ASSERT_NE(email, nullptr);
    ASSERT_NE(password, nullptr);
    if (!(focused() && email->isAncestorOf(focused())))
        clickAt(*email->findChild<QLineEdit*>());
    type(QStringLiteral("owner@example.com"));
    key(Qt::Key_Return);
    ASSERT_TRUE(focused() && password->isAncestorOf(focused())) << "Return went on to " << focusedName();
    type(QStringLiteral("wrong"));
    key(Qt::Key_Return);
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            auto* form = find(QStringLiteral("cloud-login-form"), 0);
            auto* alert = form ? form->findChild<ui::InlineAlert*>() : nullptr;
            return alert && alert->isVisible();
        },
        20000))
        << "the server's answer is shown";
    EXPECT_TRUE(test::processEventsUntil([&] { return focused() && password->isAncestorOf(focused()); }, 2000))
        << "the keys are on " << focusedName();
    type(QStringLiteral("x"));
    auto* field = password->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("wrongx")) << "the next try is typed into the password";
}

// After a test the next key into the address must stay there: the result line goes, the field
// keeps the focus and every key, and nothing is probed until the user asks again.
TEST_F(CloudSetup, AnAddressTypedAfterATestKeepsItsKeysAndIsProbedOnlyWhenAsked)
{
    start(theCloud());
    ASSERT_NO_FATAL_FAILURE(openCloudSignIn(QStringLiteral("en")));
    click(QStringLiteral("cloud-advanced-toggle"));
    click(QStringLiteral("cloud-server-test"));
    ASSERT_NE(find(QStringLiteral("cloud-probe-line"), 15000), nullptr);
    test::drainEvents();
    const int probes = cloud.requestsTo(QByteArrayLiteral("/api/v1/health"));
    EXPECT_EQ(probes, 1);

    click(QStringLiteral("cloud-server"));
    key(Qt::Key_A, Qt::ControlModifier);
    const QString typed = QStringLiteral("127.0.0.1:1/abc");
    type(typed);
    auto* edit = qobject_cast<QLineEdit*>(focused());
    ASSERT_NE(edit, nullptr) << "the focus stays in the address, not on " << focusedName();
    EXPECT_EQ(edit->text(), typed);
    EXPECT_EQ(find(QStringLiteral("cloud-probe-line"), 300), nullptr) << "an edit removes the old result";
    test::drainEvents();
    EXPECT_EQ(cloud.requestsTo(QByteArrayLiteral("/api/v1/health")), probes) << "typing probes nothing";
}

// A slow server: the user clicks into the address while the test still waits and types a new
// one. The answer that comes meanwhile takes neither the focus nor a key, and it is not shown
// as the result of the address now in the field, which was never tested.
TEST_F(CloudSetup, TheAnswerOfASlowTestLeavesTheAddressBeingTypedAlone)
{
    cloud.serve(QByteArrayLiteral("/api/v1/health"), [](const test::PeerRequest&) {
        test::PeerAnswer answer = test::PeerAnswer::json(200, R"({"ok":true})");
        answer.delay = std::chrono::milliseconds(2500);
        return answer;
    });
    start(theCloud());
    ASSERT_NO_FATAL_FAILURE(openCloudSignIn(QStringLiteral("en")));
    click(QStringLiteral("cloud-advanced-toggle"));
    click(QStringLiteral("cloud-server-test"));
    const auto testing = [&] {
        auto* button = find<ui::AppButton>(QStringLiteral("cloud-server-test"), 100);
        return button && button->busy();
    };
    ASSERT_TRUE(testing());
    click(QStringLiteral("cloud-server"));
    key(Qt::Key_A, Qt::ControlModifier);
    const QString first = QStringLiteral("127.0.0.1:1");
    type(first);
    ASSERT_TRUE(testing()) << "the answer is still to come";
    ASSERT_TRUE(test::processEventsUntil([&] { return !testing(); }, 10000)) << "the answer came";
    const QString rest = QStringLiteral("/abc");
    type(rest);
    auto* edit = qobject_cast<QLineEdit*>(focused());
    ASSERT_NE(edit, nullptr) << "the focus stays in the address, not on " << focusedName();
    EXPECT_EQ(edit->text(), first + rest);
    EXPECT_EQ(find(QStringLiteral("cloud-probe-line"), 300), nullptr)
        << "the answer was for the address before the edit";
    EXPECT_EQ(cloud.requestsTo(QByteArrayLiteral("/api/v1/health")), 1) << "typing probes nothing";

    // Asked again, the finished address gets its own answer, and the field still has the keys.
    click(QStringLiteral("cloud-server-test"));
    EXPECT_NE(find(QStringLiteral("cloud-probe-line"), 15000), nullptr);
}

// A 404 on the health address is an answer, but not of this service: the line says so and asks
// to check the address; "being set up" is the sign-in's answer of a server that says it is not
// ready, and other outcomes keep their own lines.
TEST_F(CloudSetup, EachProbeOutcomeHasItsOwnLine)
{
    cloud.serve(QByteArrayLiteral("/api/v1/health"),
        [](const test::PeerRequest&) { return test::PeerAnswer::json(404, R"({"ok":false})"); });
    start(theCloud());
    ASSERT_NO_FATAL_FAILURE(openCloudSignIn(QStringLiteral("en")));
    click(QStringLiteral("cloud-advanced-toggle"));
    click(QStringLiteral("cloud-server-test"));
    auto* line = find<ui::InlineAlert>(QStringLiteral("cloud-probe-line"), 15000);
    ASSERT_NE(line, nullptr);
    const AppLocalizations l = lookupAppLocalizations(AppLocale(QStringLiteral("en")));
    EXPECT_EQ(line->message(), l.onboardingServerNotFound());
    const QStringList others { l.onboardingServerOk(), l.onboardingErrServerNotReady(), l.onboardingErrNetworkTitle(),
        l.onboardingErrServer() };
    EXPECT_FALSE(others.contains(line->message())) << line->message().toStdString();
}

} // namespace cloud_setup_journey_test
