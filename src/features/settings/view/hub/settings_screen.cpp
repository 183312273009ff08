/*
 * Builds the settings index as a page of groups of tiles, each tile showing a setting's present
 * value and leading to its screen or opening a sheet. The constructor watches the providers the
 * groups read, and a change in one of them runs rebuild(), which replaces the whole page and has
 * sections() make the groups anew from the providers' current values. Only the device section is
 * kept and moved between builds. Choices made in a sheet go to the preferences and not to the
 * tiles; the tiles change when the watched value does. The first build may be spread over several
 * turns of the event loop.
 */
#include "features/settings/view/hub/settings_screen.h"

#include "app_state/preferences/preferences.h"
#include "app_state/router/redirect.h"
#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "app_state/session/app_session.h"
#include "app_state/session/store_context.h"
#include "core/state/provider_container.h"
#include "data/device/device_info.h"
#include "data/repositories/store_models.h"
#include "features/settings/state/settings_ports.h"
#include "features/settings/state/store/store_labels.h"
#include "features/settings/view/currency/rate_card.h"
#include "features/settings/view/device/device_section.h"
#include "features/settings/view/hub/hub_icons.h"
#include "features/settings/view/hub/hub_summaries.h"
#include "features/staff/face/pin_sheets.h"
#include "features/staff/flow/staff_actions.h"
#include "features/staff/state/staff_members.h"
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/locale_rules.h"
#include "platform/customer_display/customer_display_settings.h"
#include "platform/printing/labels/label_settings_store.h"
#include "services/account/account_state.h"
#include "services/sync/sync_status.h"
#include "services/update/update_state.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/ltr_text.h"
#include "ui/controls/notices.h"
#include "ui/controls/state_views.h"
#include "ui/focus_return.h"
#include "ui/provider_subscriber.h"
#include "ui/settings/choice_list.h"
#include "ui/settings/settings_group.h"
#include "ui/settings/settings_page.h"
#include "ui/shell/display_sheets.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <utility>

