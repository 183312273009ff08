/*
 * Pins down when the till shows an update banner and with which tone, text and button. One table
 * feeds update states with an empty or a filled cart into tillUpdateBanner and compares the
 * options it returns, calling the button's action where there is one. A second test goes through
 * the update issues in five languages and checks their tones and that their texts differ from one
 * another.
 */
#include "features/shell/face/till_update_banner.h"
#include "l10n/app_locale.h"
#include "services/update/update_texts.h"

#include <gtest/gtest.h>

#include <optional>

namespace tarlex {
namespace till_update_banner_test {
namespace {

using ui::StatusTone;

// Describes only what the table compares; that an icon is present is checked for each band in the
// loop instead.
struct Expected {
    StatusTone tone;
    QString message;
    // Empty for a band without a button.
    QString action;
};

struct Case {
    const char* name;
    // Nullopt stands for nothing known about updates, which differs from a state with default
    // values. Neither of them gives a banner.
    std::optional<UpdateState> state;
    // False stands for an open sale.
    bool cartEmpty;
    // Nullopt means that no banner may appear at all.
    std::optional<Expected> banner;
};

// A plain offer by default: in the available phase it stays without a banner until important or
// mandatory is set.
UpdateState offer(UpdatePhase phase, bool important = false)
{
    return UpdateState { .phase = phase, .version = QStringLiteral("3.1.0"), .important = important };
}

TEST(TillUpdateBanner, ShowsWorkInProgressAlwaysAndOffersOnlyBetweenSales)
{
    const AppLocalizations en = lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
    // The phase alone makes this offer required, so it needs neither flag. The busy issue must
    // leave the usual text and the warning tone as they are.
    UpdateState requiredBusy = offer(UpdatePhase::required);
    requiredBusy.issue = UpdateIssue::busy;
    UpdateState requiredFailed = offer(UpdatePhase::required);
    requiredFailed.issue = UpdateIssue::install;
    UpdateState fromStore = offer(UpdatePhase::available, true);
    fromStore.delivery = UpdateDelivery::store;
    UpdateState fromPage = offer(UpdatePhase::available, true);
    fromPage.delivery = UpdateDelivery::download;
    UpdateState importantCancelled = offer(UpdatePhase::available, true);
    importantCancelled.issue = UpdateIssue::cancelled;
    // Here the phase is only available, and the flag alone has to lift the offer to the required
    // text and tone.
    UpdateState mandatory = offer(UpdatePhase::available);
    mandatory.mandatory = true;
    // An offer without a package for this device is not shown, even when it is required and the
    // cart is empty.
    UpdateState noPackage = offer(UpdatePhase::required);
    noPackage.packageForPlatform = false;
    // Without a version the sentence is still built, with nothing between its two blanks.
    UpdateState unknownVersion { .phase = UpdatePhase::available, .important = true };
    UpdateState downloading = offer(UpdatePhase::downloading);
    // 0.456 is 45.6 percent and shows as 46, which tells rounding from cutting off.
    downloading.progress = 0.456;
    // Progress is left unset and has to read as 0%.
    UpdateState downloadUnknown = offer(UpdatePhase::downloading);
    UpdateState downloadOver = offer(UpdatePhase::downloading);
    // 1.7 would be 170 percent and is held at 100%.
    downloadOver.progress = 1.7;

    const QString now = QStringLiteral("Update now");
    const QString required = QStringLiteral("Required update 3.1.0 — selling goes on.");
    const QString available = QStringLiteral("New version 3.1.0 available");
    // Work in progress, from downloading to handing over, shows its band even with a sale open and
    // has no button. Offers need an empty cart: the same required state gives a band with true and
    // none with false. An issue other than busy replaces the offer's text and brings its own tone,
    // so a failed install turns a required offer from warn to danger. The way of delivery changes
    // only the button's label.
    const Case cases[] = {
        { "nothing known", std::nullopt, true, std::nullopt },
        { "no update", UpdateState {}, true, std::nullopt },
        { "backing up", offer(UpdatePhase::backingUp), false,
            Expected { StatusTone::info, QStringLiteral("Backing up your data …"), {} } },
        { "installing", offer(UpdatePhase::installing), false,
            Expected { StatusTone::info, QStringLiteral("Installing …"), {} } },
        { "handed over", offer(UpdatePhase::handedOver), false,
            Expected { StatusTone::info, QStringLiteral("Almost done — Tarlex restarts in a moment."), {} } },
        { "downloading rounds the percent", downloading, false,
            Expected { StatusTone::info, QStringLiteral("Downloading … 46%"), {} } },
        { "downloading with unknown progress", downloadUnknown, true,
            Expected { StatusTone::info, QStringLiteral("Downloading … 0%"), {} } },
        { "progress beyond the end", downloadOver, true,
            Expected { StatusTone::info, QStringLiteral("Downloading … 100%"), {} } },
        { "verifying", offer(UpdatePhase::verifying), false,
            Expected { StatusTone::info, QStringLiteral("Checking the download …"), {} } },
        { "required with an empty cart", offer(UpdatePhase::required), true,
            Expected { StatusTone::warn, required, now } },
        { "required while a sale is open", offer(UpdatePhase::required), false, std::nullopt },
        { "a busy issue is never shown at the till", requiredBusy, true, Expected { StatusTone::warn, required, now } },
        { "a failed install of a required update", requiredFailed, true,
            Expected { StatusTone::danger,
                QStringLiteral("The update could not be started. Your data is unchanged. Please try again."), now } },
        { "mandatory counts as required", mandatory, true, Expected { StatusTone::warn, required, now } },
        { "important with an empty cart", offer(UpdatePhase::available, true), true,
            Expected { StatusTone::info, available, now } },
        { "important while a sale is open", offer(UpdatePhase::available, true), false, std::nullopt },
        { "important with an issue takes its tone", importantCancelled, true,
            Expected {
                StatusTone::info, QStringLiteral("The update was cancelled. Tap again when you are ready."), now } },
        { "a store delivery", fromStore, true,
            Expected { StatusTone::info, available, QStringLiteral("Open the App Store") } },
        { "a download page", fromPage, true,
            Expected { StatusTone::info, available, QStringLiteral("Open the download page") } },
        { "an unknown version", unknownVersion, true,
            Expected { StatusTone::info, QStringLiteral("New version  available"), now } },
        { "a normal update", offer(UpdatePhase::available), true, std::nullopt },
        { "no package for this device", noPackage, true, std::nullopt },
        { "still checking", offer(UpdatePhase::checking), true, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter starts again for each case, and the callback that refers to it is used only
        // within the same pass of the loop.
        int installs = 0;
        const std::optional<ui::AppBanner::Options> banner
            = tillUpdateBanner(en, c.state, c.cartEmpty, [&installs] { ++installs; });
        // This has to be an assertion: if only one of the two were present, the lines below would
        // read an empty optional.
        ASSERT_EQ(banner.has_value(), c.banner.has_value());
        // Both are absent here, so the case is already decided.
        if (!banner)
            continue;
        EXPECT_EQ(banner->tone, c.banner->tone);
        EXPECT_EQ(banner->message, c.banner->message);
        EXPECT_EQ(banner->actionLabel, c.banner->action);
        EXPECT_TRUE(banner->icon.has_value());
        // An empty action label and a missing callback go together, so a band can't have a button
        // that does nothing or an action nobody can reach.
        if (c.banner->action.isEmpty()) {
            EXPECT_FALSE(banner->onAction) << "a band of work in progress has no button";
        } else {
            // Calling an empty std::function throws, so its presence is asserted first.
            ASSERT_TRUE(banner->onAction);
            banner->onAction();
            // The button runs the callback it was given exactly once, also for a store or a
            // download page.
            EXPECT_EQ(installs, 1);
        }
    }
}

TEST(TillUpdateBanner, EveryIssueHasItsToneAndEveryLanguageItsText)
{
    // Failures of checksum, signature, backup and install are danger. A failed or invalid check, a
    // failed download and the wrong folder are warnings. What calls for patience or a step by the
    // user is info, as is a missing package.
    const struct {
        UpdateIssue issue;
        StatusTone tone;
    } issues[] = {
        { UpdateIssue::checkFailed, StatusTone::warn },
        { UpdateIssue::checkInvalid, StatusTone::warn },
        { UpdateIssue::busy, StatusTone::info },
        { UpdateIssue::noPackage, StatusTone::info },
        { UpdateIssue::download, StatusTone::warn },
        { UpdateIssue::checksum, StatusTone::danger },
        { UpdateIssue::signature, StatusTone::danger },
        { UpdateIssue::backup, StatusTone::danger },
        { UpdateIssue::install, StatusTone::danger },
        { UpdateIssue::needsPermission, StatusTone::info },
        { UpdateIssue::notInApplications, StatusTone::warn },
        { UpdateIssue::cancelled, StatusTone::info },
    };
    for (const char* tag : { "en", "de", "ar", "ckb", "kmr" }) {
        SCOPED_TRACE(tag);
        const AppLocalizations texts = lookupAppLocalizations(AppLocale::fromTag(QString::fromLatin1(tag)));
        // The list starts empty for each language, so two languages may share a wording but two
        // issues within one language may not.
        QStringList seen;
        for (const auto& row : issues) {
            EXPECT_EQ(updateIssueTone(row.issue), row.tone);
            const QString text = updateIssueText(texts, row.issue);
            EXPECT_FALSE(text.isEmpty());
            EXPECT_FALSE(seen.contains(text)) << "each issue has words of its own: " << text.toStdString();
            seen.append(text);
        }
        // Delivery inside the app has no action label of its own in any of the five languages.
        EXPECT_FALSE(updateActionLabel(texts, UpdateDelivery::inApp).has_value());
    }
}

} // namespace
} // namespace till_update_banner_test
} // namespace tarlex
