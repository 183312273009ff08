/*
 * Shows the update card and the about screen in a hub window and checks their texts and buttons
 * for each kind of update state. CardWindow puts a recording update service into the container,
 * and its set() writes the state and lets the window settle, after which the tests look widgets up
 * by object name. Clicks end in the counters of the recording service, so no update is fetched or
 * installed. The service is put in place before a card is created, because the constructor of
 * CardWindow does it.
 */
#include "app_state/session/app_session.h"
#include "features/settings/hub_window.h"
#include "features/settings/state/about/update_card_texts.h"
#include "features/settings/view/about/about_screen.h"
#include "features/settings/view/about/progress_strip.h"
#include "features/settings/view/about/update_card.h"
#include "l10n/gen/app_localizations.h"
#include "services/update/update_state.h"
#include "services/update/update_texts.h"
#include "ui/controls/app_button.h"
#include "ui/settings/info_row.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace tarlex::settings_about {
namespace about_screen_test {
namespace {

using settings_hub::hub_window::HubOptions;
using settings_hub::hub_window::HubWindow;

// Counts the calls and changes no update state, so a card stays in the phase the test has set even
// after a click.
class RecordingUpdates final : public UpdateService {
public:
    int installs = 0;
    int checks = 0;
    void installNow() override { ++installs; }
    void check(bool silent, std::function<void()> done) override
    {
        // A check started from the button was asked for by the user and must not run as a silent
        // one.
        EXPECT_FALSE(silent);
        ++checks;
        // The callback runs before check() returns, so no test has to wait for a check to end.
        if (done)
            done();
    }
};

// Sets up one window per test. The recorder is shared between the container and the test, which
// reads its counters afterwards.
struct CardWindow {
    HubWindow w;
    std::shared_ptr<RecordingUpdates> updates = std::make_shared<RecordingUpdates>();