namespace tarlex::settings_hub {

namespace {

// Copies the value out, or gives nothing while the provider has none, so that each caller picks
// its own fallback: the theme falls back to the system's, the lock to its default minutes, and
// texts that need the store stay blank.
template <class T> std::optional<T> loaded(const state::AsyncValue<T>& value)
{
    if (const T* v = value.valueOrNull())
        return *v;
    return std::nullopt;
}

// A subtitle in the tile's own style but in a colour of its own.
QLabel* tonedSubtitle(const QString& text, ui::StatusTone tone, QWidget& parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(&parent);
    // Only the foreground of the tone's colours is used: the line stands on the tile's own
    // background.
    const QColor color = ui::statusColors(theme.palette(), tone).foreground;
    QLabel* label = ui::plainTextLabel(text, theme.text().bodySmall.withColor(color), &parent);
    label->setWordWrap(true);
    return label;
}

// A subtitle written in the given direction whatever the page's direction.
QLabel* directedSubtitle(const QString& text, Qt::LayoutDirection direction, QWidget& parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(&parent);
    QLabel* label
        = ui::plainTextLabel(text, theme.text().bodySmall.withColor(theme.palette().mutedForeground), &parent);
    label->setLayoutDirection(direction);
    // Absolute: the text's own direction must not mirror where the page's lines start.
    label->setAlignment(Qt::AlignAbsolute
        | (parent.layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return label;
}

// The key becomes the object name. It is the same in each interface language, unlike the title, so
// a tile can be found by it whatever catalogue is in use.
ui::SettingsTile* tile(QWidget& parent, const char* key, ui::SettingsTileOptions options)
{
    auto* made = new ui::SettingsTile(std::move(options), &parent);
    made->setObjectName(QString::fromLatin1(key));
    return made;
}

} // namespace

SettingsScreen::SettingsScreen(state::ProviderContainer& container, app_state::Router* router, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
{
    setObjectName(QStringLiteral("settings-screen"));
    ui::attachContainerScope(*this, container);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    // The groups read their values without subscribing, so this list has to hold each provider
    // they read. One that is read there but not watched here would leave its tile showing an old
    // value until something else caused a rebuild.
    m_subscriber->watch(app_state::sessionProvider);
    m_subscriber->watch(app_state::storeProfileProvider);
    m_subscriber->watch(app_state::storeFeaturesProvider);
    m_subscriber->watch(app_state::currentStoreProvider);
    m_subscriber->watch(accountAvailableProvider);
    m_subscriber->watch(accountProvider);
    m_subscriber->watch(platform::customerDisplaySettingsProvider);
    m_subscriber->watch(labels::labelSettingsProvider);
    m_subscriber->watch(app_state::themeModePreferenceProvider);
    m_subscriber->watch(app_state::autoLockMinutesProvider);
    m_subscriber->watch(staff::staffMembersProvider);
    m_subscriber->watch(syncStatusProvider);
    m_subscriber->watch(deviceInfoProvider);
    m_subscriber->watch(updateStateProvider);
    // Comes last, because rebuild() adds the page through layout(), which must already be set.
    rebuild();
}

SettingsScreen::~SettingsScreen() = default;

void SettingsScreen::rebuild()
{
    const AppLocalizations l = ui::catalogueOf(this);
    // A row's choice (the theme, the minutes to the lock) builds the hub anew: the keys stay on
    // the row used, where Qt would hand them on to the first row as the old build goes.
    const ui::KeysAcrossRebuild keys(*this, m_page);
    if (m_page) {
        ui::retireWidget(m_page, ui::Retire::detached);
    }
    m_page = new ui::SettingsPage(
        { .title = l.settingsHubTitle(),
            .subtitle = l.settingsSubtitle(),
            .children = [this](QWidget& parent, const ui::KPageLayout&) { return sections(parent); },
            .storageKey = QStringLiteral("settings-screen") },
        this);
    layout()->addWidget(m_page);
    // Handed on only after the page is in the layout. The object was made before the old page was
    // retired, while the focus could still be read from it.
    keys.handOn(*m_page);
}

std::vector<QWidget*> SettingsScreen::sections(QWidget& parent)
{
    // The order here is the order on the page. A part may return null, as the shop group does when
    // it has no tiles, and is then left out. The functions capture only the screen and take the
    // column as an argument, so they can also run after this method has returned.
    const std::vector<std::function<QWidget*(QWidget&)>> parts {
        [this](QWidget& column) { return shopGroup(column); },
        [this](QWidget& column) { return deviceGroup(column); },
        [this](QWidget& column) { return appGroup(column); },
        [this](QWidget& column) -> QWidget* {
            // The section is made once and then moved to the new column, so it is not set up again
            // at each rebuild. The move also takes it out of the replaced page, which would
            // otherwise destroy it as its child.
            if (m_device)
                m_device->setParent(&column);
            else
                m_device = new settings_device::DeviceSection(m_container, m_router, &column);
            return m_device;
        },
    };
    // The screen's first build makes its first group now and the others a turn each, the window
    // painting in between: the whole hub at once, its tiles made and their texts measured, held
    // the window for more than a frame. A page that goes back to where it was left, and every
    // later build (a choice made on a row, a new width), are made whole at once, so that the
    // offset and the keys find their rows.
    const bool staged = std::exchange(m_firstBuild, false) && m_page && m_page->page()->storedOffset() <= 0;
    std::vector<QWidget*> out;
    size_t next = 0;
    // Staged, the loop ends after the first part that gives a widget: with a shop group it stops
    // at next = 1 and leaves three parts for later turns. Without one, the null is not counted and
    // the device group is made at once, so the first paint is never empty. Not staged, all four
    // parts run here.
    while (next < parts.size() && (out.empty() || !staged)) {
        if (QWidget* made = parts[next++](parent))
            out.push_back(made);
    }
    // The remaining parts run after this function's local vector is gone, so the turns share one
    // copy of it on the heap.
    if (next < parts.size())
        addInTurns(parent, std::make_shared<const std::vector<std::function<QWidget*(QWidget&)>>>(parts), next);
    return out;
}

void SettingsScreen::addInTurns(
    QWidget& column, std::shared_ptr<const std::vector<std::function<QWidget*(QWidget&)>>> parts, size_t next)
{
    // With the column and its page: a page built anew meanwhile makes its sections whole, and
    // these go with the one it replaced.
    QTimer::singleShot(0, &column, [this, column = &column, page = m_page, parts = std::move(parts), next] {
        // The column as the timer's context cancels the turn when the column is destroyed. This
        // check covers the time between, when the replaced page may still exist but is no longer
        // the current one; going on would also move the device section into the wrong column.
        if (!page || page != m_page)
            return;
        if (QWidget* made = (*parts)[next](*column)) {
            QLayout* stack = column->layout();
            stack->addWidget(made);
            // A child added to a parent that is already visible is not shown by Qt at once, so it
            // is shown here explicitly.
            made->show();
            // After the controls of the sections above it in the keys' order.
            std::vector<QWidget*> above;
            // The new widget is the last item of the layout, so the loop stops one short of it and
            // collects only those above. With three items it takes 0 and 1.
            for (int at = 0; at + 1 < stack->count(); ++at)
                above.push_back(stack->itemAt(at)->widget());
            ui::placeKeysAfter(*made, above);
        }
        // One part per turn, each turn queueing the next. Starting with next = 1 of four parts,
        // the turns make 1, 2 and 3; then 4 is not less than 4 and the chain ends. A part that
        // gave null still counts as a turn.
        if (next + 1 < parts->size())
            addInTurns(*column, parts, next + 1);
    });
}

// Collects the tiles for the shop's own settings, each only when the signed-in user may use it,
// and returns null when none is left. Rights come from the session and from the route rules, which
// also weigh the business profile and the switched-on features.
QWidget* SettingsScreen::shopGroup(QWidget& parent)
{
    const AppLocalizations l = ui::catalogueOf(&parent);
    const app_state::AppSession session = m_container.read(app_state::sessionProvider);
    const BusinessProfile& profile = *m_container.read(app_state::storeProfileProvider);
    const StoreFeatures features = m_container.read(app_state::storeFeaturesProvider);
    // Two levels of optional are folded into one: a store that is still loading and a loaded value
    // without a store both end as empty, and the tiles below then show a blank subtitle.
    const std::optional<StoreRow> store
        = loaded(m_container.read(app_state::currentStoreProvider)).value_or(std::optional<StoreRow>());
    const std::optional<QString> role
        = session.user ? std::optional<QString>(session.user->role) : std::optional<QString>();
    // Asks the router's own rule, so a tile is offered only where its route would open. Without a
    // signed-in user there is no role and the answer is no for each route. It captures locals by
    // reference and must not be kept beyond this method.
    const auto allowed = [&](const app_state::Location& route) {
        return role && app_state::canOpenLocation(route.path(), profile, role, features);
    };
    // Turns a route into a tap handler. The route is stored as a string by value, because the
    // handler runs long after the location passed in is gone.
    const auto navigate
        = [this](const app_state::Location& route) { return [this, target = route.toString()] { go(target); }; };
    // This right is asked for in addition to the route rule: the features tile needs both, so a
    // role that may open the route but not write store settings does not see it.
    const bool mayWriteSettings = session.can(QStringLiteral("store.settings.write"));

    std::vector<QWidget*> tiles;
    if (mayWriteSettings && allowed(app_state::Routes::settingsFeatures()))
        tiles.push_back(tile(parent, "settings-features",
            { .icon = icons::features.codePoint,
                .title = l.settingsFeaturesTitle(),
                .subtitle = featuresSummary(l, features),
                .onTap = navigate(app_state::Routes::settingsFeatures()) }));
    if (mayWriteSettings)
        tiles.push_back(tile(parent, "settings-start-guide",
            { .icon = icons::setupHelp.codePoint,
                .title = l.startGuideSettingsEntry(),
                .subtitle = l.startGuideSettingsEntryHint(),
                .onTap = navigate(app_state::Routes::startGuide()) }));
    if (allowed(app_state::Routes::settingsStore()))
        tiles.push_back(tile(parent, "settings-store",
            { .icon = icons::store.codePoint,
                .title = l.settingsStoreTitle(),
                .subtitle = store ? store->name : QString(),
                .onTap = navigate(app_state::Routes::settingsStore()) }));
    if (session.can(QStringLiteral("product.write")) && allowed(app_state::Routes::settingsUnits()))
        tiles.push_back(tile(parent, "settings-units",
            { .icon = icons::units.codePoint,
                .title = l.unitSettingsTitle(),
                .subtitle = l.unitSettingsEntryHint(),
                .onTap = navigate(app_state::Routes::settingsUnits()) }));
    // The summary needs three of the store's fields together: whether tax is on, the default rate
    // and whether prices include it. Until the store is there the tile stands with a blank line
    // instead of a guessed state.
    if (allowed(app_state::Routes::settingsTax()))
        tiles.push_back(tile(parent, "settings-tax",
            { .icon = icons::tax.codePoint,
                .title = l.settingsStoreSectionTax(),
                .subtitle = store
                    ? store_settings::taxSummary(l, store->taxEnabled, store->defaultTaxBp, store->taxInclusive)
                    : QString(),
                .onTap = navigate(app_state::Routes::settingsTax()) }));
    // Three cases in this order: no store gives a blank line, then credit sales on, then off. The
    // null check has to come first, since the second condition reads through the optional.
    if (allowed(app_state::Routes::settingsPayments()))
        tiles.push_back(tile(parent, "settings-payments",
            { .icon = icons::payments.codePoint,
                .title = l.paymentSettingsTitle(),
                .subtitle = !store              ? QString()
                    : store->creditSalesEnabled ? l.settingsStoreCreditOn()
                                                : l.settingsStoreCreditOff(),
                .onTap = navigate(app_state::Routes::settingsPayments()) }));
    if (allowed(app_state::Routes::settingsKitchen()))
        tiles.push_back(tile(parent, "settings-kitchen",
            { .icon = icons::kitchen.codePoint,
                .title = l.kitchenTitle(),
                .subtitle = store ? kitchenSummary(l, *store) : QString(),
                .onTap = navigate(app_state::Routes::settingsKitchen()) }));
    // The line under this title is a widget with the container of its own instead of a text worked
    // out here, so this screen neither reads nor watches a provider for the rates.
    if (allowed(app_state::Routes::settingsCurrencies()))
        tiles.push_back(tile(parent, "settings-currencies",
            { .icon = icons::currencies.codePoint,
                .title = l.settingsCurrenciesTitle(),
                .subtitleWidget = new store_settings::RateSummary(m_container, &parent),
                .onTap = navigate(app_state::Routes::settingsCurrencies()) }));
    if (allowed(app_state::Routes::settingsPrinter()))
        tiles.push_back(tile(parent, "settings-printer",
            { .icon = icons::printer.codePoint,
                .title = l.settingsHubPrinter(),
                .subtitle = l.settingsPrinterHint(),
                .onTap = navigate(app_state::Routes::settingsPrinter()) }));
    if (allowed(app_state::Routes::settingsScanner()))
        tiles.push_back(tile(parent, "settings-scanner",
            { .icon = icons::scanner.codePoint,
                .title = l.scannerhwTitle(),
                .subtitle = l.scannerhwHubHint(),
                .onTap = navigate(app_state::Routes::settingsScanner()) }));
    if (allowed(app_state::Routes::settingsBackup()))
        tiles.push_back(tile(parent, "settings-backup",
            { .icon = icons::backup.codePoint,
                .title = l.settingsBackupTitle(),
                .subtitle = l.settingsBackupHint(),
                .onTap = navigate(app_state::Routes::settingsBackup()) }));
    // Three conditions must hold: the cloud mode, the owner's role and the route rule. An empty
    // role compares unequal to any string, so a session without a user fails here too.
    if (session.appMode == QStringLiteral("cloud") && role == QStringLiteral("OWNER")
        && allowed(app_state::Routes::settingsBranches()))
        tiles.push_back(tile(parent, "settings-switch-branch",
            { .icon = icons::branch.codePoint,
                .title = l.settingsSwitchBranch(),
                .subtitle = l.settingsSwitchBranchHint(),
                .onTap = navigate(app_state::Routes::settingsBranches()) }));
    // Null keeps a heading without tiles off the page; sections() skips it.
    if (tiles.empty())
        return nullptr;
    auto* group = new ui::SettingsGroup(l.settingsGroupShop(), std::move(tiles), &parent);
    group->setObjectName(QStringLiteral("settings-group-shop"));
    return group;
}

// Collects the tiles for this device and the signed-in person. Unlike the shop group it never
// returns null, because the language and appearance tiles are added without a condition, even when
// nobody is signed in.
QWidget* SettingsScreen::deviceGroup(QWidget& parent)
{
    const AppLocalizations l = ui::catalogueOf(&parent);
    const app_state::AppSession session = m_container.read(app_state::sessionProvider);
    const BusinessProfile& profile = *m_container.read(app_state::storeProfileProvider);
    const StoreFeatures features = m_container.read(app_state::storeFeaturesProvider);
    const std::optional<QString> role
        = session.user ? std::optional<QString>(session.user->role) : std::optional<QString>();
    const auto allowed = [&](const app_state::Location& route) {
        return role && app_state::canOpenLocation(route.path(), profile, role, features);
    };
    const auto navigate
        = [this](const app_state::Location& route) { return [this, target = route.toString()] { go(target); }; };

    std::vector<QWidget*> tiles;
    if (m_container.read(accountAvailableProvider)) {
        const AccountState account = m_container.read(accountProvider);
        ui::SettingsTileOptions options { .icon = icons::account.codePoint,
            .title = l.accountTitle(),
            .subtitle = l.accountTileHint(),
            .onTap = navigate(app_state::Routes::settingsAccount()) };
        // With an account the address takes the subtitle's place, forced to left-to-right so that
        // a right-to-left page does not reorder its dots and its at sign.
        if (account.account)
            options.subtitleWidget = directedSubtitle(account.account->email, Qt::LeftToRight, parent);
        tiles.push_back(tile(parent, "settings-account", std::move(options)));
    }

    // The language shown is that of the catalogue in use. Its name is written in its own language
    // and direction, as on the language screen, so it can be recognised by someone who cannot read
    // the rest of the page.
    const AppLocale current = AppLocale::fromTag(l.localeName());
    tiles.push_back(tile(parent, "settings-language",
        { .icon = icons::language.codePoint,
            .title = l.settingsHubLanguage(),
            .subtitleWidget = directedSubtitle(
                localeNativeName(current), isRtlLocale(current) ? Qt::RightToLeft : Qt::LeftToRight, parent),
            .onTap = navigate(app_state::Routes::settingsLanguage()) }));

    // While the preference is loading the tile says the same as for a device that follows the
    // system.
    const app_state::ThemeMode theme
        = loaded(m_container.read(app_state::themeModePreferenceProvider)).value_or(app_state::ThemeMode::system);
    tiles.push_back(tile(parent, "settings-theme",
        { .icon = icons::appearance.codePoint,
            .title = l.settingsAppearance(),
            .subtitle = themeLabel(l, theme),
            .onTap = [this] { chooseTheme(); } }));

    if (allowed(app_state::Routes::settingsCustomerDisplay())) {
        const platform::CustomerDisplaySettings display
            = loaded(m_container.read(platform::customerDisplaySettingsProvider))
                  .value_or(platform::CustomerDisplaySettings {});
        tiles.push_back(tile(parent, "settings-customer-display",
            { .icon = icons::customerDisplay.codePoint,
                .title = l.customerDisplayTitle(),
                .subtitle = platform::customerDisplayModeLabel(l, display.mode),
                .onTap = navigate(app_state::Routes::settingsCustomerDisplay()) }));
    }
    if (allowed(app_state::Routes::settingsLabels())) {
        const std::optional<labels::LabelSettings> labelSettings
            = loaded(m_container.read(labels::labelSettingsProvider));
        // An empty summary means either that the settings are still loading or that there is
        // nothing to tell; both fall back to the tile's general hint.
        const QString summary = labelSettings ? hubLabelSummary(l, *labelSettings) : QString();
        tiles.push_back(tile(parent, "settings-labels",
            { .icon = icons::labels.codePoint,
                .title = l.labelsTitle(),
                .subtitle = summary.isEmpty() ? l.labelsSubtitle() : summary,
                .onTap = navigate(app_state::Routes::settingsLabels()) }));
    }
    // No route is checked here, because the tile opens a sheet on this page instead of a screen.
    // The right to write store settings decides alone.
    if (session.can(QStringLiteral("store.settings.write"))) {
        const int minutes
            = loaded(m_container.read(app_state::autoLockMinutesProvider)).value_or(app_state::kDefaultAutoLockMinutes);
        tiles.push_back(tile(parent, "settings-auto-lock",
            { .icon = icons::autoLock.codePoint,
                .title = l.settingsAutoLockTitle(),
                .subtitle = lockLabel(l, minutes),
                .onTap = [this] { chooseAutoLock(); } }));
    }
    if (session.user) {
        // Looks for the user's own row in the staff list by user id. It stays empty while the list
        // is loading or when no row matches, and ownPinTexts() then words the tile as a change of
        // PIN, so it does not claim that none is set.
        std::optional<MemberRow> member;
        if (const auto rows = loaded(m_container.read(staff::staffMembersProvider))) {
            for (const MemberRow& row : *rows) {
                if (row.userId == session.user->userId) {
                    member = row;
                    break;
                }
            }
        }
        const OwnPinTexts pin = ownPinTexts(l, member);
        tiles.push_back(tile(parent, "settings-own-pin",
            { .icon = icons::ownPin.codePoint, .title = pin.title, .subtitle = pin.subtitle, .onTap = [this] {
                 changeOwnPin();
             } }));
    }
    if (session.appMode == QStringLiteral("cloud") && allowed(app_state::Routes::settingsSync())) {
        const SyncLine line = syncLineOf(l, m_container.read(syncStatusProvider));
        ui::SettingsTileOptions options { .icon = icons::sync.codePoint,
            .title = l.settingsSyncTitle(),
            .subtitle = line.text,
            .onTap = navigate(app_state::Routes::settingsSync()) };
        // A coloured line is used only for a tone other than ok: an untoned or good state keeps
        // the tile's normal grey, so colour stands out when something needs notice.
        if (line.tone && *line.tone != ui::StatusTone::ok)
            options.subtitleWidget = tonedSubtitle(line.text, *line.tone, parent);
        tiles.push_back(tile(parent, "settings-sync", std::move(options)));
    }
    auto* group = new ui::SettingsGroup(l.settingsGroupDevice(), std::move(tiles), &parent);
    group->setObjectName(QStringLiteral("settings-group-device"));
    return group;
}

// Makes the group with the single about tile. It needs no right and no user, so it is there in
// each build.
QWidget* SettingsScreen::appGroup(QWidget& parent)
{
    const AppLocalizations l = ui::catalogueOf(&parent);
    const std::optional<DeviceInfo> info = loaded(m_container.read(deviceInfoProvider));
    const std::optional<UpdateState> update = m_container.read(updateStateProvider);
    QWidget* badge = nullptr;
    // Only these two phases put a badge on the tile. In any other phase, or before there is an
    // update state, the badge stays null and the tile is made without one.
    if (update && (update->phase == UpdatePhase::available || update->phase == UpdatePhase::required)) {
        badge = new ui::StatusBadge(ui::StatusTone::info, l.settingsUpdateBadge(), icons::update.codePoint, &parent);
        badge->setObjectName(QStringLiteral("settings-update-badge"));
    }
    std::vector<QWidget*> tiles { tile(parent, "settings-about",
        { .icon = icons::about.codePoint,
            .title = l.settingsAboutTitle(),
            .subtitle = info ? l.settingsHubVersion(info->appVersion) : QString(),
            .badge = badge,
            .onTap = [this] { go(app_state::Routes::settingsAbout().toString()); } }) };
    auto* group = new ui::SettingsGroup(l.settingsGroupApp(), std::move(tiles), &parent);
    group->setObjectName(QStringLiteral("settings-group-app"));
    return group;
}

void SettingsScreen::go(const QString& route)
{
    // The router may be null, for instance when the screen stands alone; a tap on a tile that
    // navigates then does nothing, while the sheets still open.
    if (m_router)
        m_router->go(route);
}

// Offers the theme modes in a sheet with the present one marked. The choice is only written to the
// preferences; the watched theme provider then rebuilds the page with the new subtitle.
void SettingsScreen::chooseTheme()
{
    const AppLocalizations l = ui::catalogueOf(this);
    const app_state::ThemeMode current
        = loaded(m_container.read(app_state::themeModePreferenceProvider)).value_or(app_state::ThemeMode::system);
    std::vector<ui::ChoiceOption<app_state::ThemeMode>> options;
    for (const shell::ThemeModeOption& choice : shell::themeModeOptions()) {
        const app_state::ThemeMode mode = themeModeOf(choice.mode);
        options.push_back({ mode, themeLabel(l, mode), choice.icon });
    }
    // The callback holds the container and not the screen, so it does not depend on the screen
    // still being there when the sheet closes. The container has to outlive the sheet.
    state::ProviderContainer* container = &m_container;
    ui::showChoiceSheet<app_state::ThemeMode>(this,
        { .title = l.settingsAppearance(), .hint = l.settingsThemeHint(), .options = options, .selected = current },
        [container](std::optional<app_state::ThemeMode> chosen) {
            // Nothing chosen, as when the sheet is dismissed, leaves the preference as it is.
            if (chosen)
                container->read(app_state::preferencesProvider)->setThemeMode(*chosen);
        });
}

// Works like the theme sheet, with minutes as the values. The choices depend on the current one,
// so that it can always be shown as selected: with 15 minutes set the list is 0, 5, 10, 15 and 30,
// and 0 reads as never.
void SettingsScreen::chooseAutoLock()
{
    const AppLocalizations l = ui::catalogueOf(this);
    const int current
        = loaded(m_container.read(app_state::autoLockMinutesProvider)).value_or(app_state::kDefaultAutoLockMinutes);
    std::vector<ui::ChoiceOption<int>> options;
    for (const int minutes : lockChoices(current))
        options.push_back({ minutes, lockLabel(l, minutes) });
    state::ProviderContainer* container = &m_container;
    ui::showChoiceSheet<int>(this,
        { .title = l.settingsAutoLockTitle(),
            .hint = l.settingsAutoLockHint(),
            .options = options,
            .selected = current },
        [container](std::optional<int> chosen) {
            if (chosen)
                container->read(app_state::preferencesProvider)->setAutoLockMinutes(*chosen);
        });
}

void SettingsScreen::changeOwnPin()
{
    const std::optional<MemberRow> member = store_settings::signedInMember(m_container);
    // The sheet needs the member row itself. The tile is also shown while that row is unknown, so
    // a tap can come too early; it then has no effect.
    if (!member)
        return;
    // The notice goes to the layer of the screen that opened the sheet, even when the screen is
    // rebuilt or left meanwhile.
    const std::optional<ui::Notices> notices = ui::Notices::maybeOf(this);
    // The text is fetched now and copied into the callback, which therefore uses nothing of the
    // screen. It appears in the language that was in use when the sheet was opened.
    const QString saved = ui::catalogueOf(this).staffOwnPinSaved();
    staff::showOwnPinSheet(this, m_container, *member, [notices, saved](bool done) {
        // Shown only when the sheet reports success. A cancelled sheet stays silent, and so does a
        // screen that had no layer for notices when the sheet was opened.
        if (done && notices)
            notices->show(saved, ui::NoticeKind::success);
    });
}

} // namespace tarlex::settings_hub
