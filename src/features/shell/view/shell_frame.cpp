#include "features/shell/view/shell_frame.h"

#include "app_state/preferences/preferences.h"
#include "app_state/router/redirect.h"
#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "app_state/session/app_session.h"
#include "app_state/session/store_context.h"
#include "core/rbac/store_features.h"
#include "core/state/provider_container.h"

#include "features/home/state/home_providers.h"
#include "features/shell/flow/shell_actions.h"
#include "features/shell/state/shell_ports.h"
#include "features/shell/state/shell_sources.h"
#include "features/shell/view/app_shell.h"
#include "features/shell/view/shell_banners.h"
#include "features/shell/view/update_notice.h"
#include "features/shell/view/user_menu.h"
#include "services/account/account_state.h"
#include "services/images/store_logo_provider.h"
#include "services/update/update_state.h"
#include "ui/catalogue.h"
#include "ui/focus_by_name.h"
#include "ui/provider_subscriber.h"
#include "ui/shell/display_sheets.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace tarlex::shell {

namespace {

ThemeModeChoice themeChoiceOf(app_state::ThemeMode mode)
{
    switch (mode) {
    case app_state::ThemeMode::light:
        return ThemeModeChoice::light;
    case app_state::ThemeMode::dark:
        return ThemeModeChoice::dark;
    case app_state::ThemeMode::system:
        break;
    }
    return ThemeModeChoice::system;
}

app_state::ThemeMode themeModeOf(ThemeModeChoice choice)
{
    switch (choice) {
    case ThemeModeChoice::light:
        return app_state::ThemeMode::light;
    case ThemeModeChoice::dark:
        return app_state::ThemeMode::dark;
    case ThemeModeChoice::system:
        break;
    }
    return app_state::ThemeMode::system;
}

} // namespace

