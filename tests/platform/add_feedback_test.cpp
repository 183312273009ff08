/*
 * Checks that the scanner's feedback alerts for an unknown code only, asks its switch at each
 * signal, and comes from a provider that a test can override.
 */
#include "core/state/provider_container.h"
#include "data/providers/data_providers.h"
#include "platform/scanner/add_feedback.h"
#include "platform/scanner/scanner_settings.h"
#include "support/fake_add_feedback.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

namespace tarlex::scanner {
namespace add_feedback_test {
namespace {

TEST(AddFeedback, AnUnknownCodeAlertsOnlyWhileFeedbackIsOn)
{
    bool on = true;
    int alerts = 0;
    // Both callables capture by reference, so flipping on below reaches the feedback object
    // already built, and alerts counts what it does.
    SystemAddFeedback feedback([&on] { return on; }, [&alerts] { ++alerts; });
    feedback.added();
    EXPECT_EQ(alerts, 0) << "an added item makes no alert";
    feedback.unknown();
    EXPECT_EQ(alerts, 1);
    on = false;
    feedback.unknown();
    feedback.added();
    EXPECT_EQ(alerts, 1) << "the switch is read at each signal";
}

TEST(AddFeedback, TheProgramsFeedbackFollowsTheSettingsInForce)
{
    QTemporaryDir dir;
    state::ProviderContainer container(
        { databasePathProvider.overrideWithValue(dir.filePath(QStringLiteral("t.sqlite"))) });
    const std::shared_ptr<AddFeedback> feedback = container.read(addFeedbackProvider);
    ASSERT_TRUE(feedback);
    // Changes the settings after the feedback was read. The same object must still be returned
    // below, so holders of the pointer need not read it again.
    container.notifier(activeScannerSettingsProvider).set(ScannerSettings {}.copyWith({ .feedback = false }));
    feedback->unknown();
    feedback->added();
    EXPECT_EQ(container.read(addFeedbackProvider), feedback) << "one feedback for the program's life";

    // A test hands the till a counting fake instead.
    auto fake = std::make_shared<test::FakeAddFeedback>();
    // The container hands out this very fake, so the count can be read from the test's own
    // pointer.
    state::ProviderContainer faked({ addFeedbackProvider.overrideWithValue(fake) });
    faked.read(addFeedbackProvider)->unknown();
    EXPECT_EQ(fake->unknownCount, 1);
}

} // namespace
} // namespace add_feedback_test
} // namespace tarlex::scanner
