#include "host/app_root.h"

#include "app_state/auto_lock/auto_lock.h"
#include "app_state/preferences/full_screen.h"
#include "app_state/preferences/preferences.h"
#include "app_state/router/redirect.h"
#include "app_state/router/router.h"
#include "app_state/router/router_view.h"
#include "app_state/router/routes.h"
#include "app_state/router/screen_registry.h"
#include "app_state/session/app_session.h"
#include "app_state/session/onboarding_flags.h"
#include "app_state/session/store_context.h"
#include "app_state/timer/app_timer.h"
#include "data/db/db_errors.h"
#include "data/providers/data_providers.h"
#include "data/providers/product_search_build.h"
#include "data/repositories/kv_repository.h"
#include "features/backup/view/damage_notice.h"
#include "features/customer_display/state/customer_display_state.h"
#include "features/frame/view/not_found_screen.h"
#include "features/frame/view/splash_screen.h"
#include "features/quick_list/view/quick_list_routes.h"
#include "features/reports/view/reports_routes.h"
#include "features/scanner_settings/view/scanner_settings_screen.h"
#include "features/settings/flow/branches/branch_switch_service.h"
#include "features/settings/store_settings_routes.h"
#include "features/settings/view/hub/settings_hub_routes.h"
#include "features/shell/view/shell_frame.h"
#include "features/shifts/view/shifts_routes.h"
#include "features/staff/view/staff_screen.h"
#include "features/stock/view/stock_routes.h"
#include "features/styleguide/view/styleguide_screen.h"
#include "host/bootstrap.h"
#include "host/lock_cover.h"
#include "host/screen_table.h"
#include "l10n/app_locale.h"
#include "l10n/delegates.h"
#include "l10n/l10n.h"
#include "platform/scanner/scanner_settings.h"
#include "ui/container_scope.h"
#include "ui/font_warmup.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"
#include "ui/theme_transition.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>
#include <QWidget>

namespace tarlex::host {

namespace {

// The system's colour scheme as the application palette shows it (Qt 6.4 has no scheme hint).
bool systemPrefersDark()
{
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    return window.lightness() < 128;
}

template <class T> T valueOr(const state::AsyncValue<T>& value, T fallback)
{
    return value.hasValue() ? value.value() : fallback;
}

// The versions of the newer-version refusal behind a provider's error (the file's, the
// program's), however deep the providers that passed it on wrapped it.
std::optional<std::pair<int, int>> tooNewCause(std::exception_ptr error, int depth = 0)
{
    if (!error || depth > 8)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const DatabaseTooNewError& tooNew) {
        return std::pair { tooNew.fileVersion(), tooNew.appVersion() };
    } catch (const state::ProviderError& wrapped) {
        return tooNewCause(wrapped.cause(), depth + 1);
    } catch (...) {
        return std::nullopt;
    }
}

frame::BootstrapStatus statusOf(const state::AsyncValue<bool>& value)
{
    frame::BootstrapStatus status;
    if (value.hasError() && !value.isLoading()) {
        status.running = false;
        status.error = QString::fromUtf8(value.error()->what());
        if (const std::optional<std::pair<int, int>> versions = tooNewCause(value.error()->cause())) {
            status.newerDataVersion = versions->first;
            status.readsDataVersion = versions->second;
        }
        return status;
    }
    status.running = value.isLoading() || !value.hasValue();
    return status;
}

} // namespace

void registerFrameScreens(app_state::ScreenRegistry& screens)
{
    screens.add(
        QString::fromLatin1(app_state::Screens::splash), [](const app_state::ScreenRequest& request, QWidget& parent) {
            state::ProviderContainer& container = request.container;
            auto* splash = new frame::SplashScreen(*container.read(app_state::timerFactoryProvider), &parent);
            QPointer<frame::SplashScreen> alive(splash);
            splash->setStatus(statusOf(container.read(bootstrapProvider)));
            splash->setOnRetry([&container] { container.invalidate(bootstrapProvider); });
            auto subscription = std::make_shared<state::Subscription>(container.listen(
                bootstrapProvider, [alive](const state::AsyncValue<bool>*, const state::AsyncValue<bool>& next) {
                    if (alive)
                        alive->setStatus(statusOf(next));
                }));
            QObject::connect(splash, &QObject::destroyed, splash, [subscription]() mutable { subscription.reset(); });
            return splash;
        });
    screens.setNotFound([](const app_state::ScreenRequest& request, QWidget& parent) {
        return new frame::NotFoundScreen(request.router, &parent);
    });
    screens.add(QString::fromLatin1(app_state::Screens::styleguide),
        [](const app_state::ScreenRequest&, QWidget& parent) { return new styleguide::StyleguideScreen(&parent); });
    registerFamilyScreens(screens);
    shell::registerShellFrame(screens);
}