AppShellFrame::AppShellFrame(app_state::Router& router, state::ProviderContainer& container, QWidget* parent)
    : app_state::ShellFrame(parent)
    , m_router(router)
    , m_container(container)
{
    setObjectName(QStringLiteral("app-shell-frame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("shell-content"));
    m_path = router.currentLocation().path();
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { refresh(); }, this);
    m_subscriber->watch(app_state::sessionProvider);
    m_subscriber->watch(app_state::currentStoreProvider);
    m_subscriber->watch(app_state::storeProfileProvider);
    m_subscriber->watch(app_state::storeFeaturesProvider);
    m_subscriber->watch(app_state::localePreferenceProvider);
    m_subscriber->watch(app_state::themeModePreferenceProvider);
    m_subscriber->watch(payrollAvailableProvider);
    m_subscriber->watch(home::hasDatedStockProvider);
    m_subscriber->watch(accountAvailableProvider);
    m_subscriber->watch(updateStateProvider);
    m_subscriber->watch(storeLogoImageProvider);
    refresh();
}

void AppShellFrame::setLocation(const app_state::Location& location)
{
    m_path = location.path();
    if (m_shell) {
        m_shell->setPath(m_path);
    }
}

void AppShellFrame::followOwnShift(const QString& userId)
{
    if (m_shiftSubscriber && userId == m_shiftUser) {
        return;
    }
    delete m_shiftSubscriber;
    m_shiftSubscriber = nullptr;
    m_shiftUser = userId;
    if (userId.isEmpty()) {
        return;
    }
    m_shiftSubscriber = new ui::ProviderSubscriber(
        m_container, [this] { refresh(); }, this);
    m_shiftSubscriber->watch(home::homeOwnShiftProvider(userId));
}

AppShellFrame::Inputs AppShellFrame::inputsNow() const
{
    Inputs inputs;
    const auto user = m_container.read(app_state::currentUserProvider);
    const auto store = m_container.read(app_state::currentStoreProvider);
    const StoreRow* row = store.hasValue() && store.value() ? &*store.value() : nullptr;
    if (row) {
        inputs.storeName = row->name;
    }
    inputs.storeLogo = m_container.read(storeLogoImageProvider);
    const auto theme = m_container.read(app_state::themeModePreferenceProvider);
    inputs.themeMode = int(theme.hasValue() ? theme.value() : app_state::ThemeMode::system);
    inputs.languageTag = ui::catalogueOf(this).localeName();
    inputs.accountAvailable = m_container.read(accountAvailableProvider);
    if (const std::optional<UpdateState> update = m_container.read(updateStateProvider);
        update && (update->phase == UpdatePhase::available || update->phase == UpdatePhase::required)) {
        inputs.updateVersion = update->version.value_or(QString());
    }
    if (!user) {
        return inputs;
    }
    inputs.memberName = user->name;
    inputs.roleKey = user->role;
    const RoleKey role(user->role);
    const StoreFeatures features = m_container.read(app_state::storeFeaturesProvider);
    // Payroll is handled only on the owner's own device.
    const bool payroll = m_container.read(payrollAvailableProvider);
    bool shifts = row && row->shiftsEnabled;
    if (!shifts) {
        const auto own = m_container.read(home::homeOwnShiftProvider(user->userId));
        shifts = own.hasValue() && own.value().has_value();
    }
    ShellInputs shell { .role = role,
        .profile = *m_container.read(app_state::storeProfileProvider),
        .datedStock = m_container.read(home::hasDatedStockProvider),
        .features = features,
        .payrollAvailable = payroll,
        .shiftsVisible = shifts };
    inputs.entries = shellEntriesFor(shell,
        [](const QString& path, const RoleKey& member, const BusinessProfile& profile, const StoreFeatures& switches) {
            return app_state::canOpenLocation(path, profile, member, switches);
        });
    inputs.accountsKey = accountsNavKey(role, effectiveFeatures(features, payroll));
    return inputs;
}

void AppShellFrame::changeEvent(QEvent* event)
{
    app_state::ShellFrame::changeEvent(event);
    // The sidebar, the header and the user menu are built again in the new language; the
    // pages in the content area are the router view's.
    if (event->type() == QEvent::LanguageChange)
        refresh();
}

void AppShellFrame::refresh()
{
    const auto user = m_container.read(app_state::currentUserProvider);
    followOwnShift(user ? user->userId : QString());
    Inputs inputs = inputsNow();
    if (m_shell && m_built == inputs) {
        return;
    }
    m_built = inputs;
    // The pages stay: the content area leaves the old shell before it goes. So do the keys on
    // the page: hiding the content for the move passes them on to the old sidebar, which goes.
    QPointer<QWidget> keys = QApplication::focusWidget();
    if (keys && !m_content->isAncestorOf(keys))
        keys = nullptr;
    // The page may build its sections anew as it is laid out in the new shell (its width
    // changes), and the control with the keys goes with the old ones: then the control of the
    // same name takes them.
    const QString keysName = ui::keysNameIn(*m_content);
    m_content->setParent(this);
    m_content->hide();
    delete m_shell;

    // The sheets' answers may come after this frame has gone: they hold the flow and the
    // container only.
    state::ProviderContainer& container = m_container;
    const auto shellActions = std::make_shared<ShellActions>(shellPorts(container));
    std::vector<ui::ChromeAction> actions;
    if (user) {
        const ShellUserMenu::Options menu { .memberName = inputs.memberName,
            .roleKey = inputs.roleKey,
            .languageTag = inputs.languageTag,
            .themeMode = themeChoiceOf(app_state::ThemeMode(inputs.themeMode)),
            .accountAvailable = inputs.accountAvailable,
            .openAccount = [this] { m_router.go(app_state::Routes::settingsAccount()); },
            .updateVersion = inputs.updateVersion,
            .openUpdate = [this] { m_router.go(app_state::Routes::settingsAbout()); },
            .chooseLanguage =
                [this, shellActions] {
                    showLanguageSheet(this, ui::catalogueOf(this).localeName(),
                        [shellActions](const QString& tag) { shellActions->chooseLanguage(tag); });
                },
            .chooseTheme =
                [this, shellActions, mode = inputs.themeMode] {
                    showThemeSheet(this, themeChoiceOf(app_state::ThemeMode(mode)),
                        [shellActions](ThemeModeChoice choice) { shellActions->chooseTheme(themeModeOf(choice)); });
                },
            .switchUser = [shellActions] { shellActions->switchUser(); },
            .lock = [shellActions] { shellActions->lock(); } };
        actions.push_back(
            [&container](QWidget& parent) -> QWidget* { return new UpdateHeaderButton(container, &parent); });
        actions.push_back([this, &container](QWidget& parent) -> QWidget* {
            return new ShellSyncChip(
                container, [this] { m_router.go(app_state::Routes::settingsSync()); }, &parent);
        });
        actions.push_back([menu](QWidget& parent) -> QWidget* { return new ShellUserMenu(menu, &parent); });
    }
    m_shell = new AppShell({ .entries = std::move(inputs.entries),
                               .accountsKey = inputs.accountsKey,
                               .path = m_path,
                               .storeName = inputs.storeName,
                               .storeLogo = inputs.storeLogo,
                               .body = m_content,
                               .go = [this](const QString& path) { m_router.go(path); },
                               .lockNow = [shellActions] { shellActions->lock(); },
                               .actions = std::move(actions),
                               .banners = new ShellBanners(
                                   container, [this](const QString& path) { m_router.go(path); }, this) },
        this);
    layout()->addWidget(m_shell);
    m_content->show();
    if (keys) {
        // Shown now rather than on the layout's next turn, so that the keys can go back.
        const QPointer<QWidget> shell(m_shell);
        shell->show();
        if (shell && keys && keys->isVisible() && keys->isEnabled())
            keys->setFocus(Qt::OtherFocusReason);
        else if (shell && !keys)
            ui::keysBackByName(*m_content, keysName);
    }
}

void registerShellFrame(app_state::ScreenRegistry& registry)
{
    registry.setShellFrame([](app_state::Router& router, state::ProviderContainer& container, QWidget& parent) {
        return new AppShellFrame(router, container, &parent);
    });
}

} // namespace tarlex::shell