    explicit CardWindow(const char* locale = "en", const char* mode = "offline")
        : w(HubOptions { .role = "OWNER", .locale = locale, .mode = mode })
    {
        w.container->notifier(updateServiceProvider).set(updates);
    }
    void set(const UpdateState& state, bool busy = false)
    {
        // Both values are written before the window settles, so the card is read with the new
        // pair. Leaving busy out ends a sale that an earlier call had started.
        w.container->notifier(app_state::posBusyProvider).set(busy);
        w.container->notifier(updateStateProvider).set(state);
        w.settle();
    }
    ui::AppButton* button(const char* key) const { return w.find<ui::AppButton>(QString::fromLatin1(key)); }
    QString text(const char* key) const
    {
        // A label that is not there reads as empty text, so a comparison fails with a message
        // instead of crashing.
        auto* label = w.find<QLabel>(QString::fromLatin1(key));
        return label ? label->text() : QString();
    }
};

// An update state with a known version; the version decides, among other things, what the retry
// button does after a failure.
UpdateState offered(UpdatePhase phase = UpdatePhase::available)
{
    UpdateState state;
    state.phase = phase;
    state.version = QStringLiteral("2.4.0");
    return state;
}

TEST(UpdateTexts, PercentAndParagraphDirection)
{
    // 42.6 is rounded to 43, missing progress reads as 0, and a fraction above 1 is held at 100.
    EXPECT_EQ(downloadPercent(0.426), 43);
    EXPECT_EQ(downloadPercent(std::nullopt), 0);
    EXPECT_EQ(downloadPercent(1.7), 100);
    // The first letter decides the direction. Digits, spaces and signs before it are passed over,
    // and a text without letters has no direction of its own.
    const struct {
        const char* text;
        std::optional<Qt::LayoutDirection> direction;
    } cases[] = {
        { "12 Fehler behoben", Qt::LeftToRight },
        { "\xd8\xaa\xd8\xad\xd8\xb3\xd9\x8a\xd9\x86 abc", Qt::RightToLeft },
        { "1 - 2 3", std::nullopt },
        { "", std::nullopt },
        { "\xc3\x84nderung", Qt::LeftToRight },
    };
    for (const auto& c : cases)
        EXPECT_EQ(paragraphDirection(QString::fromUtf8(c.text)), c.direction) << c.text;
    const AppLocalizations en = lookupAppLocalizations(AppLocale(QStringLiteral("en")));
    // Linux gets the sentence written for Windows.
    EXPECT_EQ(updatePlatformSentence(en, DevicePlatform::linux), en.settingsUpdateOnWindows());
    EXPECT_EQ(updatePlatformSentence(en, DevicePlatform::macos), en.settingsUpdateOnMac());
}

// A device kept to itself asks the update server only when told to, and its card says so
// rather than promising checks at start and every six hours; a device of the cloud promises them.
TEST(UpdateCard, ADeviceKeptToItselfSaysItChecksOnlyWhenAsked)
{
    CardWindow c;
    c.w.show(new UpdateCard(*c.w.container, &c.w.window));
    EXPECT_EQ(c.text("update-last-checked"), u"This device looks for updates only when you ask.");
    QTest::mouseClick(c.button("update-check"), Qt::LeftButton);
    EXPECT_EQ(c.updates->checks, 1) << "the check asked for still runs";
    // The session moves to the cloud while the card is open, so the card has to follow the change
    // without being built again.
    c.w.container->notifier(app_state::sessionProvider).configure(QStringLiteral("cloud"), QStringLiteral("s1"));
    c.w.settle();
    EXPECT_EQ(c.text("update-last-checked"), u"Checked automatically at start and every 6 hours.");
}

TEST(UpdateCard, EachPhaseShowsItsBodyAndActions)
{
    CardWindow c("en", "cloud");
    c.w.show(new UpdateCard(*c.w.container, &c.w.window));

    // Nothing checked yet: only the never-checked line and the check button.
    EXPECT_EQ(c.w.find(QStringLiteral("update-line")), nullptr);
    EXPECT_EQ(c.text("update-last-checked"), u"Checked automatically at start and every 6 hours.");
    QTest::mouseClick(c.button("update-check"), Qt::LeftButton);
    EXPECT_EQ(c.updates->checks, 1);

    // The text shows the rounded percentage while the strip keeps the exact fraction.
    UpdateState downloading = offered(UpdatePhase::downloading);
    downloading.progress = 0.426;
    c.set(downloading);
    EXPECT_EQ(c.text("update-working-text"), u"Downloading … 43%");
    EXPECT_DOUBLE_EQ(c.w.find<ProgressStrip>(QStringLiteral("update-progress"))->fraction().value_or(-1), 0.426);
    // A download without a known progress starts at 0%.
    downloading.progress.reset();
    c.set(downloading);
    EXPECT_EQ(c.text("update-working-text"), u"Downloading … 0%");
    EXPECT_EQ(c.w.find<ProgressStrip>(QStringLiteral("update-progress"))->fraction(), std::optional<double>(0.0));
    // Verifying has no measurable progress, so the strip gets no fraction at all, which is
    // different from 0.
    c.set(offered(UpdatePhase::verifying));
    EXPECT_EQ(c.w.find<ProgressStrip>(QStringLiteral("update-progress"))->fraction(), std::nullopt);

    // An offer: notes line by line in their own direction, install disabled during a sale.
    UpdateState offer = offered();
    // Three lines, one for each case: a right-to-left word, a left-to-right one, and a number
    // without letters, which ends up left to right in this English window.
    offer.notes = QStringLiteral("\u062a\u062d\u0633\u064a\u0646\u0627\u062a\nFaster receipts\n2.4");
    c.set(offer);
    EXPECT_EQ(c.text("update-available-title"), u"Version 2.4.0 is ready");
    std::vector<Qt::LayoutDirection> directions;
    // Labels that exist but are hidden must not count as lines of the notes.
    for (QLabel* line : c.w.window.findChildren<QLabel*>(QStringLiteral("update-note-line")))
        if (line->isVisibleTo(&c.w.window))
            directions.push_back(line->layoutDirection());
    EXPECT_EQ(directions, (std::vector { Qt::RightToLeft, Qt::LeftToRight, Qt::LeftToRight }));
    EXPECT_EQ(c.button("update-install")->text(), u"Update now");
    QTest::mouseClick(c.button("update-install"), Qt::LeftButton);
    EXPECT_EQ(c.updates->installs, 1);
    c.w.grab(QStringLiteral("settings_update_offered_en"));
    // The same offer again, with only the open sale changed: the button stays in place but is
    // disabled, and a line gives the reason.
    c.set(offer, true);
    EXPECT_FALSE(c.button("update-install")->isEnabled());
    EXPECT_EQ(c.text("update-busy"), u"Finish the open sale at the till first.");

    // When a store delivers the update, the button takes its label from updateActionLabel()
    // instead of "Update now".
    UpdateState store = offered();
    store.delivery = UpdateDelivery::store;
    c.set(store);
    EXPECT_EQ(c.button("update-install")->text(),
        updateActionLabel(lookupAppLocalizations(AppLocale(QStringLiteral("en"))), UpdateDelivery::store).value());

    // A failure retries the install when the version is known, but not during a sale.
    UpdateState failed = offered(UpdatePhase::failed);
    failed.issue = UpdateIssue::checksum;
    c.set(failed, true);
    EXPECT_NE(c.w.find(QStringLiteral("update-issue")), nullptr);
    EXPECT_FALSE(c.button("update-retry")->isEnabled());
    // Without a version there is nothing to install, so retry means checking again, which a sale
    // does not prevent. The counter goes from 1 to 2.
    failed.version.reset();
    c.set(failed, true);
    ASSERT_TRUE(c.button("update-retry")->isEnabled());
    QTest::mouseClick(c.button("update-retry"), Qt::LeftButton);
    EXPECT_EQ(c.updates->checks, 2);

    UpdateState required = offered(UpdatePhase::required);
    c.set(required);
    // The label is searched inside the deadline row, because other rows of the card use the same
    // name for their text.
    auto* deadline = c.w.find<QWidget>(QStringLiteral("update-deadline"));
    ASSERT_NE(deadline, nullptr);
    EXPECT_EQ(deadline->findChild<QLabel*>(QStringLiteral("update-line-text"))->text(),
        u"Update soon to keep syncing. Selling without internet goes on.");
}

// A check that failed installed nothing and promised nothing: its line speaks of the check,
// not of an update; a failed install still says the update did not work.
TEST(UpdateCard, AFailedCheckIsNotCalledAFailedUpdate)
{
    CardWindow c("de");
    c.w.show(new UpdateCard(*c.w.container, &c.w.window));
    const AppLocalizations l = lookupAppLocalizations(AppLocale(QStringLiteral("de")));
    // Looks the row up on each call, so it reads what the card shows after the latest set().
    const auto lineText = [&c] {
        QWidget* row = c.w.find<QWidget>(QStringLiteral("update-line"));
        return row ? row->findChild<QLabel*>(QStringLiteral("update-line-text"))->text() : QString();
    };
    // No version is set, since a check that failed has found none.
    for (const UpdateIssue issue : { UpdateIssue::checkFailed, UpdateIssue::checkInvalid }) {
        UpdateState failed;
        failed.phase = UpdatePhase::failed;
        failed.issue = issue;
        c.set(failed);
        EXPECT_EQ(lineText(), l.settingsUpdateCheckFailed());
        // Also makes sure that the two German texts differ, otherwise the line above would prove
        // little.
        EXPECT_NE(lineText(), l.settingsUpdateFailed());
    }
    // Here a version was on offer and its install failed, so the text about the update itself is
    // right.
    UpdateState install = offered(UpdatePhase::failed);
    install.issue = UpdateIssue::install;
    c.set(install);
    EXPECT_EQ(lineText(), u"Das Update hat nicht geklappt. Deine Daten sind unverändert.");
}

TEST(AboutScreen, ShowsTheInstalledVersionAndAnOffer)
{
    // Once in a left-to-right and once in a right-to-left language, each time in a new window.
    for (const char* locale : { "en", "ar" }) {
        CardWindow c(locale);
        // The offer is there before the screen is created, so the card has to read the present
        // state and not just react to later changes.
        c.w.container->notifier(updateStateProvider).set(offered());
        c.w.show(new AboutScreen(*c.w.container, &c.w.window));
        // The row names the installed version, not the 2.4.0 on offer.
        EXPECT_EQ(c.w.find<ui::InfoRow>(QStringLiteral("about-version"))->value(), u"2.3.0");
        EXPECT_EQ(c.w.find<ui::InfoRow>(QStringLiteral("about-build"))->value(), u"41");
        EXPECT_EQ(c.w.find<ui::InfoRow>(QStringLiteral("about-device"))->value(), u"Linux 6.1");
        EXPECT_NE(c.w.find(QStringLiteral("update-install")), nullptr);
        c.w.grab(QStringLiteral("settings_about_offer_") + QString::fromLatin1(locale));
    }
    // Without a build number its row is left out rather than shown empty. This window belongs to a
    // cashier, who can see the screen as well.
    DeviceInfo noBuild = settings_hub::hub_window::hubDevice();
    noBuild.appBuild.clear();
    HubWindow w({ .role = "CASHIER", .device = noBuild });
    w.show(new AboutScreen(*w.container, &w.window));
    EXPECT_EQ(w.find(QStringLiteral("about-build")), nullptr);
    EXPECT_EQ(w.find<ui::InfoRow>(QStringLiteral("about-channel"))->value(), u"Stable");
}

} // namespace
} // namespace about_screen_test
} // namespace tarlex::settings_about