TarlexApp::TarlexApp(QWidget& root, std::vector<state::Override> overrides)
    : QObject(&root)
    , m_root(root)
    , m_container(std::make_unique<state::ProviderContainer>(std::move(overrides)))
    , m_screens(std::make_unique<app_state::ScreenRegistry>())
{
    state::ProviderContainer& container = *m_container;
    // Sheets, dialogs and notices are drawn over the whole window, outside the root's subtree
    // when the root is a window's central widget: the language and the theme (with its layout
    // direction) belong to the window itself, so that they reach everything it shows.
    new LocalizationScope(lookupAppLocalizations(AppLocale(QStringLiteral("ar"))), &scopeHost());
    // A sheet builds its content inside the providers it finds above the widget that opens it.
    // The window holds the one container of the program, the container every screen in it
    // reads, so that a sheet opened from anything the window shows reads it too, whether or
    // not the screen it stands on marks itself.
    m_windowScope = &ui::attachContainerScope(scopeHost(), container);
    applyPreferences();
    // The fonts of the first screens are set up before the window shows (the splash is built
    // just below and the lock screen follows the bootstrap), the rest a few at a time in the
    // turns of the loop after it, so that no screen's first build matches them itself.
    ui::warmUpFonts(ui::themeOf(&scopeHost()).text(), std::chrono::seconds(1), ui::FontWarmUp::firstScreens);
    warmUpFontsSoon();

    // The file is checked once the bootstrap has opened it: after the first screen, since the
    // check reads the whole file. The search index is built after the check found it sound.
    m_subscriptions.push_back(
        container.listen(bootstrapProvider, [this](const auto*, const state::AsyncValue<bool>& next) {
            if (next.hasValue() && !next.isLoading())
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        watchDatabaseHealth();
                        watchSearchIndexBuild();
                        watchCustomerDisplay();
                    },
                    Qt::QueuedConnection);
        }));
    container.read(appServicesProvider);
    m_subscriptions.push_back(container.listen(sessionGuardProvider, [](const bool*, const bool&) {}));
    m_subscriptions.push_back(container.listen(scanner::scannerSettingsLinkProvider, [](const bool*, const bool&) {}));

    registerFrameScreens(*m_screens);
    m_router = std::make_unique<app_state::Router>([&container](const app_state::Location& location) {
        // The redirect reads every input at the moment it is asked.
        app_state::RedirectInput input;
        input.session = container.read(app_state::sessionProvider);
        input.location = location;
        input.demoContactPending = container.read(app_state::demoContactPendingProvider);
        input.features = container.read(app_state::storeFeaturesProvider);
        input.startGuidePending = valueOr(container.read(app_state::startGuidePendingProvider), false);
        input.profile = container.read(app_state::storeProfileProvider);
        return app_state::tarlexRedirect(input);
    });

    // A branch switch that has begun replacing the data is not walked away from.
    m_router->addLeaveGuard(app_state::Routes::settingsBranches().path(),
        [] { return !settings_branches::BranchSwitchService::running(); });
    quick_list::guardQuickListExit(*m_router);

    auto* layout = m_root.layout() ? m_root.layout() : new QVBoxLayout(&m_root);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new app_state::RouterView(*m_router, *m_screens, container, &m_root);
    layout->addWidget(m_view);

    // The router asks its redirect again on every change of what the redirect reads; a lock
    // covers the page in use rather than leaving it.
    m_lockCover = std::make_unique<LockCover>(container, *m_router, *m_view, *m_root.window());
    m_subscriptions.push_back(container.listen(
        app_state::sessionProvider, [this](const app_state::AppSession* previous, const app_state::AppSession& next) {
            m_lockCover->sessionChanged(previous, next);
        }));
    m_subscriptions.push_back(
        container.listen(app_state::storeProfileProvider, [this](const auto*, const auto&) { m_router->refresh(); }));
    m_subscriptions.push_back(
        container.listen(app_state::storeFeaturesProvider, [this](const auto*, const auto&) { m_router->refresh(); }));
    m_subscriptions.push_back(container.listen(
        app_state::startGuidePendingProvider, [this](const auto*, const auto&) { m_router->refresh(); }));
    m_subscriptions.push_back(container.listen(
        app_state::demoContactPendingProvider, [this](const auto*, const auto&) { m_router->refresh(); }));
    m_subscriptions.push_back(container.listen(
        app_state::localePreferenceProvider, [this](const auto*, const auto&) { applyPreferences(); }));
    m_subscriptions.push_back(container.listen(
        app_state::themeModePreferenceProvider, [this](const auto*, const auto&) { applyPreferences(); }));

    // The display stays awake while the till is open.
    connect(m_router.get(), &app_state::Router::locationChanged, this, [this](const app_state::Location& location) {
        const bool open = app_state::isTillPath(location.path());
        if (open == m_tillOpen)
            return;
        m_tillOpen = open;
        m_container->read(app_state::screenAwakeProvider)->keepAwake(open);
    });

    m_autoLock = std::make_unique<app_state::AutoLock>(container, *container.read(app_state::timerFactoryProvider));
}

