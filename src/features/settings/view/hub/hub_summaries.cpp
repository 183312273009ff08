/*
 * Turns stored settings and sync state into the short texts and tones of the settings index. The
 * functions keep no state and read only their arguments, so a caller has to ask again when the
 * settings or the language change. Where nothing is switched on, the summaries fall back to a full
 * phrase, so a tile does not end up with an empty line.
 */
#include "features/settings/view/hub/hub_summaries.h"

#include "data/db/generated/store_tables.g.h"
#include "features/labels/state/label_summary.h"
#include "features/sync/face/sync_indicator.h"
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/locale_rules.h"
#include "platform/printing/labels/label_settings.h"

#include <QStringList>

#include <algorithm>

namespace tarlex::settings_hub {

namespace {

const QString kSummaryJoin = QStringLiteral(" · ");

} // namespace

QString featuresSummary(const AppLocalizations& texts, const StoreFeatures& features)
{
    // The order is fixed by the code: with customers and payroll on and expenses off, the line
    // holds the customers text, the dot and the payroll text.
    QStringList on;
    if (features.customersEnabled)
        on << texts.settingsFeatureCustomers();
    if (features.expensesEnabled)
        on << texts.settingsHubFeatureExpenses();
    if (features.payrollEnabled)
        on << texts.settingsHubFeaturePayroll();
    return on.isEmpty() ? texts.settingsFeaturesAllOff() : on.join(kSummaryJoin);
}

QString kitchenSummary(const AppLocalizations& texts, const StoreRow& store)
{
    QStringList parts;
    // Stations count only while kitchen printing is on; names saved earlier stay out of the
    // summary when it is off.
    if (store.kitchenPrintEnabled && !store.printStations.empty()) {
        QStringList names;
        for (const PrintStation& station : store.printStations)
            names << station.name;
        // The station names form a single part, with commas inside it and dots between parts:
        // "Grill, Bar · Pickup". Right-to-left languages get the Arabic comma.
        const bool rtl = isRtlLocale(AppLocale::fromTag(texts.localeName()));
        parts << names.join(rtl ? QStringLiteral("\u060C ") : QStringLiteral(", "));
    }
    if (store.pickupEnabled)
        parts << texts.kitchenPickup();
    if (store.deliveryEnabled)
        parts << texts.kitchenDelivery();
    return parts.isEmpty() ? texts.kitchenTileHint() : parts.join(kSummaryJoin);
}

QString themeLabel(const AppLocalizations& texts, app_state::ThemeMode mode)
{
    // No default branch, so a compiler that checks switches can point out a mode added later;
    // until it is handled, it reads as the system theme.
    switch (mode) {
    case app_state::ThemeMode::light:
        return texts.settingsThemeLight();
    case app_state::ThemeMode::dark:
        return texts.settingsThemeDark();
    case app_state::ThemeMode::system:
        break;
    }
    return texts.settingsThemeSystem();
}

app_state::ThemeMode themeModeOf(shell::ThemeModeChoice choice)
{
    // Mapped by name, so the two enums need not share their numeric values.
    switch (choice) {
    case shell::ThemeModeChoice::light:
        return app_state::ThemeMode::light;
    case shell::ThemeModeChoice::dark:
        return app_state::ThemeMode::dark;
    case shell::ThemeModeChoice::system:
        break;
    }
    return app_state::ThemeMode::system;
}

QString lockLabel(const AppLocalizations& texts, int minutes)
{
    return minutes <= 0 ? texts.settingsAutoLockNever() : texts.settingsAutoLockAfter(minutes);
}

std::vector<int> lockChoices(int current)
{
    // The current value is added so that an unusual setting can still be shown as selected: 15
    // gives 0, 5, 10, 15, 30. Sorting must come first because std::unique removes only
    // neighbouring duplicates: 10 gives 0, 5, 10, 30.
    std::vector<int> values { 0, 5, 10, 30, current };
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

SyncLine syncLineOf(const AppLocalizations& texts, const std::optional<SyncStatus>& status)
{
    // Without a status yet, a default-made one is judged by the same rules.
    const SyncStatus shown = status.value_or(SyncStatus {});
    switch (syncIndicatorOf(shown)) {
    case ui::SyncIndicator::synced:
        return { texts.commonSynced(), std::nullopt };
    case ui::SyncIndicator::syncing:
        return { texts.commonSyncing(), std::nullopt };
    case ui::SyncIndicator::pending:
        return { texts.commonSyncPending(shown.pending), ui::StatusTone::warn };
    case ui::SyncIndicator::offline:
        return { texts.commonOffline(), ui::StatusTone::pending };
    case ui::SyncIndicator::attention:
        break;
    }
    // Three rejected changes give the text with the count; attention with none rejected gives the
    // general text.
    return { shown.rejected > 0 ? texts.syncAttentionCount(shown.rejected) : texts.syncAttentionGeneric(),
        ui::StatusTone::warn };
}

OwnPinTexts ownPinTexts(const AppLocalizations& texts, const std::optional<MemberRow>& member)
{
    // An unknown member gets the same texts as one who has a PIN. A missing hash and an empty one
    // both count as no PIN.
    if (!member || (member->pinHash && !member->pinHash->isEmpty()))
        return { texts.staffOwnPinTitle(), texts.staffOwnPinHint() };
    return { texts.staffOwnPinSetTitle(),
        member->withoutPin ? texts.staffOwnPinNoneHint() : texts.staffOwnPinNotYetHint() };
}

QString hubLabelSummary(const AppLocalizations& texts, const labels::LabelSettings& settings)
{
    return labels::labelSummary(texts, settings);
}

} // namespace tarlex::settings_hub