QWidget& TarlexApp::scopeHost() const
{
    return *m_root.window();
}

void TarlexApp::warmUpFontsSoon()
{
    if (m_warmingFonts)
        return;
    m_warmingFonts = true;
    // Parts of about 4 ms: a frame's room beside the events of the splash and the lock screen.
    QTimer::singleShot(0, this, [this] {
        m_warmingFonts = false;
        // The screens' fonts first, then the till's in the language the till will show.
        const ui::TarlexTheme& theme = ui::themeOf(&scopeHost());
        if (ui::warmUpFonts(theme.text(), std::chrono::milliseconds(4))
            || ui::warmUpTillFonts(
                ui::TarlexTheme::till(theme.isDark(), AppLocale(m_appliedLocale)), std::chrono::milliseconds(4)))
            warmUpFontsSoon();
    });
}

void TarlexApp::watchDatabaseHealth()
{
    if (m_damageNotice)
        return;
    m_damageNotice = new backup::DamageNoticeWatch(
        m_root, *m_container, [this](const QString& location) { m_router->go(location); });
}

void TarlexApp::watchSearchIndexBuild()
{
    if (m_watchingSearchIndex)
        return;
    m_watchingSearchIndex = true;
    // Listening keeps the build going for the program's life; searches use the index on their
    // own once it is complete.
    m_subscriptions.push_back(m_container->listen(
        productSearchIndexBuildProvider, [](const auto*, const state::AsyncValue<ProductSearchIndexBuild>&) {}));
}

void TarlexApp::watchCustomerDisplay()
{
    if (m_watchingCustomerDisplay)
        return;
    m_watchingCustomerDisplay = true;
    // From now on for the till's life the display opens, moves and closes with its settings
    // and shows every new state.
    m_subscriptions.push_back(
        m_container->listen(customer_display::customerDisplayLinkProvider, [](const bool*, const bool&) {}));
}

TarlexApp::~TarlexApp()
{
    // What is typed and not saved does not outlive the program: the next start says so.
    if (m_lockCover)
        m_lockCover->programEnds();
    // A sale being booked off the interface thread is a local write: its end is waited for, and
    // its answer (the till emptied, the kitchen, the receipt) is handed over while everything
    // it reaches is still there, so that a quit during a booking neither loses nor repeats it.
    if (m_container->exists(sideWriterProvider)) {
        try {
            m_container->read(sideWriterProvider)->finish();
        } catch (const std::exception& error) {
            qWarning("bookings at the end: %s", error.what());
        }
    }
    delete m_damageNotice;
    m_damageNotice = nullptr;
    m_autoLock.reset();
    if (m_tillOpen)
        m_container->read(app_state::screenAwakeProvider)->keepAwake(false);
    m_subscriptions.clear();
    if (m_qtTexts)
        QCoreApplication::removeTranslator(m_qtTexts.get());
    m_lockCover.reset();
    delete m_view;
    m_view = nullptr;
    m_router.reset();
    // The window may outlive the root (a test's window does): it no longer offers the
    // container that goes with the root.
    delete m_windowScope.data();
    m_container->dispose();
}

void TarlexApp::applyLanguage(const QString& locale, Qt::LayoutDirection direction)
{
    const AppLocale appLocale(locale);
    const LocaleResources resources = TarlexLocalizationDelegates().load(appLocale);
    if (auto* scope = scopeHost().findChild<LocalizationScope*>(QString(), Qt::FindDirectChildrenOnly))
        scope->setCatalogue(resources.catalogue ? *resources.catalogue : lookupAppLocalizations(appLocale));
    // Qt's own dialogs are windows of their own: they take the application's direction and
    // Qt's texts for the language (Kurdish ones the Arabic texts, as the locale rules say).
    if (m_qtTexts)
        QCoreApplication::removeTranslator(m_qtTexts.get());
    m_qtTexts = resources.standardTexts;
    if (m_qtTexts)
        QCoreApplication::installTranslator(m_qtTexts.get());
    QGuiApplication::setLayoutDirection(direction);
    // Every widget the window shows (pages, shell, sheets, notices) hears of the new catalogue
    // through Qt's own event, once, after the present turn: whoever asked for the switch (a
    // menu, a sheet, a settings row) has finished by then.
    if (m_appliedLocale.isEmpty())
        return;
    QCoreApplication::postEvent(&scopeHost(), new QEvent(QEvent::LanguageChange));
}

void TarlexApp::applyPreferences()
{
    state::ProviderContainer& container = *m_container;
    QString locale = QStringLiteral("ar");
    app_state::ThemeMode mode = app_state::ThemeMode::system;
    bool readable = true;
    try {
        const state::AsyncValue<QString> stored = container.read(app_state::localePreferenceProvider);
        readable = !stored.hasError() || stored.hasValue();
        locale = valueOr(stored, locale);
        mode = valueOr(container.read(app_state::themeModePreferenceProvider), mode);
    } catch (...) {
        readable = false;
    }
    if (!readable) {
        // The store cannot be opened (a file of a newer version, say): its language and theme
        // are read from the file as they stand, so that the bootstrap's report is in the
        // device's language; without them Arabic, following the system.
        try {
            const QString path = container.read(databasePathProvider);
            locale = app_state::localeFromSetting(readSettingOfFile(path, QStringLiteral("locale")));
            mode = app_state::themeModeFromSetting(readSettingOfFile(path, QStringLiteral("themeMode")));
        } catch (...) {
            // No path either: Arabic, following the system.
        }
    }
    const bool dark
        = mode == app_state::ThemeMode::dark || (mode == app_state::ThemeMode::system && systemPrefersDark());
    const int scheme = dark ? 1 : 0;
    if (locale == m_appliedLocale && scheme == m_appliedScheme)
        return;
    const bool first = m_appliedScheme < 0;
    const AppLocale appLocale(locale);
    const ui::TarlexTheme theme
        = ui::TarlexTheme::forLocale(dark ? ui::TarlexSurface::dark : ui::TarlexSurface::light, appLocale);
    if (locale != m_appliedLocale)
        applyLanguage(locale, theme.direction());
    m_appliedLocale = locale;
    m_appliedScheme = scheme;
    // Qt's own windows (a drop-down's list, a menu, a file dialog) take the application's
    // palette rather than the window's: they follow the theme through it.
    QApplication::setPalette(theme.qtPalette());
    if (first) {
        ui::applyTheme(scopeHost(), theme);
        return;
    }
    ui::applyThemeAnimated(scopeHost(), theme);
    // Another language has text fonts of other families (Latin or Arabic first): they are set
    // up as at the start, so that the screens opened after the switch do not match them first.
    warmUpFontsSoon();
}

} // namespace tarlex::host
